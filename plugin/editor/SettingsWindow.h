#pragma once

#include "plugin/editor/SelfClosingWindow.h"
#include "plugin/editor/SettingsComponent.h"

/** "VT KVQ Snapshot Settings": the snapshot recall flags on a desktop window
    of their own. */
class SettingsWindow : public SelfClosingWindowWith<SettingsComponent>
{
public:
    explicit SettingsWindow (KVQqParamsManager* manager)
        : SelfClosingWindowWith ("VT KVQ Snapshot Settings", manager) {}

    static constexpr int designWidth = 600, designHeight = 300;
};
