#include "plugin/shared/CommandIds.h"

// Lets the tests compare their own copies of the identifiers with another
// source file's copies, as a command posted in one file is handled in another.
const juce::Identifier& undoFromAnotherSourceFile() { return CommandIds::undo; }
const juce::Identifier& resetPresetFromAnotherSourceFile() { return CommandIds::resetPreset; }
