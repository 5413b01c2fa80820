/*
 * Gives out this translation unit's own identifier objects by reference.
 */
#include "CommandIdsOtherUnit.h"

const juce::Identifier& undoFromAnotherSourceFile() { return CommandIds::undo; }
const juce::Identifier& resetPresetFromAnotherSourceFile() { return CommandIds::resetPreset; }
