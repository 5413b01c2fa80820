#pragma once

#include "library/params/VtDawParameter.h"

namespace juce
{

/** A host parameter that holds a choice index 0..n-1 as its real value. */
class VtDawParameterChoice : public VtDawParameter
{
public:
    VtDawParameterChoice (VtParamsManager* store, int index, const String& name,
                          const StringArray& choices, int defaultIndex, int versionHint);

    int getNumSteps() const override { return choices.size(); }
    bool isDiscrete() const override { return true; }
    String getText (float normalised, int maximumLength) const override;
    float getValueForText (const String& text) const override;

    const StringArray& getChoices() const noexcept { return choices; }

protected:
    /** A host ramp must never put a fractional choice into the store. */
    float hostValueToReal (float normalised) const override;

    StringArray choices;
};

} // namespace juce
