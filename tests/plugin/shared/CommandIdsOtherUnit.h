#pragma once

#include "plugin/shared/CommandIds.h"

// Another source file's copies of the identifiers, for the tests to compare
// with their own, as a command posted in one file is handled in another.
const juce::Identifier& undoFromAnotherSourceFile();
const juce::Identifier& resetPresetFromAnotherSourceFile();
