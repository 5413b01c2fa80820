#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include "plugin/core/NonAutomatableParamIndex.h"

class KVQqParamsManager;

/** The product store's persistent state: writes the tree (32 snapshots and
    the settings), reads one into the store, and announces what a read changed.

    A read writes every value where all readers see it at once, on whatever
    thread the host calls from, so the restore is complete when it returns
    (the audio path, prepareToPlay, the host parameters and write() see it);
    it supersedes every write before it, and a pending cross-thread setter
    value from before it is dropped. Telling the listeners is a separate step:
    at once on the message thread, otherwise later from the message loop. That
    step reads the values as they are when it runs and writes none, so it can
    never undo a host write, an edit or another restore made after the read.
    A read never waits for the message thread, which may itself be waiting for
    the restoring thread. */
class KVQqStateTree : private juce::AsyncUpdater
{
public:
    explicit KVQqStateTree (KVQqParamsManager& store);
    ~KVQqStateTree() override;

    /** The whole state. Any thread but the audio thread. */
    juce::ValueTree write() const;

    /** Applies a state blob; false (and nothing changed) when it is not a usable state. */
    bool read (const void* data, size_t size, bool isPresetLoad);

    /** Runs an announcement that is waiting for the message loop. */
    void announceNow() { handleUpdateNowIfNeeded(); }

    /** Whether a non-automatable value travels with the state (written; read unless excluded). */
    static bool isWritten (int nonAutomatableIndex);
    /** Whether a read takes a written value: live state, the unit's readings
        and the history's flags never come from a tree. */
    static bool isRead (int nonAutomatableIndex);

private:
    void handleAsyncUpdate() override;
    bool readSnapshot (const juce::ValueTree& snapshot);
    void readSetting (const juce::ValueTree& setting, bool isPresetLoad);
    float valueForState (int index, int row) const;

    KVQqParamsManager& store;
    // Settings a read changed that the listeners have not been told of yet.
    std::array<std::atomic<bool>, NUM_NON_AUTOMATABLE_PARAMS> untold {};

    JUCE_DECLARE_NON_COPYABLE (KVQqStateTree)
};
