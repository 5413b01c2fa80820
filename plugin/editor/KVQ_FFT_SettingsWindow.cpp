#include "plugin/editor/KVQ_FFT_SettingsWindow.h"

KVQ_FFT_SettingsWindow::KVQ_FFT_SettingsWindow (KVQqParamsManager* manager)
    : SelfClosingWindow ("VT KVQ Analyser Settings"), component (manager)
{
    setContentNonOwned (&component, true);
}

KVQ_FFT_SettingsWindow::~KVQ_FFT_SettingsWindow()
{
    clearContentComponent();
}
