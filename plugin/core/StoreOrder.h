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
    StoreWriteLog. A SNAPSHOT writer then applies the log itself if nobody
    holds the right to apply, so its recalled values are reported when it
    returns; other writes wait in the log for whoever applies next.

    Applying takes the right (an atomic flag). Threads that may wait (never a
    host writer) queue for it in turn (a ticket each, first come first
    served), then try the flag; each applies every write the log holds (ending the open segment, so
    everything that returned before it began comes first), then its own entry.

    Liveness: each waiting loop and what it waits for.
    - Applying's constructor waits for its turn, then for the flag. A turn
      comes once every thread queued before it has applied and let go (each
      finishes: see the other loops). The flag's holder then is another
      waiting thread's turn (not this one) or a host writer,
      which applies only segments no writer is inside and never waits, so the
      flag comes free after a bounded amount of work; while a thread waits,
      writers take no new turn, so a stream of switches cannot starve it.
    - Taking a segment (StoreWriteLog::takeAll) waits for writers still inside
      it. A writer inside does a few stores and leaves; it never waits for the
      right or for the applier, so the thread waiting is never what it needs.
    - Nothing else waits: a writer's retries happen only when another thread
      ended a segment (progress), and letting go retries a bounded few times,
      each round taking only the segments ended when it began (a writer that
      keeps switching never keeps it going).
    So saves, restores, edits, commands, snapshot reads and the delivery of
    host writes always finish, however long any thread is preempted and
    whatever the log holds.

    Published words: the store never puts its own value over a host write it
    has not applied (none is pending in the log when it replaces the word, and
    none was marked meanwhile), so a host write that has returned is what the
    next block hears, even while another thread applies older changes.
    Applying a host write does not publish it again, except where another
    thread's write of the same moment stored its word after the one the log
    kept. */
class StoreOrder
{
public:
    using Entry = StoreModel::Entry;
    using AutomatableParamListener = juce::VtParamsManager::AutomatableParamListener;

    StoreOrder (KVQqParamsManager& store, int logSegments);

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
    };
    void setEntryObserver (EntryObserver* o) noexcept { observer.store (o); }
    std::uint64_t getLogOverflowCount() const noexcept { return log.overflowCount(); }

private:
    bool tryToApply() const noexcept;
    void letGo() noexcept;
    bool applyLog (bool mayWait) noexcept;
    void applyHostRecord (const StoreWriteLog::Record&) noexcept;
    void publish (int index, float value) noexcept;
    void markUntold (int index, AutomatableParamListener* source) noexcept;

    KVQqParamsManager& store;
    const juce::VtClock* clock = &juce::VtClock::monotonic();

    // Changed only by the thread that holds the right to apply.
    StoreModel model;
    StoreWriteLog log;
    std::array<bool, NUM_AUTOMATABLE_PARAMS> untold {};
    std::array<AutomatableParamListener*, NUM_AUTOMATABLE_PARAMS> untoldSource {};
    bool recallUntold = false;

    mutable std::atomic<bool> applying { false };
    // Queues the threads that may wait (never a host writer) in the order they
    // came: a thread that applies in a loop cannot keep the others out.
    mutable std::atomic<std::uint64_t> nextTicket { 0 }, servingTicket { 0 };
    mutable std::atomic<int> waiting { 0 }; // a thread that may wait wants the right: writers leave it to that one
    std::atomic<bool> anythingUntold { false };
    std::atomic<int> selectedRow { 0 };
    std::atomic<EntryObserver*> observer { nullptr };

    friend class KVQqParamsManager;
};
