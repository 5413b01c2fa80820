#pragma once

#include "library/params/VtDawParameterChoice.h"

namespace juce
{

/** The snapshot selector: a choice parameter that the host treats as a meta
    parameter, since changing it changes other parameters. */
class VtSnapshotParameter : public VtDawParameterChoice
{
public:
    VtSnapshotParameter (VtParamsManager* s, int idx, const String& paramName,
                         const StringArray& choiceNames, int defaultIndex, int versionHint)
        : VtDawParameterChoice (s, idx, paramName, choiceNames, defaultIndex, versionHint)
    {
        setMetaParameter (true);
    }
};

} // namespace juce
