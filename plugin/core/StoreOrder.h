#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"
#include "library/processor/VtClock.h"
#include "plugin/core/StoreModel.h"
#include "plugin/core/StoreWriteLog.h"

class KVQqParamsManager;

/** The product store's one order of changes: host writes, edits, commands,
    saves and restores, applied to a StoreModel one at a time, published to
    the parameters' words at once and told afterwards on the message thread.

    Host writes (any thread) never wait: the writer puts its value in its
    parameter's word (the next block hears it) and appends it to the
    StoreWriteLog. A SNAPSHOT writer then applies the log itself if no other
    thread holds the right to apply or wants it (waits for the flag, or is
    queued for its turn); other writes wait in the log for whoever applies
    next, and apply nothing themselves.

    The work a host write does on its thread: a plain write appends only. A
    switch's writer that takes the flag applies the log as it stands: every
    segment ended and not taken (its own, at most one write per parameter
    and its switch, and switches other threads ended during the last round
    of the holder before it, whose final look lost the flag to it), then the
    writes made after its switch in the open segment (at most one per
    parameter). That is never more than the ring holds (StoreWriteLog): a
    backlog that piled up while another thread held the right is that
    thread's to apply, except what ended during its last round. Letting go,
    the writer goes round again for the switches ended that it sees as it
    looks, each round taking only the segments ended when it began. So the
    rounds have no fixed bound: another thread ending a switch during each
    round keeps the holder going, and the first thread to want the right
    (queued or waiting) stops it at its next look. Those switches cannot be
    left to their writers, which returned without waiting, nor to a later
    call: none may come.

    Applying takes the right (an atomic flag). Threads that may wait (never a
    host writer) count themselves as wanting it, queue for it in turn (a
    ticket each, first come first served), then try the flag; each applies
    every write the log holds (ending the open segment where anything is
    marked in it, so everything that returned before it began comes first),
    then its own entry.

    When a switch is heard: when its call returns, if no other thread held or
    wanted the right as it looked; a writer preempted inside its own write
    does not delay it (the log takes the segment without that write, which
    is then made again after the switch). Otherwise the holder applies it
    before it lets go, or a thread that wants the right applies it as it
    takes the right.

    Who applies the last switch: letting go takes the ended segments, lets
    the flag go, then looks again. A switch whose writer found the flag taken
    was ended before the holder's flag came free, so the holder's look sees
    it, and takes the flag back to apply it unless another thread took it
    (that one looks in turn as it lets go) or a thread wants the right (that
    one applies the whole log first). A switch ended after the flag came free
    is its own writer's, which finds the flag free, or taken by a thread that
    looks, or leaves it to a thread that wants the right.

    Liveness: each waiting loop and what it waits for.
    - Applying's constructor counts itself as wanting the right, waits for
      its turn, then for the flag. A turn comes once every thread queued
      before it has applied and let go. The flag's holder then is a host
      writer applying its switch, which never waits. Once a thread wants the
      right, no writer that looks after that takes the flag, and a holder
      letting go stops at its next look, after at most the round it is in (the segments
      ended when that round began). A writer that looked before and takes
      the flag after applies what the ring holds, then stops at its first
      look. So the flag comes free.
    - Nothing else waits. The log never waits for a writer; a writer tries
      again only when another thread ended or took a segment, or changed the
      word it was changing (progress: its compare-and-swaps are strong, so
      none fails unless the word changed), whatever number the segment has
      (the log trusts none across its wrap). Letting go goes round again
      only for switches ended that it sees as it looks (also one ended after
      the flag came free, whose writer then found the flag taken by it); each
      round takes only the segments ended when it began. So a holder keeps
      going only while other threads end switches during its every round
      and no thread wants the right.
    So saves, restores, edits, commands, snapshot reads and the delivery of
    host writes always finish, however long any thread is preempted and
    whatever the log holds.

    Published words: a word is swapped (for the store's own value, or for a
    host write the order applies, put back) only where no host write to its
    parameter is pending in the log. The applier claims the word first (a
    mark readers do not see), then looks at the log, then swaps the claimed
    word only (or puts it back, where a write is pending). A host write
    stores its word before it is marked and again after: a write marked
    before the look is seen pending, and one marked after it stores its
    word after the claim, which makes the swap fail. So
    a word holds the latest value applied, or a host write that the order
    has still to apply, never an older one, at no instant: a host write that
    has returned is what the next block hears, even while another thread
    applies older changes (its own thread's older writes included), and so
    is a switch's recalled value once it returns, except where a host write
    to that parameter is being made at the same time.
    Applying a host write does not publish it again, except where another
    thread's write of the same moment stored its word after the one the log
    kept.

    Telling: a telling copies what is untold under the right and tells it
    outside; a telling that runs inside one of its calls (a change made by a
    listener) tells newer values, so the outer one then tells what it had
    left, and the value it was telling, again with the values held then.
    Whether the host is owed a value is claimed under the right, taken again
    just before the value is told (so every host write that has returned is
    applied): not if anything came since the copy (a newer change, a host
    switch's recall among them, told later; a host write or restore applied,
    whose value the host holds), nor where the host holds the value already
    or a host write stands in the word (the host keeps that one). Letting go
    of the right may apply switches left to it, after the claim; so the
    value is looked at once more, without the right, just before the host is
    told it: where a switch waits in the log (left to another thread), or
    the word is not what the claim saw (a newer change, or a host write), or
    what the host holds was set since the claim (a host write applied, a
    restore), the host is told nothing then and the value is claimed again
    at the next telling. So no value is told after a host call (a write, a
    switch, a restore) that returned before that look with a newer result.
    Only a host call that returns after that look, while the host is being
    told the value, has no order with the telling; the store looks again
    once the call that tells the host returns, and where such a call wrote
    or restored another value, the host may hold either, so the next telling
    tells the host the store's value whatever it holds (its own, it may be).
    A switch whose recall changes the value is told like any change. So once
    a telling is done, the host holds the store's value of each parameter,
    or is told it. The undo
    flags are read under the right as a telling ends, and told unless a
    telling that began inside their own telling has told them, so they are
    what the history holds as the last telling ends. */
