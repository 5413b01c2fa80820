#include "plugin/core/StoreOrder.h"
#include "plugin/core/KVQqParamsManager.h"
#include "library/params/VtDawParameter.h"
#include "library/processor/VtMessageThread.h"
#include <thread>

using namespace juce;

StoreOrder::StoreOrder (KVQqParamsManager& s, int logSegments, std::uint64_t logSegmentsTaken)
    : store (s), log (logSegments, logSegmentsTaken)
{
}

void StoreOrder::start (const VtClock& newClock)
{
    const Applying applyingNow (*this);
    clock = &newClock;
    model.start (clock->nowMs());

    // The parameters hold the model's values, as their host sees them,
    // except where a host write the order has still to apply holds its word.
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
    {
        publish (i, model.getValue (i));

        if (auto* mirror = store.getAutomatableRecord (i)->mirror)
            mirror->hostHoldsCurrentValue();
    }

    selectedRow.store (model.getSnapshots().getCurrentRow());
}

//==============================================================================
StoreOrder::Applying::Applying (const StoreOrder& o) : order (const_cast<StoreOrder&> (o))
{
    // Counted before it queues: from here on a SNAPSHOT writer leaves its
    // switch to this thread, and a holder letting go stops at its next look.
    order.waiting.fetch_add (1);
    if (auto* watcher = order.observer.load())
        watcher->waitingForTheRight();

    const auto ticket = order.nextTicket.fetch_add (1);
    while (order.servingTicket.load() != ticket)
        std::this_thread::yield();

    while (! order.tryToApply())
        std::this_thread::yield();
    order.waiting.fetch_sub (1);

    // Every host write that returned before this call began comes first.
    order.applyLog();
}

StoreOrder::Applying::~Applying()
{
    order.letGo();
    order.servingTicket.fetch_add (1);
}

bool StoreOrder::tryToApply() const noexcept
{
    bool expected = false;
    return applying.compare_exchange_strong (expected, true);
}

void StoreOrder::letGo() noexcept
{
    // A SNAPSHOT writer that found the right taken left its switch to whoever
    // held it (also one that the full ring kept in the open segment): apply
    // the ended segments, let go, and look again. A switch ended before the
    // flag came free is seen here; one ended after it is its writer's, which
    // then finds the flag free (or held by a thread that looks in turn as it
    // lets go), or is the one of a thread that wants the right, which takes
    // everything first.
    for (;;)
    {
        log.takeEnded ([this] (const StoreWriteLog::Record& r) { applyHostRecord (r); });
        log.endOverflowedSwitch();
        applying.store (false);

        if (! log.hasEnded() || waiting.load() != 0 || ! tryToApply())
            return;
    }
}

void StoreOrder::applyLog() noexcept
{
    log.takeAll ([this] (const StoreWriteLog::Record& r) { applyHostRecord (r); });
}

void StoreOrder::hostWrote (VtDawParameter& parameter, float normalised, float realValue) noexcept
{
    // Heard in the next block whatever else is being applied; the log puts it
    // in its place among the store's changes.
    const auto index = parameter.getParamIndex();
    log.append (index, normalised, [&] { parameter.publishHostValue (normalised, realValue); });

    // A switch is applied by its writer where no other thread is applying
    // or wants to, so the parameters report the recalled values when this
    // returns. No other host write applies anything.
    if (index == SNAPSHOT && waiting.load() == 0 && tryToApply())
    {
        applyLog();
        letGo();
    }

    raiseUntold();

    if (VtMessageThread::isCurrent())
        store.triggerAsyncUpdate(); // told promptly; elsewhere the poller picks it up
}

void StoreOrder::applyHostRecord (const StoreWriteLog::Record& r) noexcept
{
    auto* record = store.getAutomatableRecord (r.index);
    if (record == nullptr || record->mirror == nullptr)
        return; // only host parameters write to the log

    auto* mirror = record->mirror;
    const auto real = mirror->realFor (r.normalised);
    auto entry = makeEntry (Entry::setValue, r.index, real);
    entry.fromHost = true;
    entry.caller = r.caller;
    apply (entry, mirror);

    // Writes that one stood for were heard meanwhile (the word held them):
    // the listeners hear where they ended, even where the model kept its value.
    if (r.replacedAnother)
        markUntold (r.index, mirror);

    // The word holds this write already, or a newer one of the host's that
    // the order has still to apply. Otherwise another thread's write of the
    // same moment, which the log took before this one, stored its word
    // last: this one, which the order keeps, is put back.
    const auto own = VtDawParameter::hostWord (r.normalised, real);
    const auto word = mirror->getWord();

    if (word != own)
        replaceWord (*mirror, r.index, word, own);

    // The host holds its own write (the model keeps the real value; the
    // host's normalised one may lie between two steps).
    mirror->setHostHolds (r.normalised);
    changedSinceCopy[(size_t) r.index] = true;
}

