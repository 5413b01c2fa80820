#include "library/params/VtDawParameterRangedChoice.h"

namespace juce
{

String VtDawParameterRangedChoice::getText (float normalised, int) const
{
    const auto n = getNumSteps();
    if (n <= 0)
        return {};

    const auto p = std::isfinite (normalised) ? jlimit (0.0f, 1.0f, normalised) : 0.0f;
    return choices[jlimit (0, n - 1, roundToInt ((float) (n - 1) * p))];
}

float VtDawParameterRangedChoice::getValueForText (const String& text) const
{
    const auto n = getNumSteps();
    const auto position = choices.indexOf (text);

    // An unknown text gives the first choice; one choice alone has nothing to divide by.
    if (position < 0 || n <= 1)
        return 0.0f;

    return (float) position / (float) (n - 1);
}

} // namespace juce
