#include "plugin/editor/KVQ_FFT_SettingsWindow.h"
