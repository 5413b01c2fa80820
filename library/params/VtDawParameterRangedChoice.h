#pragma once

#include "library/params/VtDawParameter.h"

namespace juce
{

/** A choice parameter whose texts are spread linearly over 0..1. */
class VtDawParameterRangedChoice : public VtDawParameter
{
public:
    VtDawParameterRangedChoice (VtParamsManager* store, int index, const String& name,
                                const StringArray& choices, int defaultIndex, int versionHint);

    int getNumSteps() const override     { return choices.size(); }
    bool isDiscrete() const override     { return true; }
    String getText (float normalised, int maximumLength) const override;
    float getValueForText (const String& text) const override;

protected:
    float hostValueToReal (float normalised) const override;

private:
    StringArray choices;
};

} // namespace juce
