#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <bitset>
#include "plugin/core/NonAutomatableParamIndex.h"
#include "plugin/core/StoreModel.h"

class KVQqParamsManager;

/** The product store's persistent state: writes the tree (32 snapshots, the
    settings and the live values), reads one into the store, and announces the
    settings a read changed.

    A save and a restore are each one change in the store's order: a save
    copies the whole state as it stands at its place (never half of a
    restore, a recall or a bulk change), a restore is applied whole before the
    call returns, on whatever thread the host calls from, so the audio path,
    the host parameters and the next save see it; everything written after it
    wins over it. Telling the listeners comes afterwards on the message thread,
    reads the values as they are then and writes none. A read never waits for
    the message thread, which may itself be waiting for the restoring thread. */
class KVQqStateTree
{
public:
    explicit KVQqStateTree (KVQqParamsManager& store);

    /** The whole state. Any thread but the audio thread. */
    juce::ValueTree write() const;

    /** Applies a state blob; false (and nothing changed) when it is not a usable state. */
    bool read (const void* data, size_t size, bool isPresetLoad);

    /** Tells the listeners of the settings a read changed (message thread). */
    void announceSettings();
    bool hasUntoldSettings() const noexcept { return anyUntold.load(); }

    /** Whether a non-automatable value travels with the state (written; read unless excluded). */
    static bool isWritten (int nonAutomatableIndex);
    /** Whether a read takes a written value: live state, the unit's readings
        and the history's flags never come from a tree. */
    static bool isRead (int nonAutomatableIndex);

private:
    using Settings = std::array<juce::var, NUM_NON_AUTOMATABLE_PARAMS>;

    bool readSnapshot (const juce::ValueTree& snapshot, StoreModel::Image& image) const;
    /** PARAM children: each finite value clamped into its host range, never snapped. */
    void readParams (const juce::ValueTree& node, StoreModel::Values& values, StoreModel::IndexSet& held) const;
    static bool readSetting (const juce::ValueTree& setting, Settings& values, std::bitset<NUM_NON_AUTOMATABLE_PARAMS>& held);
    void applySetting (int index, const juce::var& value, bool isPresetLoad);

    KVQqParamsManager& store;
    // Settings a read changed that the listeners have not been told of yet.
    std::array<std::atomic<bool>, NUM_NON_AUTOMATABLE_PARAMS> untold {};
    std::atomic<bool> anyUntold { false };

    JUCE_DECLARE_NON_COPYABLE (KVQqStateTree)
};
