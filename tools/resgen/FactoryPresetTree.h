#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Builds the factory preset tree from its readable source: one line per preset
// and parameter, "folder<TAB>preset<TAB>parameter<TAB>value"; blank lines and
// lines starting with '#' are skipped.
namespace FactoryPresetTree
{
// Returns the tree, or an invalid tree with a message in `error`.
juce::ValueTree build (const juce::String& sourceText, juce::String& error);

// The stored form: the tree as JUCE writes it, then zeros up to `paddedSize`.
// Fails (returns false) when the tree alone does not fit.
bool write (const juce::ValueTree& tree, size_t paddedSize,
            juce::MemoryBlock& out, juce::String& error);
}