class StoreOrder
{
public:
    using Entry = StoreModel::Entry;
    using AutomatableParamListener = juce::VtParamsManager::AutomatableParamListener;

    StoreOrder (KVQqParamsManager& store, int logSegments, std::uint64_t logSegmentsTaken = 0);

    /** The right to apply, held while it lives; applies what the log holds first.
        Any thread but one that must not wait. */
    class Applying
    {
    public:
        explicit Applying (const StoreOrder& order);
        ~Applying();

    private:
        StoreOrder& order;
    };

    /** Any thread; never waits. */
    void hostWrote (juce::VtDawParameter& parameter, float normalised, float realValue) noexcept;

    /** Applies one entry (the right held), publishes what it changed and marks it untold. */
    StoreModel::Changes apply (Entry entry, AutomatableParamListener* source = nullptr) noexcept;
    Entry makeEntry (Entry::Kind kind, int index = -1, float value = 0.0f) const noexcept;
    /** Takes the right, applies the entry, then tells. */
    void applyOwn (const Entry& entry, AutomatableParamListener* source = nullptr);

    /** The model as applied so far: read with the right held, or on the message
        thread while no other thread changes the store. */
    const StoreModel& getModel() const noexcept { return model; }
    int getSelectedRow() const noexcept { return selectedRow.load(); }

    /** The host holds the values applied so far (the right held): after its
        own restore. A write of its that the order has still to apply holds its
        word, and the host its value once that write is applied. */
    void hostHoldsAppliedValues() noexcept;

    /** The clock of the undo history's merge window; restarts the history and
        puts the model's values in every word. */
    void start (const juce::VtClock& newClock);

