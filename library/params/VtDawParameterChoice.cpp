#include "library/params/VtDawParameterChoice.h"

namespace juce
{

static NormalisableRange<double> choiceRange (const StringArray& choices)
{
    // A single choice still gets a non-empty range; positions are limited to the list.
    return { 0.0, (double) jmax (1, choices.size() - 1), 1.0 };
}

VtDawParameterChoice::VtDawParameterChoice (VtParamsManager* s, int idx, const String& paramName,
                                            const StringArray& c, int defaultIndex, int versionHint)
    : VtDawParameter (s, idx, paramName, choiceRange (c), (float) defaultIndex, versionHint),
      choices (c)
{
}

float VtDawParameterChoice::hostValueToReal (float normalised) const
{
    const auto position = range.snapToLegalValue (VtDawParameter::hostValueToReal (normalised));
    return (float) jmin (position, (double) jmax (0, choices.size() - 1));
}

String VtDawParameterChoice::getText (float normalised, int) const
{
    const auto position = (int) hostValueToReal (std::isfinite (normalised) ? normalised : 0.0f);
    return choices[position];
}

float VtDawParameterChoice::getValueForText (const String& text) const
{
    // An unknown text means the first choice; a single choice has nothing to divide by.
    const auto position = jmax (0, choices.indexOf (text));

    if (range.end <= range.start)
        return 0.0f;

    return jlimit (0.0f, 1.0f, (float) range.convertTo0to1 (jlimit (range.start, range.end, (double) position)));
}

} // namespace juce
