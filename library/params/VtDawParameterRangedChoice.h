#pragma once

#include "library/params/VtDawParameterChoice.h"

namespace juce
{

/** A choice parameter whose texts are spread linearly over 0..1: the host's
    text for a normalised value is the nearest choice on that line. Range,
    steps and the host-to-position mapping are the plain choice's. */
class VtDawParameterRangedChoice : public VtDawParameterChoice
{
public:
    using VtDawParameterChoice::VtDawParameterChoice;

    String getText (float normalised, int maximumLength) const override;
    float getValueForText (const String& text) const override;
};

} // namespace juce
