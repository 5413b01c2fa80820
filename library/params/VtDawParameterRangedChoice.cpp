#include "library/params/VtDawParameterRangedChoice.h"

namespace juce
{

VtDawParameterRangedChoice::VtDawParameterRangedChoice (VtParamsManager* s, int idx, const String& paramName,
                                                        const StringArray& c, int defaultIndex, int versionHint)
    : VtDawParameter (s, idx, paramName, { 0.0, (double) jmax (1, c.size() - 1), 1.0 }, (float) defaultIndex, versionHint),
      choices (c)
{
}

float VtDawParameterRangedChoice::hostValueToReal (float normalised) const
{
    const auto position = range.snapToLegalValue (VtDawParameter::hostValueToReal (normalised));
    return (float) jmin (position, (double) jmax (0, choices.size() - 1));
}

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