void StoreOrder::hostHoldsAppliedValues() noexcept
{
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (auto* mirror = store.getAutomatableRecord (i)->mirror)
        {
            mirror->setHostHolds (mirror->realToNormalised (model.getValue (i)));
            changedSinceCopy[(size_t) i] = true;
        }
}

StoreOrder::Entry StoreOrder::makeEntry (Entry::Kind kind, int index, float value) const noexcept
{
    Entry e;
    e.kind = kind;
    e.index = index;
    e.value = value;
    e.timeMs = clock->nowMs();
    e.caller = StoreWriteLog::callerTag();
    return e;
}

StoreModel::Changes StoreOrder::apply (Entry entry, AutomatableParamListener* source) noexcept
{
    const auto changes = model.apply (entry);

    if (auto* o = observer.load())
        o->entryApplied (entry);

    // An edit is told even when it repeats the value: its writer asked for it.
    auto told = changes.values;
    if (entry.kind == Entry::setValue && ! entry.fromHost && isPositiveAndBelow (entry.index, (int) NUM_AUTOMATABLE_PARAMS) && std::isfinite (entry.value))
        told.set ((size_t) entry.index);

    // A restore puts every value in place as the tree has it, also where a
    // host write between two steps had left the host's own normalised value.
    if (entry.kind == Entry::restore)
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            if (! told[(size_t) i])
                publish (i, model.getValue (i));

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
    {
        if (! told[(size_t) i])
            continue;

        // A host write's own value is in its word already (applyHostRecord).
        if (! (entry.fromHost && entry.index == i))
            publish (i, model.getValue (i));

        // The writer of this very value is not told of it; whatever else changed is everyone's news.
        markUntold (i, entry.kind == Entry::setValue && entry.index == i ? source : nullptr);
    }

    if (changes.switched && entry.kind == Entry::setValue)
        recallUntold = true; // a restore or an undo is no recall

    if (const auto row = model.getSnapshots().getCurrentRow(); row != selectedRow.load (std::memory_order_relaxed))
        selectedRow.store (row);

    raiseUntold(); // values, or the history's flags
    return changes;
}

void StoreOrder::markUntold (int index, AutomatableParamListener* source) noexcept
{
    auto& told = untoldSource[(size_t) index];
    told = untold[(size_t) index] && told != source ? nullptr : source;
    untold[(size_t) index] = true;
    changedSinceCopy[(size_t) index] = true;
    raiseUntold();
}

void StoreOrder::raiseUntold() noexcept
{
    // Looked at first: a store to a line other cores read costs more than a load.
    if (! anythingUntold.load())
        anythingUntold.store (true);
}

void StoreOrder::publish (int index, float value) noexcept
{
    auto* mirror = store.getAutomatableRecord (index)->mirror;

    if (mirror == nullptr)
    {
        store.setAutomatableValueQuietly (index, value);
        return;
    }

    if (! std::isfinite (value))
        return;

    // Where the host has written since, its write comes after this change in
    // the order: it keeps the word, also where it wrote the very word there
    // before (so no word stands for "not written since"). A host word with no
    // write pending is one the order has passed already, or one whose writer
    // stores it again once marked. (The store's words and the host's never
    // match: a later host word stays.)
    replaceWord (*mirror, index, mirror->getWord(), mirror->storeWord (value));
}

void StoreOrder::replaceWord (VtDawParameter& mirror, int index, std::uint64_t seen, std::uint64_t word) noexcept
{
    // Only where no host write is pending, decided after the word is claimed:
    // a host writer stores its word after it marks its write, and any store
    // after the claim makes the swap fail. So a write marked after the look
    // below keeps its word, and one marked before it is seen pending (and
    // the claimed word, which readers hear as the same values, is put back
    // unless that writer's store came first).
    const auto claimed = VtDawParameter::claimedWord (seen);
    if (! mirror.replaceWord (seen, claimed))
        return; // a host write stored its word since it was read

    if (log.hasPending (index))
    {
        mirror.replaceWord (claimed, seen);
        return;
    }

    auto* o = observer.load();
    if (o != nullptr)
        o->replacingWord (index);

    if (mirror.replaceWord (claimed, word) && o != nullptr)
        o->replacedWord (index);
}

void StoreOrder::applyOwn (const Entry& entry, AutomatableParamListener* source)
{
    {
        const Applying applyingNow (*this);
        apply (entry, source);
    }

    tellPending();
}

