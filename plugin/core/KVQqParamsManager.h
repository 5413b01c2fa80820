#pragma once

#include <JuceHeader.h>
#include <bitset>
#include <mutex>
#include "library/params/VtParamsManager.h"
#include "library/params/ThreadBarierNonAutomatableParameter.h"
#include "library/commands/CommandListener.h"
#include "library/processor/VtClock.h"
#include "plugin/core/StoreModel.h"
#include "plugin/core/StoreWriteLog.h"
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

    One order for every change. The snapshots, the selected row and the undo
    history live in a StoreModel, changed only by applying entries in one
    place (apply), by one thread at a time: whichever holds the right to apply.
    A host write (any thread, the audio thread included) is put in its
    parameter's word at once, so the next block hears it, and appended to a
    lock-free StoreWriteLog; the writer then applies the log itself if nobody
    else is applying, and otherwise the thread that is applying does so
    before it lets go. Edits, gestures, commands, saves and restores wait for
    the right (never on the audio thread), apply what the log holds first and
    then their own entry. So rows, the selected row, the history and every
    save follow the order in which the writes were made, and a save is one
    whole state at its place in that order.

    Applying publishes the new values at once (a switch publishes its recalled
    values, so the host's next write after it counts). Telling comes after, on
    the message thread: listeners hear each changed value, the host hears the
    values it does not hold (never its own writes, nothing of a restore it
    made), and gestures reach it only from a user's own action. */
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
    void setAutomatableValue (AutomatableParamListener* source, int index, float value) override;
    void beginGesture (AutomatableParamListener* source, int index) override;
    void endGesture (AutomatableParamListener* source, int index) override;
    void setNonAutomatableValue (NonAutomatableParamListener* source, int index, juce::var value) override;
    void announceNonAutomatableValue (int index) override;
    void hostWrote (juce::VtDawParameter& parameter, float normalised, float realValue) noexcept override;
    /** Called by the processor on the audio thread at each block: that thread's
        host writes never wait, even for room in the log. */
    void noteAudioThread() noexcept { audioThread.store (StoreWriteLog::callerTag(), std::memory_order_relaxed); }
    /** Tells the listeners and the host what they have not heard yet (message thread). */
    void deliverPendingHostWrites() override { tellPending(); }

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
    void runPendingRestoreAnnouncement() { tellPending(); }
    static bool isWrittenToState (int nonAutomatableIndex) { return KVQqStateTree::isWritten (nonAutomatableIndex); }
    static bool isReadFromState (int nonAutomatableIndex) { return KVQqStateTree::isRead (nonAutomatableIndex); }

    /** Tells now what a recall left untold (message thread). */
    void runPendingRecall() { tellPending(); }

    /** The snapshots as the store's order has them: reads see every change
        applied so far, writes are changes of the store like any other. */
    class Snapshots
    {
    public:
        explicit Snapshots (KVQqParamsManager& s) : store (s) {}
        int getCurrentRow() const noexcept { return store.selectedRow.load(); }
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
    const KVQqUndoManager& getUndoHistory() const noexcept { return model.getUndoHistory(); }
    juce::AudioProcessor* getProcessor() const noexcept { return processor; }

    /** The clock of the undo history's merge window; restarts the history. */
    void setClock (const juce::VtClock& newClock);

    /** Hears every entry as it is applied, in the store's order, on the thread
        applying it (for tests: they replay the entries through a StoreModel). */
    struct EntryObserver
    {
        virtual ~EntryObserver() = default;
        virtual void entryApplied (const StoreModel::Entry&) = 0;
    };
    void setEntryObserver (EntryObserver* o) noexcept { observer.store (o); }
    std::uint64_t getLogOverflowCount() const noexcept { return log.overflowCount(); }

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
    using Entry = StoreModel::Entry;

    /** The right to apply: held by one thread at a time, which applies what the
        log holds before it lets go. Waiting for it is for non-audio threads:
        they queue on a mutex that no real-time thread takes, then wait only
        for a host writer's brief turn. */
    class Applying
    {
    public:
        explicit Applying (const KVQqParamsManager& s);
        ~Applying();

    private:
        KVQqParamsManager& store;
    };

    bool tryToApply() const noexcept;
    void letGo() const noexcept;
    void applyLog (std::uint64_t upTo) noexcept;
    void applyHostRecord (const StoreWriteLog::Record&) noexcept;
    /** Applies one entry (the right held), publishes what it changed and marks it untold. */
    StoreModel::Changes apply (Entry entry, AutomatableParamListener* source = nullptr) noexcept;
    Entry makeEntry (Entry::Kind kind, int index = -1, float value = 0.0f) const noexcept;
    void applyOwn (const Entry& entry, AutomatableParamListener* source = nullptr);
    void publish (int index, float value) noexcept;

    void handleAsyncUpdate() override { tellPending(); }
    void tellPending();
    void syncRecallFlag (int nonAutomatableIndex);
    void resetMetersOnDisconnect (int index, const juce::var& value);
    void runBulk (AccessibilityCommandCode code, Entry::Kind kind);
    void setCode (AccessibilityCommandCode code);

    juce::AudioProcessor* processor;
    Snapshots snapshots { *this };
    juce::OwnedArray<juce::ThreadBarierNonAutomatableParameter> setters;
    KVQqStateTree stateTree { *this };
    const juce::VtClock* clock = &juce::VtClock::monotonic();

    // Changed only by the thread that holds the right to apply.
    StoreModel model;
    StoreWriteLog log;
    std::array<bool, NUM_AUTOMATABLE_PARAMS> untold {};
    std::array<AutomatableParamListener*, NUM_AUTOMATABLE_PARAMS> untoldSource {};
    bool recallUntold = false;

    mutable std::atomic<bool> rightHeld { false };
    mutable std::mutex waitingToApply; // queues the threads that may wait (never the audio thread)
    std::atomic<bool> anythingUntold { false };
    std::atomic<std::uint64_t> audioThread { 0 };
    std::atomic<int> selectedRow { 0 };
    std::atomic<EntryObserver*> observer { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqParamsManager)
};
