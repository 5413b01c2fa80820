#pragma once

#include "plugin/editor/KVQ_FFT_SettingsComponent.h"
#include "plugin/editor/SelfClosingWindow.h"

/** "VT KVQ Analyser Settings": the analyser settings on a desktop window of
    its own, open exactly while ANALYSER SETTINGS WINDOW OPEN is true. */
class KVQ_FFT_SettingsWindow : public SelfClosingWindow
{
public:
    explicit KVQ_FFT_SettingsWindow (KVQqParamsManager* manager);
    ~KVQ_FFT_SettingsWindow() override;

    KVQ_FFT_SettingsComponent& getSettings() noexcept   { return component; }

    static constexpr int designWidth = 720, designHeight = 200;

private:
    KVQ_FFT_SettingsComponent component;

    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_SettingsWindow)
};
