#include "plugin/editor/SettingsWindow.h"
