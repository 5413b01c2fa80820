#include "plugin/editor/SettingsWindow.h"

SettingsWindow::SettingsWindow (KVQqParamsManager* manager)
    : SelfClosingWindow ("VT KVQ Snapshot Settings"), component (manager)
{
    setContentNonOwned (&component, true);
}

SettingsWindow::~SettingsWindow()
{
    clearContentComponent();
}