    /** Tells the listeners and the host what they have not heard yet (message
        thread; elsewhere it asks the message thread to). */
    void tellPending();
    bool hasUntold() const noexcept { return anythingUntold.load(); }

    /** Hears every entry as it is applied, in the store's order, on the thread
        applying it (for tests: they replay the entries through a StoreModel,
        and may hold the applying thread there). */
    struct EntryObserver
    {
        virtual ~EntryObserver() = default;
        virtual void entryApplied (const StoreModel::Entry&) = 0;
        /** Once the applying thread has claimed a parameter's word and found
            no host write pending, before its swap; and after a swap that
            went through (tests hold the thread there, as one preempted). */
        virtual void replacingWord (int /*index*/) {}
        virtual void replacedWord (int /*index*/) {}
        /** A thread that may wait has counted itself as wanting the right,
            before it queues (tests make the holder's next step from here). */
        virtual void waitingForTheRight() {}
        /** On the message thread, once the host was found owed a value and the
            right let go, before the look that precedes telling it (tests make
            host calls here, as during a telling preempted there). */
        virtual void tellingHost (int /*index*/, bool /*whateverItHolds*/) {}
    };
    void setEntryObserver (EntryObserver* o) noexcept { observer.store (o); }
    std::uint64_t getLogOverflowCount() const noexcept { return log.overflowCount(); }
    void setWriterObserver (StoreWriteLog::WriterObserver* o) noexcept { log.setWriterObserver (o); }

private:
    bool tryToApply() const noexcept;
    void letGo() noexcept;
    void applyLog() noexcept;
    void applyHostRecord (const StoreWriteLog::Record&) noexcept;
    void publish (int index, float value) noexcept;
    void replaceWord (juce::VtDawParameter&, int index, std::uint64_t seen, std::uint64_t word) noexcept;
    void markUntold (int index, AutomatableParamListener* source) noexcept;
    void raiseUntold() noexcept;
    void tellHost (juce::VtDawParameter& mirror, int index, float value, bool evenIfHeld);
    bool hostCallsApplied() const noexcept { return ! log.hasEnded() && ! log.hasPending (SNAPSHOT); }

    KVQqParamsManager& store;
    const juce::VtClock* clock = &juce::VtClock::monotonic();

    // Changed only by the thread that holds the right to apply.
    StoreModel model;
    StoreWriteLog log;
    std::array<bool, NUM_AUTOMATABLE_PARAMS> untold {};
    std::array<AutomatableParamListener*, NUM_AUTOMATABLE_PARAMS> untoldSource {};
    // Since a telling copied the value: a newer change, or the host's own write or restore.
    std::array<bool, NUM_AUTOMATABLE_PARAMS> changedSinceCopy {};
    bool recallUntold = false;
    // The host alone is owed a telling again: its look found something newer
    // (lookAgain), or a host call came while it was told (whateverItHolds).
    enum HostAgain : std::uint8_t
    {
        notAgain,
        lookAgain,
        whateverItHolds
    };
    std::array<HostAgain, NUM_AUTOMATABLE_PARAMS> hostAgain {};
    // The message thread's: tellings begun, nested ones included. Compared
    // only for equality, and 64 bits wide: at one a microsecond they would
    // wrap after 584,000 years.
    std::uint64_t tellings = 0;

    mutable std::atomic<bool> applying { false };
    // Queues the threads that may wait (never a host writer) in the order they
    // came: a thread that applies in a loop cannot keep the others out. Compared
    // only for equality; 64 bits never wrap (584,000 years at a turn a microsecond).
    mutable std::atomic<std::uint64_t> nextTicket { 0 }, servingTicket { 0 };
    mutable std::atomic<int> waiting { 0 }; // a thread that may wait wants the right: writers leave it to that one
    std::atomic<bool> anythingUntold { false };
    std::atomic<int> selectedRow { 0 };
    std::atomic<EntryObserver*> observer { nullptr };

    friend class KVQqParamsManager;
};
