#pragma once

#include <JuceHeader.h>
#include <bitset>
#include <mutex>
#include "library/params/VtParamsManager.h"
#include "library/params/ThreadBarierNonAutomatableParameter.h"
#include "library/commands/CommandListener.h"
#include "library/processor/VtClock.h"
#include "plugin/core/StoreModel.h"
#include "plugin/core/StoreOrder.h"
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
    state tree is its own unit (KVQqStateTree).

    Every change takes its place in one order (StoreOrder): the snapshots, the
    selected row and the undo history follow it, host writes never wait, and
    listeners and the host hear of changes afterwards on the message thread. */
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

    /** logSegments: the bound of the host-write log (StoreWriteLog); tests give
        a small one, and start the log where its numbers wrap (logSegmentsTaken). */
    explicit KVQqParamsManager (juce::AudioProcessor* processor, int logSegments = StoreWriteLog::defaultSegments,
                                std::uint64_t logSegmentsTaken = 0);
    ~KVQqParamsManager() override;

    //==============================================================================
    void setAutomatableValue (AutomatableParamListener* source, int index, float value) override;
    void beginGesture (AutomatableParamListener* source, int index) override;
    void endGesture (AutomatableParamListener* source, int index) override;
    void setNonAutomatableValue (NonAutomatableParamListener* source, int index, juce::var value) override;
    void announceNonAutomatableValue (int index) override;
    void hostWrote (juce::VtDawParameter& parameter, float normalised, float realValue) noexcept override
    {
        order.hostWrote (parameter, normalised, realValue);
    }
    /** Tells the listeners and the host what they have not heard yet (message thread). */
    void deliverPendingHostWrites() override { order.tellPending(); }

    bool handleCommand (juce::VtCommand* command) override;

    /** All parameters but SNAPSHOT back to their defaults, as one bulk operation. */
    void resetToDefaults();

    /** The whole state (see KVQqStateTree). Any thread but the audio thread;
        holds what was set last, also a cross-thread setter's value. */
    juce::ValueTree writeState() const;

    /** Applies a state blob (see KVQqStateTree); false (and nothing changed)
        when it is not a usable state. Complete when it returns, on any thread. */
    bool readState (const void* data, size_t size, bool isPresetLoad);

    /** Tells now what a restore or a recall left untold (message thread). */
    void runPendingRestoreAnnouncement() { order.tellPending(); }
    static bool isWrittenToState (int nonAutomatableIndex) { return KVQqStateTree::isWritten (nonAutomatableIndex); }
    static bool isReadFromState (int nonAutomatableIndex) { return KVQqStateTree::isRead (nonAutomatableIndex); }

    /** Tells now what a recall left untold (message thread). */
    void runPendingRecall() { order.tellPending(); }

    /** The snapshots as the store's order has them: reads see every change
        applied so far, writes are changes of the store like any other. */
    class Snapshots
    {
    public:
        explicit Snapshots (KVQqParamsManager& s) : store (s) {}
        int getCurrentRow() const noexcept { return store.order.getSelectedRow(); }
        float getSnapshotValue (int index, int row = -1) const;
        float getClipboardValue (int index) const;
        bool hasClipboard() const;
        void setSnapshotValue (int index, float value, int row);
        void setInAllSnapshots (int index, float value);

    private:
        KVQqParamsManager& store;
    };

    Snapshots& getSnapshots() noexcept { return snapshots; }
    const Snapshots& getSnapshots() const noexcept { return snapshots; }
    /** Read on the message thread, while no other thread changes the store. */
    const KVQqUndoManager& getUndoHistory() const noexcept { return order.getModel().getUndoHistory(); }
    juce::AudioProcessor* getProcessor() const noexcept { return processor; }

    /** The clock of the undo history's merge window; restarts the history. */
    void setClock (const juce::VtClock& newClock);

    using EntryObserver = StoreOrder::EntryObserver;
    void setEntryObserver (EntryObserver* o) noexcept { order.setEntryObserver (o); }
    std::uint64_t getLogOverflowCount() const noexcept { return order.getLogOverflowCount(); }
    using WriterObserver = StoreWriteLog::WriterObserver;
    void setWriterObserver (WriterObserver* o) noexcept { order.setWriterObserver (o); }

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

private:
    friend class KVQqStateTree;
    friend class StoreOrder;
    using Entry = StoreModel::Entry;
    using Applying = StoreOrder::Applying;

    void handleAsyncUpdate() override { order.tellPending(); }
    void syncRecallFlag (int nonAutomatableIndex);
    void resetMetersOnDisconnect (int index, const juce::var& value);
    void runBulk (AccessibilityCommandCode code, Entry::Kind kind);
    void setCode (AccessibilityCommandCode code);

    juce::AudioProcessor* processor;
    Snapshots snapshots { *this };
    juce::OwnedArray<juce::ThreadBarierNonAutomatableParameter> setters;
    KVQqStateTree stateTree { *this };
    StoreOrder order;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqParamsManager)
};
