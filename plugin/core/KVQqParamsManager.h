#pragma once

#include <JuceHeader.h>
#include <bitset>
#include "library/params/VtParamsManager.h"
#include "library/params/ThreadBarierNonAutomatableParameter.h"
#include "library/commands/CommandListener.h"
#include "plugin/core/KVQqUndoManager.h"
#include "plugin/core/SnapshotStore.h"
#include "plugin/core/KVQqStateTree.h"
#include "plugin/core/AutomatableParamIndex.h"
#include "plugin/core/NonAutomatableParamIndex.h"

/** Code held by ACCESSIBILITY COMMAND while a bulk operation applies values. */
enum AccessibilityCommandCode : int
{
    accessibilityIdle = 0,
    accessibilityCopy = 1,
    accessibilityPaste = 2,
    accessibilityPasteToAll = 3,
    accessibilityResetPreset = 4,
    accessibilityUndo = 5,
    accessibilityRedo = 6,
    accessibilitySnapshotRecall = 7
};

/** The product's parameter store: the 19 automatable parameters with their host
    parameters, the 57 non-automatable values with one cross-thread setter each,
    the lookups (kinds, ranges, defaults, texts, switch maps) that every control,
    the chart, the signal path and the unit bridge read, the 32 snapshots with
    their recall, the undo history and the copy/paste/undo/redo commands; the
    state tree is its own unit (KVQqStateTree). */
class KVQqParamsManager : public juce::VtParamsManager,
                          public juce::CommandListener,
                          private juce::AsyncUpdater
{
public:
    enum ParameterKind
    {
        continuousKind = 0,
        choiceKind = 1,
        boolKind = 2
    };

    static constexpr const char* stateRootType = "KVQq_VT_1_0_6_BUILD";
    static constexpr const char* olderStateRootType = "KVQq_VT_0_9_0_BUILD";

    explicit KVQqParamsManager (juce::AudioProcessor* processor);
    ~KVQqParamsManager() override;

    //==============================================================================
    void setNonAutomatableValue (NonAutomatableParamListener* source, int index, juce::var value) override;
    void announceNonAutomatableValue (int index) override;

    bool handleCommand (juce::VtCommand* command) override;

    /** All parameters but SNAPSHOT back to their defaults, as one bulk operation. */
    void resetToDefaults();

    /** The whole state (see KVQqStateTree). Any thread but the audio thread;
        holds what was set last, also a cross-thread setter's value. */
    juce::ValueTree writeState() const;

    /** Applies a state blob (see KVQqStateTree); false (and nothing changed)
        when it is not a usable state. Complete when it returns, on any thread. */
    bool readState (const void* data, size_t size, bool isPresetLoad);

    /** Runs a restore announcement that is waiting for the message loop. */
    void runPendingRestoreAnnouncement() { stateTree.announceNow(); }
    static bool isWrittenToState (int nonAutomatableIndex) { return KVQqStateTree::isWritten (nonAutomatableIndex); }
    static bool isReadFromState (int nonAutomatableIndex) { return KVQqStateTree::isRead (nonAutomatableIndex); }

    /** Runs a snapshot recall that is waiting for the message loop. */
    void runPendingRecall() { handleUpdateNowIfNeeded(); }

    SnapshotStore& getSnapshots() noexcept { return snapshots; }
    const SnapshotStore& getSnapshots() const noexcept { return snapshots; }
    KVQqUndoManager& getUndoHistory() noexcept { return undoHistory; }
    juce::AudioProcessor* getProcessor() const noexcept { return processor; }

    /** The cross-thread setter of a non-automatable index, or nullptr. */
    juce::ThreadBarierNonAutomatableParameter* getSetter (int index) const { return setters[index]; }

    //==============================================================================
    // Automatable parameter set
    static ParameterKind getParameterKind (int index);
    static int getVersionHint (int index);
    static double getDefaultValue (int index);
    static juce::StringArray getChoiceTexts (int index);
    static juce::NormalisableRange<double> getKnobRange (int index, bool quantized);
    /** Follows QUANTIZE KNOBS for the unit's knobs. */
    juce::NormalisableRange<double> getParameterRange (int index) const;
    juce::NormalisableRange<double> getPhysicalRange (int index) const;
    static float switchIndexToValue (int index, int position);
    static int valueToSwitchIndex (int index, float physicalValue);
    float getSwitchValue (int index) const;

    // Non-automatable value set
    static juce::var getNonAutomatableDefault (int index);
    static juce::NormalisableRange<double> getNonAutomatableRange (int index);

    /** A range over a sorted table of detents in tenths of a knob position. */
    static juce::NormalisableRange<double> makeDetentRange (std::vector<int> tenths);

protected:
    void automatableValueTold (int index, float value) override;

private:
    friend class KVQqStateTree;

    using IndexSet = std::bitset<NUM_AUTOMATABLE_PARAMS>;

    // The rows follow SNAPSHOT's writes under the store's lock: a switch is
    // taken (the row left keeps its values, the new one is selected) when a
    // value is next told, and the recall it owes applies the new row's values
    // to those written before the switch only, so a later write wins. Until
    // the recall has run, a row is read as it will then be.
    void handleAsyncUpdate() override { recallSnapshot (true); }
    bool followSnapshot();
    void keepLiveValuesInRow (std::uint64_t writtenBefore);
    float rowValue (int index, int row) const;
    float settledRowValue (int index, int row) const;
    bool isRecalled (int index) const;
    IndexSet applyRecall();
    void resetMetersOnDisconnect (int index, const juce::var& value);
    void announceInGesture (int index);
    void announceInGestures (const IndexSet& indices);
    void catchUp();
    void recallSnapshot (bool writeCode);
    void applyUndoEntry();
    void setCode (AccessibilityCommandCode code);

    juce::AudioProcessor* processor;
    KVQqUndoManager undoHistory { *this };
    SnapshotStore snapshots { *this };
    juce::OwnedArray<juce::ThreadBarierNonAutomatableParameter> setters;
    KVQqStateTree stateTree { *this };
    std::atomic<std::uint64_t> switchStamp { 0 }; // the SNAPSHOT write the rows follow
    std::atomic<bool> recallOwed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqParamsManager)
};
