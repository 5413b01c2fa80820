#pragma once

#include <JuceHeader.h>

/** A bounded check of JUCE's binary ValueTree format, run before
    ValueTree::readFromStream sees data from outside (host state, preset files):
    readFromStream trusts every count, recurses without limit and returns a
    partial tree for cut-short data.

    Passes only when the root tree and everything in it lie inside the data:
    strings end inside it, every count is at most the bytes remaining, nesting
    stays within maxDepth and the data within maxBytes. Bytes after the root
    tree are allowed. */
class ValueTreeBlobCheck
{
public:
    struct Limits
    {
        int maxDepth = 32;
        size_t maxBytes = 16 * 1024 * 1024;
    };

    static bool isWellFormed (const void* data, size_t size, Limits limits);
    static bool isWellFormed (const void* data, size_t size) { return isWellFormed (data, size, Limits {}); }

    /** The tree, or an invalid tree when the data fails the check. */
    static juce::ValueTree read (const void* data, size_t size, Limits limits);
    static juce::ValueTree read (const void* data, size_t size) { return read (data, size, Limits {}); }
};
