#pragma once

#include "plugin/editor/SelfClosingWindow.h"
#include "plugin/editor/SettingsComponent.h"

/** "VT KVQ Snapshot Settings": the snapshot recall flags on a desktop window
    of its own. */
class SettingsWindow : public SelfClosingWindow
{
public:
    explicit SettingsWindow (KVQqParamsManager* manager);
    ~SettingsWindow() override;

    SettingsComponent& getSettings() noexcept   { return component; }

    static constexpr int designWidth = 600, designHeight = 300;

private:
    SettingsComponent component;

    JUCE_DECLARE_NON_COPYABLE (SettingsWindow)
};
