#pragma once

#include "library/params/VtDawParameterChoice.h"

namespace juce
{

/** An on/off host parameter: the choices "OFF" and "ON". */
class VtDawParameterBool : public VtDawParameterChoice
{
public:
    VtDawParameterBool (VtParamsManager* s, int idx, const String& paramName, bool defaultOn, int versionHint)
        : VtDawParameterChoice (s, idx, paramName, StringArray { "OFF", "ON" }, defaultOn ? 1 : 0, versionHint)
    {
    }

    bool isBoolean() const override { return true; }
};

} // namespace juce
