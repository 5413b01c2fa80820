#pragma once

#include "plugin/editor/KVQ_FFT_SettingsComponent.h"
#include "plugin/editor/SelfClosingWindow.h"

/** "VT KVQ Analyser Settings": the analyser settings on a desktop window of
    their own, open exactly while ANALYSER SETTINGS WINDOW OPEN is true. */
class KVQ_FFT_SettingsWindow : public SelfClosingWindowWith<KVQ_FFT_SettingsComponent>
{
public:
    explicit KVQ_FFT_SettingsWindow (KVQqParamsManager* manager)
        : SelfClosingWindowWith ("VT KVQ Analyser Settings", manager) {}

    static constexpr int designWidth = 720, designHeight = 200;
};