//==============================================================================
void StoreOrder::tellHost (VtDawParameter& mirror, int index, float value, bool evenIfHeld)
{
    // Whether the host is owed the value is decided in the store's order:
    // not if anything came since the copy (a newer change, a host switch's
    // recall among them, told later; or the host's own write or restore of
    // it), nor where the host holds it already. What was owed again and
    // came after a newer change stays owed.
    VtDawParameter::HostTell claim;
    {
        const Applying applyingNow (*this);
        if (! changedSinceCopy[(size_t) index])
            claim = mirror.claimHostTell (value, evenIfHeld, log.hasPending (index));
        else if (evenIfHeld)
            hostAgain[(size_t) index] = whateverItHolds;
    }

    if (! claim.owed)
        return;

    if (auto* o = observer.load())
        o->tellingHost (index, evenIfHeld);

    // Looked at again just before it is told, without the right: every host
    // call that returned before that look is applied, or waits (a switch
    // left to another thread), or stands in the word.
    const auto told = mirror.tellHostClaimed (claim, hostCallsApplied());
    if (told != VtDawParameter::HostTold::lookAgain && told != VtDawParameter::HostTold::raced)
        return;

    const Applying applyingNow (*this);
    auto& again = hostAgain[(size_t) index];
    again = std::max (again, told == VtDawParameter::HostTold::raced ? whateverItHolds : lookAgain);
    raiseUntold();
    store.triggerAsyncUpdate(); // the message thread: told again promptly
}

void StoreOrder::tellPending()
{
    if (! VtMessageThread::isCurrent())
    {
        store.triggerAsyncUpdate();
        return;
    }

    if (! anythingUntold.load() && ! store.stateTree.hasUntoldSettings())
        return;

    struct Told
    {
        int index;
        float value;
        AutomatableParamListener* source;
        HostAgain host; // hostOnly: the host alone is told, again
        bool hostOnly;
    };

    std::array<Told, NUM_AUTOMATABLE_PARAMS> told;
    int numTold = 0;
    const auto telling = ++tellings;
    bool recall = false;

    {
        // Cleared before the log is applied: a write appended after that raises it again.
        anythingUntold.store (false);
        const Applying applyingNow (*this);

        // SNAPSHOT first, so a listener hears the row change before its values.
        // Which of them the host holds already is decided here, in the store's order.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            {
                if ((i == SNAPSHOT) != (pass == 0))
                    continue;

                const auto again = std::exchange (hostAgain[(size_t) i], notAgain);
                const bool everyone = std::exchange (untold[(size_t) i], false);
                if (! everyone && again == notAgain)
                    continue;

                told[(size_t) numTold++] = { i, model.getValue (i), everyone ? std::exchange (untoldSource[(size_t) i], nullptr) : nullptr, again, ! everyone };
                changedSinceCopy[(size_t) i] = false;
            }

        recall = std::exchange (recallUntold, false);
    }

    // A recall's values are told as one bulk change, after SNAPSHOT itself.
    const bool markRecall = recall && (int) store.getNonAutomatableValue (ACCESSIBILITY_COMMAND) == accessibilityIdle;

    for (int t = 0; t < numTold; ++t)
    {
        if (markRecall && told[(size_t) t].index != SNAPSHOT && (t == 0 || told[(size_t) t - 1].index == SNAPSHOT))
            store.setCode (accessibilitySnapshotRecall);

        const auto& [index, value, source, host, hostOnly] = told[(size_t) t];
        // The writer of the value is not told it, unless it is the host and
        // owed a telling again.
        if (auto* mirror = store.getAutomatableRecord (index)->mirror; mirror != nullptr && (mirror != source || host != notAgain))
            tellHost (*mirror, index, value, host == whateverItHolds);

        if (! hostOnly)
            store.tell (index, source, value);

        // A change made from inside that call (a restore, an edit, a command)
        // was told at once, with newer values than this telling copied: the
        // rest, and the value just told (listeners after that change heard
        // the older one), are told again with the values held now.
        if (tellings != telling)
        {
            {
                const Applying applyingNow (*this);
                for (int u = t; u < numTold; ++u)
                {
                    const auto& later = told[(size_t) u];
                    if (! later.hostOnly)
                        markUntold (later.index, later.source);
                    if (u > t)
                        hostAgain[(size_t) later.index] = std::max (hostAgain[(size_t) later.index], later.host);
                }
                recallUntold = recallUntold || markRecall;
            }

            if (markRecall)
                store.setCode (accessibilityIdle);
            tellPending();
            return;
        }
    }

    if (markRecall && numTold > 0 && told[(size_t) numTold - 1].index != SNAPSHOT)
        store.setCode (accessibilityIdle);

    store.stateTree.announceSettings();

    // The undo flags as the history holds them when the last telling ends: a
    // listener's change made while they are told runs a telling of its own,
    // which tells them after this one has read them, so this one stops.
    bool canUndo = false, canRedo = false;
    {
        const Applying applyingNow (*this);
        canUndo = model.getUndoHistory().canUndo();
        canRedo = model.getUndoHistory().canRedo();
    }
    const auto last = tellings;

    for (const auto& [index, value] : { std::pair { (int) CAN_UNDO, canUndo }, std::pair { (int) CAN_REDO, canRedo } })
        if (tellings == last && store.getNonAutomatableValue (index) != var (value))
            store.VtParamsManager::setNonAutomatableValue (nullptr, index, value);
}
