#include "support/StoreOrderingFixture.h"
#include "support/ScheduleShards.h"
#include "support/ParamsRecorder.h"
#include "support/TestPrinters.h"
#include "library/params/VtDawParameter.h"
#include "library/processor/VtMessageThread.h"
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>

//==============================================================================
// Random schedules: host threads (value writes, SNAPSHOT among them, saves and
// restores) and the message thread (edits, commands, deliveries) run at once
// against the real store. Its entries, in the order it applied them, are
// replayed through a StoreModel, which must arrive at the same live values,
// rows, selected snapshot and undo history, and at every save's own state at
// the save's place in that order; what the next block hears right after each
// switch returns is checked against that order too. After every quiet spell
// (everything told) the host holds the store's values (what it wrote, restored
// or was told last) and the undo flags say what the history holds. A failure
// names its seed; KVQ_STORE_SEED=n replays that one schedule,
// KVQ_STORE_SCHEDULES=m runs m of them (from seed n, if given); CI's run is
// split into shards (support/ScheduleShards.h).
namespace
{
// Fewer under the sanitizers, which run every call many times slower; fewer
// concurrent ones, whose threads are held and preempted on purpose.
constexpr int numSchedules = storeTestsSanitized ? 300 : 2000;
constexpr int numConcurrentSchedules = storeTestsSanitized ? 100 : 500;

constexpr int numHostThreads = 3;
// Blocks of the render thread: all 19 parameters written and a switch, as a
// host that automates everything hands them over.
constexpr int numRenderBlocks = 6;

struct EntryLog : KVQqParamsManager::EntryObserver
{
    std::vector<StoreModel::Entry> entries;
    std::vector<std::uint64_t> appliers; // the thread that applied each entry
    std::atomic<size_t> applied { 0 };   // entries heard so far (read by the host threads)
    std::deque<StoreModel::Image> images;
    std::uint32_t seed = 0;
    // The first entry that the message thread applies holds it there (the right
    // to apply held) until the render thread has made all its calls, so that
    // every schedule crosses the log's bound.
    std::atomic<bool> holding { false }, held { false };
    std::atomic<bool>* renderDone = nullptr;
    std::function<void (int, bool)> lookingToTellHost;

    void tellingHost (int index, bool evenIfHeld) override
    {
        if (lookingToTellHost)
            lookingToTellHost (index, evenIfHeld);

        // Preempted between the claim and the tell more often: host calls land there.
        lookSeed = lookSeed * 1664525u + 1013904223u;
        if ((lookSeed >> 29) == 0)
            std::this_thread::sleep_for (std::chrono::microseconds ((lookSeed >> 16) & 511u));
        else if ((lookSeed >> 29) < 4)
            std::this_thread::yield();
    }
    std::uint32_t lookSeed = 0;

    void entryApplied (const StoreModel::Entry& e) override
    {
        if (juce::VtMessageThread::isCurrent() && ! held.exchange (true))
        {
            holding = true;
            while (! renderDone->load())
                std::this_thread::yield();
        }

        // Preempted at random points of the store's own steps.
        seed = seed * 1664525u + 1013904223u;
        if ((seed >> 28) == 0)
            std::this_thread::sleep_for (std::chrono::microseconds ((seed >> 16) & 255u));
        else if ((seed >> 28) < 4)
            std::this_thread::yield();

        entries.push_back (e);
        appliers.push_back (StoreWriteLog::callerTag());

        if (e.image != nullptr)
        {
            images.push_back (*e.image);
            entries.back().image = &images.back();
        }
        applied.store (entries.size());
    }
};

// A store with its host parameters, which a processor would own; they go after it.
struct OwningStore
{
    juce::OwnedArray<juce::AudioProcessorParameter> parameters;
    KVQqParamsManager store;

    explicit OwningStore (int logSegments = StoreWriteLog::defaultSegments, std::uint64_t logSegmentsTaken = 0)
        : store (nullptr, logSegments, logSegmentsTaken)
    {
        for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
            parameters.add (store.getHostParameter (i));
    }
};

// Where a schedule's log starts: from the start, or a few segments below
// the point where the low 31 or 32 bits of its numbers wrap, or past it.
std::uint64_t logStart (juce::Random& random)
{
    static constexpr std::uint64_t starts[] { 0, (1ull << 31) - 3, (1ull << 32) - 3, (1ull << 32) + (1ull << 31) - 2 };
    return starts[(size_t) random.nextInt ((int) std::size (starts))];
}

struct HostCall
{
    enum Kind
    {
        write,
        save,
        restore
    };
    Kind kind;
    int index = -1;
    float normalised = 0.0f;
    int blob = 0;
    std::uint64_t begin = 0, end = 0;
    juce::MemoryBlock saved;
    // A switch: what the next block would hear right after it returned, read
    // between two counts of the entries applied, and the tick after the read.
    std::array<float, NUM_AUTOMATABLE_PARAMS> heard {};
    size_t appliedBefore = 0, appliedAfter = 0;
    std::uint64_t heardAt = 0;
    // A write: what the next block would hear of its parameter right after it
    // returned, the entries applied by then, and the tick after the read.
    float heardOwn = 0.0f;
    size_t appliedAtBegin = 0, appliedAfterOwn = 0;
    std::uint64_t heardOwnAt = 0;
};

// What the host hears through its parameters, with when.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    struct Told
    {
        int index;
        float value;
        std::uint64_t tick;
        // The tick before the store's look that preceded it (its own tick
        // where none was heard), and whether it was told whatever the host held.
        std::uint64_t look = 0;
        bool evenIfHeld = false;
    };
    std::atomic<std::uint64_t>& ticks;
    std::vector<Told> told;
    int gestures = 0;
    std::array<std::uint64_t, NUM_AUTOMATABLE_PARAMS> lookAt {};
    std::array<bool, NUM_AUTOMATABLE_PARAMS> evenIfHeldAt {};

    explicit HostEar (std::atomic<std::uint64_t>& t) : ticks (t) {}
    // The message thread: the store is about to look, then tell the host.
    void looking (int index, bool evenIfHeld)
    {
        lookAt[(size_t) index] = ++ticks;
        evenIfHeldAt[(size_t) index] = evenIfHeld;
    }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override { ++gestures; }
};

struct ToldTo : juce::AudioProcessorParameter::Listener
{
    HostEar& ear;
    int index;
    ToldTo (HostEar& e, int i) : ear (e), index (i) {}
    void parameterValueChanged (int, float v) override
    {
        const auto tick = ++ear.ticks;
        const auto look = std::exchange (ear.lookAt[(size_t) index], 0);
        ear.told.push_back ({ index, v, tick, look != 0 ? look : tick, ear.evenIfHeldAt[(size_t) index] });
    }
    void parameterGestureChanged (int, bool) override { ++ear.gestures; }
};

std::string describe (const StoreModel::Entry& e)
{
    static const char* kinds[] { "write", "gesture", "setCell", "recallFlag", "copy", "paste", "pasteToAll",
                                 "reset", "undo", "redo", "restore", "save" };
    return std::string (kinds[e.kind]) + "(" + std::to_string (e.index) + ", " + std::to_string (e.value) + (e.fromHost ? ", host" : "") + ")";
}

// The rows as a state holds them, or as the model has them.
std::vector<float> rowsOf (const juce::MemoryBlock& state)
{
    static const juce::Identifier snapshotType ("SNAPSHOT"), valueId ("VALUE");
    const auto tree = ValueTreeBlobCheck::read (state.getData(), state.getSize());
    std::vector<float> cells;
    for (const auto& snapshot : tree)
        if (snapshot.hasType (snapshotType))
            for (const auto& param : snapshot)
                cells.push_back ((float) (double) param[valueId]);
    return cells;
}

std::vector<float> rowsOf (const SnapshotStore& rows)
{
    std::vector<float> cells;
    for (int r = 0; r < SnapshotStore::numRows; ++r)
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            cells.push_back (rows.getSnapshotValue (i, r));
    return cells;
}

std::string asText (const std::vector<float>& cells)
{
    std::string out;
    for (size_t c = 0; c < cells.size(); ++c)
        out += juce::String (cells[c], 4).toStdString() + ((c + 1) % NUM_AUTOMATABLE_PARAMS == 0 ? "\n" : " ");
    return out;
}

// Where the store and the model part, or an empty string.
std::string compareWithModel (KVQqParamsManager& store, const StoreModel& model)
{
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (! (store.getAutomatableValue (i) == model.getValue (i)))
            return "live value " + std::to_string (i) + ": " + std::to_string (store.getAutomatableValue (i)) + ", model " + std::to_string (model.getValue (i));

    if (store.getSnapshots().getCurrentRow() != model.getSnapshots().getCurrentRow())
        return "selected row " + std::to_string (store.getSnapshots().getCurrentRow()) + ", model " + std::to_string (model.getSnapshots().getCurrentRow());

    const auto saved = StoreFixture::blobOf (store.writeState());
    if (rowsOf (saved) != rowsOf (model.getSnapshots()))
        return "rows at the end:\n" + asText (rowsOf (saved)) + "model:\n" + asText (rowsOf (model.getSnapshots()));

    if (store.getUndoHistory() != model.getUndoHistory())
        return "undo history: position " + std::to_string (store.getUndoHistory().getPosition()) + " of " + std::to_string (store.getUndoHistory().getNumEntries()) + ", model " + std::to_string (model.getUndoHistory().getPosition()) + " of " + std::to_string (model.getUndoHistory().getNumEntries());

    return {};
}

// The host hears only values it does not hold (news: what anything but its own
// writes and restores set), and no gestures; the store's listeners hear a
// gesture only around a user's drag.
std::string checkWhatWasTold (KVQqParamsManager& store, const std::vector<std::pair<int, float>>& news, const HostEar& ear,
                              const ParamsRecorder& recorder, const std::array<int, NUM_AUTOMATABLE_PARAMS>& drags)
{
    if (ear.gestures != 0)
        return std::to_string (ear.gestures) + " gestures reached the host";

    for (auto& t : ear.told)
    {
        const auto* param = dynamic_cast<juce::VtDawParameter*> (store.getHostParameter (t.index));
        const bool isNews = std::any_of (news.begin(), news.end(), [&] (auto& n) {
            return n.first == t.index && param->realToNormalised (n.second) == t.value;
        });
        if (! isNews && ! t.evenIfHeld)
            return "the host was told its own value " + std::to_string (t.value) + " of parameter " + std::to_string (t.index);
    }

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (recorder.countFor (ParamsEvent::gestureBegin, i) != drags[(size_t) i] || recorder.countFor (ParamsEvent::gestureEnd, i) != drags[(size_t) i])
            return "parameter " + std::to_string (i) + ": " + std::to_string (recorder.countFor (ParamsEvent::gestureBegin, i)) + " gestures for " + std::to_string (drags[(size_t) i]) + " drags";

    return {};
}

// The value a host write stands for, as the host parameter maps it.
struct SerialScheduleReal
{
    static float of (KVQqParamsManager& store, int index, float normalised)
    {
        const auto& range = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (index)).getRange();
        const auto real = range.convertFrom0to1 (normalised);
        return (float) (KVQqParamsManager::getParameterKind (index) == KVQqParamsManager::continuousKind ? real : range.snapToLegalValue (real));
    }
};

// Whether a host holding `normalised` holds the store's value of parameter
// `index` (a value between two steps stands for the one the store snapped it to).
bool holdsStoreValue (KVQqParamsManager& store, int index, float normalised)
{
    const auto real = store.getAutomatableValue (index);
    const auto& param = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (index));
    return param.realToNormalised (real) == normalised || SerialScheduleReal::of (store, index, normalised) == real;
}

// Once everything is told: the undo flags say what the history holds.
std::string checkUndoFlags (KVQqParamsManager& store)
{
    const auto& history = store.getUndoHistory();
    const auto flag = [&] (int index) { return (bool) store.getNonAutomatableValue (index); };
    if (flag (CAN_UNDO) == history.canUndo() && flag (CAN_REDO) == history.canRedo())
        return {};
    return "the undo flags say " + std::to_string (flag (CAN_UNDO)) + " " + std::to_string (flag (CAN_REDO)) + ", the history can undo " + std::to_string (history.canUndo()) + ", redo " + std::to_string (history.canRedo());
}

// Writers preempted at random points inside their own writes (after marking,
// before publishing), as a loaded machine does: nobody may wait for them. The
// pause only varies the schedule: every check holds for a pause of any length.
struct WriterPreemption : StoreWriteLog::WriterObserver
{
    std::atomic<std::uint32_t> seed { 0 };

    void insideSegment (int) override
    {
        const auto r = seed.fetch_add (1) * 2654435761u;
        if ((r >> 28) == 0)
            std::this_thread::sleep_for (std::chrono::microseconds ((r >> 16) & 255u));
        else if ((r >> 28) < 4)
            std::this_thread::yield();
    }
};

struct Schedule
{
    explicit Schedule (std::uint32_t s) : seed (s), random ((juce::int64) s) {}

    std::uint32_t seed;
    juce::Random random;
    FakeClock clock;
    std::atomic<std::uint64_t> ticks { 0 };
    std::array<float, NUM_AUTOMATABLE_PARAMS> heldAtStart {}; // what the host holds before any call
    std::vector<std::pair<size_t, size_t>> appliedAtCallEnd;  // of the message thread's calls

    int pickIndex()
    {
        // SNAPSHOT often, and a few values, so that writes meet in one row and across rows.
        static constexpr int often[] { SNAPSHOT, SNAPSHOT, GAIN, THD, LO_BOOST, HPF_ENGAGE, MAKEUP };
        return random.nextInt (4) == 0 ? random.nextInt (NUM_AUTOMATABLE_PARAMS) : often[random.nextInt ((int) std::size (often))];
    }

    float pickNormalised (int index)
    {
        if (index == SNAPSHOT)
            return (float) random.nextInt (4) / 31.0f;
        return (float) random.nextInt (9) / 8.0f;
    }

    // Returns an empty string when the schedule ran as the model says, else what differed.
    std::string run (const std::vector<juce::MemoryBlock>& blobs)
    {
        // A log of a few segments, so that switches made while the right to
        // apply is held go past its bound, started where its numbers wrap.
        const int logSegments = 2 + random.nextInt (3);
        OwningStore owner (logSegments, logStart (random));
        auto& store = owner.store;
        store.setClock (clock);
        const auto start = clock.nowMs();
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            heldAtStart[(size_t) i] = store.getHostParameter (i)->getValue();
        EntryLog log;
        log.seed = seed;
        log.lookSeed = seed;
        std::atomic<bool> renderDone { false };
        log.renderDone = &renderDone;
        store.setEntryObserver (&log);
        WriterPreemption preemption;
        preemption.seed = seed;
        store.setWriterObserver (&preemption);

        ParamsRecorder recorder;
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            store.addAutomatableListener (&recorder, i, true);

        HostEar ear (ticks);
        std::vector<std::unique_ptr<ToldTo>> ears;
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            ears.push_back (std::make_unique<ToldTo> (ear, i));
            store.getHostParameter (i)->addListener (ears.back().get());
        }
        log.lookingToTellHost = [&ear] (int index, bool evenIfHeld) { ear.looking (index, evenIfHeld); };

        // Each host thread's calls, chosen before any runs; the last thread
        // renders: every parameter and a switch a block.
        std::array<std::vector<HostCall>, numHostThreads + 1> calls;
        std::array<std::uint64_t, numHostThreads + 1> tags {};
        for (int t = 0; t < numHostThreads; ++t)
            for (int c = random.nextInt ({ 4, 16 }); --c >= 0;)
            {
                // Mostly writes: saves and restores cost far more, in JUCE's ValueTree.
                const int pick = random.nextInt (16);
                HostCall call { pick < 14 ? HostCall::write : (pick < 15 ? HostCall::save : HostCall::restore) };
                call.index = pickIndex();
                call.normalised = pickNormalised (call.index);
                call.blob = random.nextInt ((int) blobs.size());
                calls[(size_t) t].push_back (call);
            }
        for (int b = 0; b < numRenderBlocks; ++b)
            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            {
                HostCall call { HostCall::write };
                call.index = i == SNAPSHOT ? NUM_AUTOMATABLE_PARAMS - 1 : (i == NUM_AUTOMATABLE_PARAMS - 1 ? SNAPSHOT : i); // the switch last
                call.normalised = pickNormalised (call.index);
                calls[numHostThreads].push_back (call);
            }

        std::array<int, NUM_AUTOMATABLE_PARAMS> drags {};
        StartLine startLine;
        std::vector<std::thread> hosts;

        const auto makeCalls = [&] (int t) {
            tags[(size_t) t] = StoreWriteLog::callerTag();
            for (auto& call : calls[(size_t) t])
            {
                call.appliedAtBegin = log.applied.load();
                call.begin = ++ticks;
                if (call.kind == HostCall::write)
                    store.getHostParameter (call.index)->setValue (call.normalised);
                else if (call.kind == HostCall::save)
                    call.saved = StoreFixture::blobOf (store.writeState());
                else
                    store.readState (blobs[(size_t) call.blob].getData(), blobs[(size_t) call.blob].getSize(), false);
                call.end = ++ticks;

                if (call.kind == HostCall::write)
                {
                    call.heardOwn = store.getAutomatableValue (call.index);
                    call.appliedAfterOwn = log.applied.load();
                    call.heardOwnAt = ++ticks;
                }

                if (call.kind == HostCall::write && call.index == SNAPSHOT)
                {
                    call.appliedBefore = log.applied.load();
                    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
                        call.heard[(size_t) i] = store.getAutomatableValue (i);
                    call.appliedAfter = log.applied.load();
                    call.heardAt = ++ticks;
                }
            }
        };

        for (int t = 0; t < numHostThreads; ++t)
            hosts.emplace_back ([&, t] {
                startLine.arriveAndWait (numHostThreads + 1);
                makeCalls (t);
            });

        // The render thread starts once the message thread holds the right to apply.
        hosts.emplace_back ([&] {
            while (! log.holding.load())
                std::this_thread::yield();
            makeCalls (numHostThreads);
            renderDone = true;
        });

        // The message thread meanwhile; its first call is an edit, which holds it.
        // Each of its calls may hold the right to apply: when, in ticks.
        // And the entries applied just before and after each call's end.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> messageCalls;
        appliedAtCallEnd.clear();
        const auto endCall = [&] {
            const auto before = log.applied.load();
            messageCalls.back().second = ++ticks;
            appliedAtCallEnd.push_back ({ before, log.applied.load() });
        };
        startLine.arriveAndWait (numHostThreads + 1);
        messageCalls.push_back ({ ++ticks, 0 });
        store.setAutomatableValue (nullptr, pickIndex(), (float) random.nextInt (3));
        endCall();
        for (int m = random.nextInt ({ 4, 20 }); --m >= 0; endCall())
        {
            static const char* commands[] { "undo", "redo", "copy", "paste", "pasteToAll" };
            messageCalls.push_back ({ ++ticks, 0 });

            switch (random.nextInt (9))
            {
                case 0:
                case 1:
                {
                    const int index = pickIndex();
                    ++drags[(size_t) index];
                    StoreFixture::dragIn (store, index, (float) random.nextInt (5));
                    break;
                }
                case 2: store.setAutomatableValue (nullptr, pickIndex(), (float) random.nextInt (3)); break;
                case 3: commandOn (store, commands[random.nextInt ((int) std::size (commands))]); break;
                case 4: store.resetToDefaults(); break;
                case 5: store.setNonAutomatableValue (nullptr, SNAPSHOT_ENGAGE + random.nextInt (StoreModel::numRecallFlags), random.nextBool()); break;
                case 6: store.readState (blobs[0].getData(), blobs[0].getSize(), true); break;
                case 7: clock.advance (random.nextInt (900)); break;
                default: store.deliverPendingHostWrites(); break;
            }
        }

        for (auto& h : hosts)
            h.join();

        // Every call has returned: what the next block would hear, before anything else runs.
        std::array<float, NUM_AUTOMATABLE_PARAMS> heard {};
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            heard[(size_t) i] = store.getAutomatableValue (i);

        messageCalls.push_back ({ ++ticks, 0 });
        store.deliverPendingHostWrites();
        endCall();

        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            store.getHostParameter (i)->removeListener (ears[(size_t) i].get());
            store.removeAutomatableListener (&recorder, i);
        }
        store.setEntryObserver (nullptr);
        store.setWriterObserver (nullptr);

        if (store.getLogOverflowCount() == 0)
            return "the log's bound was not reached";
        return check (store, log, calls, tags, start, ear, recorder, drags, heard, messageCalls);
    }

    using Calls = std::array<std::vector<HostCall>, numHostThreads + 1>;

    // Which call each entry stands for ({thread, call}, or -1 for the message
    // thread's), or a fault. A host write stands for the latest write of its
    // thread to that parameter since the thread's previous switch, save or
    // restore (the log keeps one write per parameter between switches, and
    // applies writes to different parameters in any order: they commute).
    // Past the log's bound a switch may stand in for earlier ones, and the
    // writes made after the first of them follow it.
    static std::string matchCalls (const EntryLog& log, const Calls& calls, const std::array<std::uint64_t, numHostThreads + 1>& tags,
                                   bool overflowed, std::vector<std::pair<int, int>>& callAt)
    {
        callAt.assign (log.entries.size(), { -1, -1 });
        const auto isPlainWrite = [] (const HostCall& c) { return c.kind == HostCall::write && c.index != SNAPSHOT; };

        for (int t = 0; t < numHostThreads + 1; ++t)
        {
            const auto& list = calls[(size_t) t];
            size_t next = 0;    // the thread's next switch, save or restore
            size_t barrier = 0; // past its latest save or restore (which nothing crosses)
            for (size_t e = 0; e < log.entries.size(); ++e)
            {
                const auto& entry = log.entries[e];
                if (entry.caller != tags[(size_t) t] || ! (entry.fromHost || entry.kind == StoreModel::Entry::save || entry.kind == StoreModel::Entry::restore))
                    continue;

                if (entry.kind == StoreModel::Entry::setValue && entry.index != SNAPSHOT)
                {
                    // The latest write to it before the thread's next switch, save or
                    // restore that has no entry yet (past the bound: any later one).
                    int found = -1;
                    for (size_t c = overflowed ? barrier : next; c < list.size() && (overflowed || c == next || isPlainWrite (list[c])); ++c)
                        if (list[c].kind == HostCall::write && list[c].index == entry.index)
                            found = (int) c;
                    if (found < 0)
                        return "thread " + std::to_string (t) + ": entry " + describe (entry) + " out of its order";
                    callAt[e] = { t, found };
                    continue;
                }

                while (next < list.size() && (isPlainWrite (list[next]) || (overflowed && list[next].kind == HostCall::write && entry.kind != StoreModel::Entry::setValue)))
                    ++next;

                // A switch that stood in for another thread's waiting one may
                // carry that thread's name (a record's value and its writer's
                // name are two words, which two writers at once may interleave).
                if (overflowed && entry.kind == StoreModel::Entry::setValue && pickNormalisedOf (entry, list, next) < 0 && anotherThreadSwitchedTo (entry, calls, t))
                    continue;

                if (overflowed && entry.kind == StoreModel::Entry::setValue)
                    while (next < list.size() && ! (list[next].kind == HostCall::write && list[next].index == SNAPSHOT && list[next].normalised == pickNormalisedOf (entry, list, next)))
                        ++next;

                if (next >= list.size())
                    return "thread " + std::to_string (t) + ": entry " + describe (entry) + " beyond its calls";

                const auto& call = list[next];
                const auto expected = call.kind == HostCall::write ? StoreModel::Entry::setValue
                                                                   : (call.kind == HostCall::save ? StoreModel::Entry::save : StoreModel::Entry::restore);
                if (entry.kind != expected)
                    return "thread " + std::to_string (t) + " call " + std::to_string (next) + ": entry " + describe (entry) + " out of its order";

                callAt[e] = { t, (int) next++ };
                if (entry.kind != StoreModel::Entry::setValue)
                    barrier = next;
            }

            // Every switch, save and restore has its entry (past the bound, switches may stand in for each other).
            for (; next < list.size(); ++next)
                if (! isPlainWrite (list[next]) && ! (overflowed && list[next].kind == HostCall::write))
                    return "thread " + std::to_string (t) + ": call " + std::to_string (next) + " left no entry";
        }

        return {};
    }

    static bool anotherThreadSwitchedTo (const StoreModel::Entry& entry, const Calls& calls, int thread)
    {
        for (int t = 0; t < numHostThreads + 1; ++t)
            if (t != thread && pickNormalisedOf (entry, calls[(size_t) t], 0) >= 0.0f)
                return true;
        return false;
    }

    // Past the bound, the switch an entry stands for is the next one of its thread with its value.
    static float pickNormalisedOf (const StoreModel::Entry& entry, const std::vector<HostCall>& list, size_t from)
    {
        for (size_t c = from; c < list.size(); ++c)
            if (list[c].kind == HostCall::write && list[c].index == SNAPSHOT && (float) juce::roundToInt (list[c].normalised * 31.0f) == entry.value)
                return list[c].normalised;
        return -1.0f;
    }

    // A switch made while no other call that may hold the right to apply ran
    // (a save, a restore, another switch, any call of the message thread) is
    // applied by its own writer before it returns. Right after a switch
    // returned, once its entry was applied and published (by its own writer,
    // or by a thread that went on to the next entry), the next block hears
    // the order's values from the switch on, up to the entries applied by the
    // time they were read; or a host write to that parameter made at the same
    // time (its word is heard at once).
    // (The first is checked call by call: past the bound, identical switches
    // of one thread stand in for each other, so which of them an entry is
    // for is not known. Its writer applied an entry of its thread's switches
    // with its value between its thread's previous switch and its return.)
    static std::string checkHeardAfterSwitches (KVQqParamsManager& store, const EntryLog& log, const Calls& calls,
                                                const std::array<std::uint64_t, numHostThreads + 1>& tags,
                                                const std::vector<std::pair<int, int>>& callAt,
                                                const std::vector<std::array<float, NUM_AUTOMATABLE_PARAMS>>& valuesAfter,
                                                const std::vector<std::pair<std::uint64_t, std::uint64_t>>& messageCalls)
    {
        const auto overlaps = [] (const HostCall& c, std::uint64_t begin, std::uint64_t end) { return begin < c.end && c.begin < end; };
        const auto isSwitch = [] (const HostCall& c) { return c.kind == HostCall::write && c.index == SNAPSHOT; };

        for (int t = 0; t < numHostThreads + 1; ++t)
        {
            size_t since = 0; // entries applied when the thread's previous switch returned
            for (size_t n = 0; n < calls[(size_t) t].size(); ++n)
            {
                const auto& sw = calls[(size_t) t][n];
                if (! isSwitch (sw))
                    continue;

                bool alone = std::none_of (messageCalls.begin(), messageCalls.end(), [&] (auto& m) { return overlaps (sw, m.first, m.second); });
                for (int u = 0; u < numHostThreads + 1; ++u)
                    for (const auto& c : calls[(size_t) u])
                        if (&c != &sw && (c.kind != HostCall::write || c.index == SNAPSHOT) && overlaps (sw, c.begin, c.end))
                            alone = false;

                bool applied = false;
                for (auto e = since; e < sw.appliedBefore && ! applied; ++e)
                    applied = log.entries[e].fromHost && log.entries[e].index == SNAPSHOT && log.entries[e].caller == tags[(size_t) t] && log.appliers[e] == tags[(size_t) t] && log.entries[e].value == (float) juce::roundToInt (sw.normalised * 31.0f);
                if (alone && ! applied)
                    return "thread " + std::to_string (t) + "'s switch, call " + std::to_string (n) + ", made while no other call could hold the right to apply, was not applied by its writer before it returned";
                since = sw.appliedBefore;
            }
        }

        for (size_t e = 0; e < log.entries.size(); ++e)
        {
            if (callAt[e].first < 0 || log.entries[e].kind != StoreModel::Entry::setValue || log.entries[e].index != SNAPSHOT)
                continue;

            const auto& sw = calls[(size_t) callAt[e].first][(size_t) callAt[e].second];
            const bool ownWriterApplied = e < sw.appliedBefore && log.appliers[e] == log.entries[e].caller;

            if (! ownWriterApplied && e + 1 >= sw.appliedBefore)
                continue; // left to another thread, which may still be publishing it

            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            {
                const auto heard = sw.heard[(size_t) i];
                bool fits = false;
                for (auto p = e; p < sw.appliedAfter && ! fits; ++p)
                    fits = valuesAfter[p][(size_t) i] == heard;

                const auto& range = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (i)).getRange();
                for (int t = 0; t < numHostThreads + 1 && ! fits; ++t)
                    for (const auto& c : calls[(size_t) t])
                        if (c.kind == HostCall::write && c.index == i && c.begin < sw.heardAt && c.end > sw.begin && (SerialScheduleReal::of (store, i, c.normalised) == heard || (float) range.convertFrom0to1 (c.normalised) == heard))
                            fits = true;

                if (! fits)
                    return "right after the switch of entry " + std::to_string (e) + " " + describe (log.entries[e]) + " returned, parameter " + std::to_string (i) + " was heard as " + std::to_string (heard) + "; the order there has " + std::to_string (valuesAfter[e][(size_t) i]);
            }
        }
        return {};
    }

    // The entry of each restore ({thread, call}), as matchCalls made them.
    static std::map<std::pair<int, int>, size_t> entriesOfCalls (const EntryLog& log, const std::vector<std::pair<int, int>>& callAt)
    {
        std::map<std::pair<int, int>, size_t> entryOf;
        for (size_t e = 0; e < log.entries.size(); ++e)
            if (callAt[e].first >= 0 && log.entries[e].kind == StoreModel::Entry::restore)
                entryOf[callAt[e]] = e;
        return entryOf;
    }

    // No later than the call's place in the order: a restore's entry, or else
    // the entries applied before the call began. (A write's entry may stand
    // for a later write of its thread, or another thread's; past the bound a
    // switch's may carry another thread's name.)
    static size_t placeOf (const Calls& calls, const std::map<std::pair<int, int>, size_t>& entryOf, int t, size_t n)
    {
        const auto found = entryOf.find ({ t, (int) n });
        return found != entryOf.end() ? found->second : calls[(size_t) t][n].appliedAtBegin;
    }

    static bool heardAsWritten (KVQqParamsManager& store, int i, float normalised, float heard)
    {
        const auto& range = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (i)).getRange();
        return SerialScheduleReal::of (store, i, normalised) == heard || (float) range.convertFrom0to1 (normalised) == heard;
    }

    // Right after any host write returned, the next block hears its value; or
    // a change the order put after it, applied by the time of the read; or
    // another thread's write to that parameter made at the same time.
    static std::string checkHeardAfterWrites (KVQqParamsManager& store, const EntryLog& log, const Calls& calls,
                                              const std::vector<std::pair<int, int>>& callAt,
                                              const std::vector<std::array<float, NUM_AUTOMATABLE_PARAMS>>& valuesAfter)
    {
        const auto entryOf = entriesOfCalls (log, callAt);
        for (int t = 0; t < numHostThreads + 1; ++t)
            for (size_t n = 0; n < calls[(size_t) t].size(); ++n)
            {
                const auto& c = calls[(size_t) t][n];
                if (c.kind != HostCall::write || heardAsWritten (store, c.index, c.normalised, c.heardOwn))
                    continue;

                const auto i = (size_t) c.index;
                bool fits = false;
                for (auto e = placeOf (calls, entryOf, t, n); e < c.appliedAfterOwn && ! fits; ++e)
                    fits = valuesAfter[e][i] == c.heardOwn || (log.entries[e].fromHost && log.entries[e].index == c.index && log.entries[e].value == c.heardOwn);

                for (int u = 0; u < numHostThreads + 1 && ! fits; ++u)
                    for (const auto& other : calls[(size_t) u])
                        if (u != t && other.kind == HostCall::write && other.index == c.index && other.begin < c.heardOwnAt && other.end > c.begin && heardAsWritten (store, c.index, other.normalised, c.heardOwn))
                            fits = true;

                if (! fits)
                    return "thread " + std::to_string (t) + "'s write " + std::to_string (n) + " of " + std::to_string (c.normalised) + " to parameter " + std::to_string (c.index) + " returned, then was heard as " + std::to_string (c.heardOwn) + ", older than the write (" + std::to_string (c.appliedAfterOwn) + " entries applied)";
            }
        return {};
    }

    // Every value told to the host: not older than any call of the host's
    // that ended before the store's look that preceded it (m0). After its
    // write or restore of that parameter, a value set since by anything else
    // (never its own back, unless told whatever the host held: then a value
    // the order held since); after its switch, a value the order held at or
    // after the switch.
    static std::string checkToldAfterHostCalls (KVQqParamsManager& store, const EntryLog& log, const Calls& calls,
                                                const std::vector<std::pair<int, int>>& callAt,
                                                const std::vector<std::array<float, NUM_AUTOMATABLE_PARAMS>>& valuesAfter,
                                                const std::vector<std::pair<size_t, std::pair<int, float>>>& newsAt, const HostEar& ear,
                                                const std::vector<std::pair<std::uint64_t, std::uint64_t>>& messageCalls)
    {
        const auto entryOf = entriesOfCalls (log, callAt);

        for (const auto& told : ear.told)
        {
            const auto m0 = told.look;

            const auto& param = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (told.index));
            long own = -1, switched = -1;
            for (int t = 0; t < numHostThreads + 1; ++t)
                for (size_t n = 0; n < calls[(size_t) t].size(); ++n)
                {
                    const auto& c = calls[(size_t) t][n];
                    if (c.end >= m0)
                        continue;
                    const auto place = (long) placeOf (calls, entryOf, t, n);
                    if (c.kind == HostCall::restore || (c.kind == HostCall::write && c.index == told.index))
                        own = std::max (own, place);
                    if (c.kind == HostCall::write && c.index == SNAPSHOT)
                        switched = std::max (switched, place);
                }

            bool newsSinceOwn = own < 0 || std::any_of (newsAt.begin(), newsAt.end(), [&] (const auto& n) {
                                    return (long) n.first >= own && n.second.first == told.index && param.realToNormalised (n.second.second) == told.value;
                                });
            for (auto e = (size_t) std::max (own, 0L); e < valuesAfter.size() && told.evenIfHeld && ! newsSinceOwn; ++e)
                newsSinceOwn = param.realToNormalised (valuesAfter[e][(size_t) told.index]) == told.value;
            bool heldSinceSwitch = switched < 0;
            for (auto e = (size_t) std::max (switched, 0L); e < valuesAfter.size() && ! heldSinceSwitch; ++e)
                heldSinceSwitch = param.realToNormalised (valuesAfter[e][(size_t) told.index]) == told.value;

            if ((! newsSinceOwn || ! heldSinceSwitch) && std::getenv ("KVQ_STORE_DEBUG") != nullptr)
            {
                for (size_t e = 0; e < log.entries.size(); ++e)
                    printf ("entry %d %s call %d/%d value %f\n", (int) e, describe (log.entries[e]).c_str(), callAt[e].first, callAt[e].second, (double) valuesAfter[e][(size_t) told.index]);
                for (const auto& m : messageCalls)
                    printf ("message call [%llu %llu]\n", (unsigned long long) m.first, (unsigned long long) m.second);
                for (int t = 0; t < numHostThreads + 1; ++t)
                    for (const auto& c : calls[(size_t) t])
                        if (c.index == told.index || c.kind != HostCall::write)
                            printf ("thread %d kind %d %d %f [%llu %llu]\n", t, (int) c.kind, c.index, (double) c.normalised, (unsigned long long) c.begin, (unsigned long long) c.end);
                for (const auto& t2 : ear.told)
                    printf ("told %d %f at %llu\n", t2.index, (double) t2.value, (unsigned long long) t2.tick);
            }
            if (! newsSinceOwn || ! heldSinceSwitch)
                return "parameter " + std::to_string (told.index) + " told " + std::to_string (told.value) + " (tick " + std::to_string (told.tick) + "), older than " + (newsSinceOwn ? "the host's switch at entry " + std::to_string (switched) : "the host's own write or restore at entry " + std::to_string (own));
        }
        return {};
    }

    std::string check (KVQqParamsManager& store, const EntryLog& log, Calls& calls, const std::array<std::uint64_t, numHostThreads + 1>& tags,
                       double start, const HostEar& ear, const ParamsRecorder& recorder, const std::array<int, NUM_AUTOMATABLE_PARAMS>& drags,
                       const std::array<float, NUM_AUTOMATABLE_PARAMS>& heard,
                       const std::vector<std::pair<std::uint64_t, std::uint64_t>>& messageCalls)
    {
        const bool overflowed = store.getLogOverflowCount() != 0;
        std::vector<std::pair<int, int>> callAt;
        if (auto fault = matchCalls (log, calls, tags, overflowed, callAt); ! fault.empty())
            return fault;

        // A call that returned before another began comes first: no entry's
        // call returned before the call of an entry ahead of it began. Host
        // writes to different parameters commute, so only the other entries
        // count against a write. Past the bound, a write may come before the
        // switch it followed.
        std::uint64_t latestBegin = 0, latestBeginOfOthers = 0;
        for (size_t e = 0; e < log.entries.size(); ++e)
        {
            if (callAt[e].first < 0)
                continue;
            const auto& entry = log.entries[e];
            const auto& call = calls[(size_t) callAt[e].first][(size_t) callAt[e].second];
            const bool plainWrite = entry.fromHost && entry.index != SNAPSHOT;
            if (! overflowed && call.end < (plainWrite ? latestBeginOfOthers : latestBegin))
                return "entry " + std::to_string (e) + " " + describe (entry) + " comes after a call that began after it returned";
            latestBegin = std::max (latestBegin, call.begin);
            if (! plainWrite)
                latestBeginOfOthers = std::max (latestBeginOfOthers, call.begin);
        }

        // Replayed through the model: every save, then the end state.
        StoreModel model;
        model.start (start);
        std::vector<std::array<float, NUM_AUTOMATABLE_PARAMS>> valuesAfter; // the live values after each entry
        std::vector<std::pair<int, float>> news;                            // values set by anything but the host's own writes and restores
        std::vector<std::pair<size_t, std::pair<int, float>>> newsAt;       // the same, with their entries, and edits that repeat a value
        std::array<int, NUM_AUTOMATABLE_PARAMS> lastWrite;
        lastWrite.fill (-1);

        for (size_t e = 0; e < log.entries.size(); ++e)
        {
            const auto& entry = log.entries[e];
            const auto changes = model.apply (entry);
            valuesAfter.emplace_back();
            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
                valuesAfter.back()[(size_t) i] = model.getValue (i);
            const bool hostsOwn = entry.fromHost || (entry.kind == StoreModel::Entry::restore && callAt[e].first >= 0);

            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            {
                if (changes.values[(size_t) i] && ! (hostsOwn && (entry.kind == StoreModel::Entry::restore || entry.index == i)))
                    news.push_back ({ i, model.getValue (i) });
                if ((changes.values[(size_t) i] && ! (hostsOwn && (entry.kind == StoreModel::Entry::restore || entry.index == i))) || (entry.kind == StoreModel::Entry::setValue && ! entry.fromHost && entry.index == i))
                    newsAt.push_back ({ e, { i, model.getValue (i) } });
            }

            if (entry.fromHost)
                lastWrite[(size_t) entry.index] = (int) e;

            if (entry.kind == StoreModel::Entry::save && callAt[e].first >= 0)
            {
                const auto& saved = calls[(size_t) callAt[e].first][(size_t) callAt[e].second].saved;
                if (rowsOf (saved) != rowsOf (model.getSnapshots()))
                    return "the save at entry " + std::to_string (e) + " is not the state there:\n" + asText (rowsOf (saved)) + "model:\n" + asText (rowsOf (model.getSnapshots()));
            }
        }

        if (auto fault = checkHeardAfterSwitches (store, log, calls, tags, callAt, valuesAfter, messageCalls); ! fault.empty())
            return fault;
        if (auto fault = checkHeardAfterWrites (store, log, calls, callAt, valuesAfter); ! fault.empty())
            return fault;
        if (auto fault = checkToldAfterHostCalls (store, log, calls, callAt, valuesAfter, newsAt, ear, messageCalls); ! fault.empty())
            return fault;

        // What the next block heard once every call had returned is the value
        // the order ends with, or a host write to that parameter made at the
        // same time as the one the order put last (the host gave them no order).
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            if (heard[(size_t) i] == model.getValue (i))
                continue;

            bool atTheSameTime = false;
            if (const auto e = lastWrite[(size_t) i]; e >= 0 && callAt[(size_t) e].first >= 0)
            {
                const auto& last = calls[(size_t) callAt[(size_t) e].first][(size_t) callAt[(size_t) e].second];
                for (int t = 0; t < numHostThreads + 1; ++t)
                    for (const auto& c : calls[(size_t) t])
                        if (t != callAt[(size_t) e].first && c.kind == HostCall::write && c.index == i && c.end > last.begin && SerialScheduleReal::of (store, i, c.normalised) == heard[(size_t) i])
                            atTheSameTime = true;
            }

            if (! atTheSameTime && std::getenv ("KVQ_STORE_DEBUG") != nullptr)
            {
                for (size_t e = 0; e < log.entries.size(); ++e)
                    if (log.entries[e].index == i || log.entries[e].index == SNAPSHOT || log.entries[e].index < 0)
                        printf ("entry %d %s call %d/%d\n", (int) e, describe (log.entries[e]).c_str(), callAt[e].first, callAt[e].second);
                for (int t = 0; t < numHostThreads + 1; ++t)
                    for (const auto& c : calls[(size_t) t])
                        if (c.index == i || c.kind != HostCall::write)
                            printf ("thread %d kind %d %d %f [%llu %llu]\n", t, (int) c.kind, c.index, (double) c.normalised, (unsigned long long) c.begin, (unsigned long long) c.end);
            }
            if (! atTheSameTime)
                return "parameter " + std::to_string (i) + " was heard as " + std::to_string (heard[(size_t) i]) + " once every call had returned; the order ends with " + std::to_string (model.getValue (i));
        }

        if (auto differs = compareWithModel (store, model); ! differs.empty())
            return differs;
        if (auto fault = checkWhatTheHostHolds (store, log, calls, callAt, valuesAfter, ear, messageCalls); ! fault.empty())
            return fault;
        if (auto fault = checkHostHoldsAfterEachCall (store, calls, callAt, valuesAfter, ear, messageCalls); ! fault.empty())
            return fault;
        if (auto fault = checkUndoFlags (store); ! fault.empty())
            return fault;

        return checkWhatWasTold (store, news, ear, recorder, drags);
    }

    // Once each call of the message thread has ended (its tellings done), while
    // host threads go on switching, writing and restoring: for every
    // parameter, the host holds the store's value, or is told a value of it
    // later, or makes a call of its own on it later, or the store changes it
    // later (checked at a later call's end). What the host holds is
    // that of an event that may have come last by then (none began after it
    // ended), among its writes, its restores (the values they applied) and
    // the values told to it, each as the host took it; one still under
    // way counts as holding it, and so does a write the order applies after
    // the call's end (the host holds it, the store has it in the word). The store's value is the order's around the
    // call's end (entries applied just before it to just after it).
    std::string checkHostHoldsAfterEachCall (KVQqParamsManager& store, const Calls& calls, const std::vector<std::pair<int, int>>& callAt,
                                             const std::vector<std::array<float, NUM_AUTOMATABLE_PARAMS>>& valuesAfter, const HostEar& ear,
                                             const std::vector<std::pair<std::uint64_t, std::uint64_t>>& messageCalls) const
    {
        struct Event
        {
            std::uint64_t begin, end;
            float normalised;
            std::string what;
            bool pending = false; // a write the order applied after the call's end, or stood in for
        };
        std::map<std::pair<int, int>, size_t> restoreEntry, lastEntry;
        for (size_t e = 0; e < callAt.size(); ++e)
            if (callAt[e].first >= 0)
            {
                lastEntry[callAt[e]] = e;
                if (calls[(size_t) callAt[e].first][(size_t) callAt[e].second].kind == HostCall::restore)
                    restoreEntry[callAt[e]] = e;
            }

        for (size_t m = 0; m < messageCalls.size() && m < appliedAtCallEnd.size(); ++m)
        {
            const auto end = messageCalls[m].second;
            const auto appliedBefore = appliedAtCallEnd[m].first, appliedAfter = appliedAtCallEnd[m].second;
            if (appliedAfter == 0)
                continue;

            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            {
                const auto& param = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (i));
                std::vector<Event> events { { 0, 0, heldAtStart[(size_t) i], "the start" } };
                bool laterCall = false;

                for (int t = 0; t < numHostThreads + 1; ++t)
                    for (size_t n = 0; n < calls[(size_t) t].size(); ++n)
                    {
                        const auto& c = calls[(size_t) t][n];
                        const bool onIt = (c.kind == HostCall::write && c.index == i) || c.kind == HostCall::restore;
                        if (! onIt)
                            continue;
                        if (c.begin > end)
                            laterCall = true;
                        else if (c.kind == HostCall::write)
                        {
                            const auto found = lastEntry.find ({ t, (int) n });
                            const bool pending = found == lastEntry.end() || found->second + 1 > appliedBefore;
                            events.push_back ({ c.begin, c.end, c.normalised, "a write of " + std::to_string (c.normalised), pending });
                        }
                        else if (auto found = restoreEntry.find ({ t, (int) n }); found != restoreEntry.end())
                            events.push_back ({ c.begin, c.end, param.realToNormalised (valuesAfter[found->second][(size_t) i]), "a restore of " + std::to_string (param.realToNormalised (valuesAfter[found->second][(size_t) i])) });
                    }

                bool toldLater = false;
                for (const auto& told : ear.told)
                    if (told.index == i)
                    {
                        if (told.tick > end)
                            toldLater = true;
                        else
                            events.push_back ({ told.tick, told.tick, told.value, "told " + std::to_string (told.value) });
                    }

                // A later change of the store's is for a later call's end to check.
                bool changedLater = false;
                for (auto e = appliedAfter; e < valuesAfter.size() && ! changedLater; ++e)
                    changedLater = ! (valuesAfter[e][(size_t) i] == valuesAfter[appliedAfter - 1][(size_t) i]);

                if (toldLater || laterCall || changedLater)
                    continue;

                const auto holdsOrdersValue = [&] (float normalised) {
                    for (auto e = appliedBefore > 0 ? appliedBefore - 1 : 0; e < appliedAfter; ++e)
                        if (param.realToNormalised (valuesAfter[e][(size_t) i]) == normalised || SerialScheduleReal::of (store, i, normalised) == valuesAfter[e][(size_t) i])
                            return true;
                    return false;
                };

                std::string lastOnes;
                for (const auto& e : events)
                    if (std::none_of (events.begin(), events.end(), [&] (const Event& f) { return f.begin > e.end; }))
                    {
                        if (e.end > end || e.pending || holdsOrdersValue (e.normalised))
                        {
                            lastOnes.clear();
                            break;
                        }
                        lastOnes += " " + e.what;
                    }

                if (! lastOnes.empty() && std::getenv ("KVQ_STORE_DEBUG") != nullptr)
                {
                    for (const auto& e : events)
                        printf ("event [%llu %llu] %s\n", (unsigned long long) e.begin, (unsigned long long) e.end, e.what.c_str());
                    for (size_t e = 0; e < valuesAfter.size(); ++e)
                        printf ("entry %d call %d/%d value %f%s\n", (int) e, callAt[e].first, callAt[e].second, (double) valuesAfter[e][(size_t) i], e + 1 == appliedBefore ? " <- before" : (e + 1 == appliedAfter ? " <- after" : ""));
                    for (const auto& mc : messageCalls)
                        printf ("message call [%llu %llu]\n", (unsigned long long) mc.first, (unsigned long long) mc.second);
                }
                if (! lastOnes.empty())
                    return "once the message thread's call " + std::to_string (m) + " had ended (tick " + std::to_string (end) + "), parameter " + std::to_string (i) + ": the host holds what came last of:" + lastOnes + "; the order holds " + std::to_string (valuesAfter[appliedAfter - 1][(size_t) i]) + ", and nothing tells the host later";
            }
        }
        return {};
    }

    // Once every call has returned and everything is told, the host holds the
    // store's values: each parameter's is that of a host-side event that may
    // have come last (none began after it ended), among the host's writes, its
    // restores (the values they applied) and the values told to it. A value
    // told counts as the host took it: a call of the host's that returned
    // before that came first, whatever the store had decided (it then tells
    // the host again).
    std::string checkWhatTheHostHolds (KVQqParamsManager& store, const EntryLog& log, const Calls& calls,
                                       const std::vector<std::pair<int, int>>& callAt,
                                       const std::vector<std::array<float, NUM_AUTOMATABLE_PARAMS>>& valuesAfter, const HostEar& ear,
                                       const std::vector<std::pair<std::uint64_t, std::uint64_t>>& messageCalls) const
    {
        struct Event
        {
            std::uint64_t begin, end;
            bool holds;
            std::string what;
        };

        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            std::vector<Event> events { { 0, 0, holdsStoreValue (store, i, heldAtStart[(size_t) i]), "the start" } };

            for (int t = 0; t < numHostThreads + 1; ++t)
                for (const auto& c : calls[(size_t) t])
                    if (c.kind == HostCall::write && c.index == i)
                        events.push_back ({ c.begin, c.end, holdsStoreValue (store, i, c.normalised), "a write of " + std::to_string (c.normalised) });

            for (size_t e = 0; e < log.entries.size(); ++e)
                if (log.entries[e].kind == StoreModel::Entry::restore && callAt[e].first >= 0)
                {
                    const auto& c = calls[(size_t) callAt[e].first][(size_t) callAt[e].second];
                    const auto restored = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (i)).realToNormalised (valuesAfter[e][(size_t) i]);
                    events.push_back ({ c.begin, c.end, holdsStoreValue (store, i, restored), "a restore of " + std::to_string (restored) });
                }

            for (const auto& told : ear.told)
                if (told.index == i)
                    events.push_back ({ told.tick, told.tick, holdsStoreValue (store, i, told.value), "told " + std::to_string (told.value) });

            std::string lastOnes;
            for (const auto& e : events)
                if (std::none_of (events.begin(), events.end(), [&] (const Event& f) { return f.begin > e.end; }))
                {
                    if (e.holds)
                    {
                        lastOnes.clear();
                        break;
                    }
                    lastOnes += " " + e.what;
                }

            if (! lastOnes.empty() && std::getenv ("KVQ_STORE_DEBUG") != nullptr)
            {
                for (const auto& e : events)
                    printf ("event [%llu %llu] %s holds %d\n", (unsigned long long) e.begin, (unsigned long long) e.end, e.what.c_str(), (int) e.holds);
                for (size_t e = 0; e < log.entries.size(); ++e)
                    printf ("entry %d %s call %d/%d value %f\n", (int) e, describe (log.entries[e]).c_str(), callAt[e].first, callAt[e].second, (double) valuesAfter[e][(size_t) i]);
                for (const auto& m : messageCalls)
                    printf ("message call [%llu %llu]\n", (unsigned long long) m.first, (unsigned long long) m.second);
            }
            if (! lastOnes.empty())
                return "parameter " + std::to_string (i) + ": the host holds what came last of:" + lastOnes + "; the store holds " + std::to_string (store.getAutomatableValue (i));
        }
        return {};
    }
};

// The same kinds of calls, made one at a time (a call returns before the next
// begins, host calls each on a thread of its own, as an offline render and a
// host's other threads make them): the model is fed the calls themselves, so
// this needs nothing of the store's own order.
struct SerialSchedule : Schedule
{
    using Schedule::Schedule;

    static float realFor (KVQqParamsManager& store, int index, float normalised) { return SerialScheduleReal::of (store, index, normalised); }

    // What a restore of this state brings, read as the state's format says.
    static StoreModel::Image imageOf (const juce::MemoryBlock& blob, KVQqParamsManager& store)
    {
        StoreModel::Image image;
        const auto tree = ValueTreeBlobCheck::read (blob.getData(), blob.getSize());

        const auto readParams = [&store] (const juce::ValueTree& node, StoreModel::Values& values, StoreModel::IndexSet& held) {
            for (const auto& param : node)
            {
                const int id = param["PARAM_ID"];
                const auto& range = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (id)).getRange();
                values[(size_t) id] = (float) juce::jlimit (range.start, range.end, (double) param["VALUE"]);
                held.set ((size_t) id);
            }
        };

        for (const auto& child : tree)
        {
            if (child.hasType ("SNAPSHOT"))
            {
                const int row = child["SNAP_NO"];
                readParams (child, image.rows[(size_t) row], image.held[(size_t) row]);
            }
            else if (child.hasType ("LIVE_PARAMS"))
            {
                readParams (child, image.live, image.liveHeld);
            }
            else
            {
                for (const auto& setting : child)
                {
                    const int flag = (int) setting["PARAM_ID"] - SNAPSHOT_ENGAGE;
                    if (juce::isPositiveAndBelow (flag, StoreModel::numRecallFlags))
                    {
                        image.recalls[(size_t) flag] = (bool) setting["VALUE"];
                        image.recallsHeld.set ((size_t) flag);
                    }
                }
            }
        }

        return image;
    }

    std::string run (const std::vector<juce::MemoryBlock>& blobs)
    {
        // A log of a few segments, started where its numbers wrap.
        const int logSegments = 2 + random.nextInt (3);
        OwningStore owner (logSegments, logStart (random));
        auto& store = owner.store;
        store.setClock (clock);
        StoreModel model;
        model.start (clock.nowMs());
        std::vector<std::pair<int, float>> news;
        // For each parameter, where in `news` a value told to the host must come
        // from (after the host's own write or restore of it), and the values the
        // store held since the host's last switch.
        std::array<size_t, NUM_AUTOMATABLE_PARAMS> newsFrom {};
        std::array<std::vector<float>, NUM_AUTOMATABLE_PARAMS> heldSinceSwitch;
        bool hostSwitched = false;
        const auto noteHeld = [&] {
            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS && hostSwitched; ++i)
                heldSinceSwitch[(size_t) i].push_back (model.getValue (i));
        };

        ParamsRecorder recorder;
        HostEar ear (ticks);
        std::vector<std::unique_ptr<ToldTo>> ears;
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            store.addAutomatableListener (&recorder, i, true);
            ears.push_back (std::make_unique<ToldTo> (ear, i));
            store.getHostParameter (i)->addListener (ears.back().get());
        }

        // Feeds the model what a call asked for; `own` is what the host holds of it already.
        const auto feed = [&] (StoreModel::Entry::Kind kind, int index, float value, int own) {
            StoreModel::Entry e;
            e.kind = kind;
            e.index = index;
            e.value = value;
            e.starting = value != 0.0f;
            e.timeMs = clock.nowMs();
            const auto changes = model.apply (e);
            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
                if (changes.values[(size_t) i] && own != i && own != NUM_AUTOMATABLE_PARAMS)
                    news.push_back ({ i, model.getValue (i) });
            noteHeld();
        };
        const auto restoreModel = [&] (const juce::MemoryBlock& blob, bool hosts) {
            const auto image = imageOf (blob, store);
            StoreModel::Entry e;
            e.kind = StoreModel::Entry::restore;
            e.image = &image;
            e.timeMs = clock.nowMs();
            const auto changes = model.apply (e);
            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS && ! hosts; ++i)
                if (changes.values[(size_t) i])
                    news.push_back ({ i, model.getValue (i) });
            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS && hosts; ++i)
                newsFrom[(size_t) i] = news.size();
            noteHeld();
        };

        std::array<int, NUM_AUTOMATABLE_PARAMS> drags {};
        std::string fault;

        // What the host holds: its writes and restores, and what it is told, in turn.
        std::array<float, NUM_AUTOMATABLE_PARAMS> hostHolds {};
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            hostHolds[(size_t) i] = store.getHostParameter (i)->getValue();
        size_t toldSoFar = 0;
        const auto quietSpell = [&] {
            for (; toldSoFar < ear.told.size(); ++toldSoFar)
            {
                // Nothing older than the host's own calls: after its write or
                // restore, news since; after its switch, a value held since.
                const auto& told = ear.told[toldSoFar];
                const auto& param = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (told.index));
                const auto sameValue = [&] (float real) { return param.realToNormalised (real) == told.value; };
                const bool newsSinceOwn = std::any_of (news.begin() + (long) newsFrom[(size_t) told.index], news.end(), [&] (auto& n) {
                    return n.first == told.index && sameValue (n.second);
                });
                const auto& held = heldSinceSwitch[(size_t) told.index];
                if (fault.empty() && (! newsSinceOwn || (hostSwitched && std::none_of (held.begin(), held.end(), sameValue))))
                    fault = "parameter " + std::to_string (told.index) + " told " + std::to_string (told.value) + ", older than the host's own " + (newsSinceOwn ? "switch" : "write or restore");
                hostHolds[(size_t) told.index] = told.value;
            }
            if (store.hasPendingHostWrites())
                return; // something is still to be told

            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS && fault.empty(); ++i)
                if (! holdsStoreValue (store, i, hostHolds[(size_t) i]))
                    fault = "parameter " + std::to_string (i) + ": the host holds " + std::to_string (hostHolds[(size_t) i]) + ", the store " + std::to_string (store.getAutomatableValue (i));
            if (fault.empty())
                fault = checkUndoFlags (store);
        };

        for (int op = random.nextInt ({ 10, 40 }); --op >= 0 && fault.empty(); quietSpell())
        {
            using E = StoreModel::Entry;
            static const char* commands[] { "undo", "redo", "copy", "paste", "pasteToAll" };
            static const E::Kind commandKinds[] { E::undo, E::redo, E::copy, E::paste, E::pasteToAll };
            const int kind = random.nextInt (16);
            const int index = pickIndex();

            if (kind < 6)
            {
                const auto normalised = pickNormalised (index);
                onAHostThread ([&] { store.getHostParameter (index)->setValue (normalised); });
                if (index == SNAPSHOT)
                {
                    hostSwitched = true;
                    for (auto& held : heldSinceSwitch)
                        held.clear();
                }
                feed (E::setValue, index, realFor (store, index, normalised), index);
                newsFrom[(size_t) index] = news.size();
                hostHolds[(size_t) index] = normalised;
            }
            else if (kind == 6)
            {
                const auto saved = saveOnAHostThread (store);
                if (rowsOf (saved) != rowsOf (model.getSnapshots()))
                    fault = "a save is not the state at its place:\n" + asText (rowsOf (saved)) + "model:\n" + asText (rowsOf (model.getSnapshots()));
            }
            else if (kind == 7 || kind == 13)
            {
                const auto& blob = blobs[(size_t) random.nextInt ((int) blobs.size())];
                if (kind == 7)
                    restoreOnAHostThread (store, blob);
                else
                    store.readState (blob.getData(), blob.getSize(), true);
                restoreModel (blob, kind == 7);

                // The host holds the state it restored, as the store applied it.
                for (int i = 0; i < NUM_AUTOMATABLE_PARAMS && kind == 7; ++i)
                    hostHolds[(size_t) i] = store.getHostParameter (i)->getValue();
            }
            else if (kind == 8)
            {
                const auto value = (float) random.nextInt (5);
                ++drags[(size_t) index];
                StoreFixture::dragIn (store, index, value);
                feed (E::gesture, index, 1.0f, -1);
                feed (E::setValue, index, value, -1);
                feed (E::gesture, index, 0.0f, -1);
            }
            else if (kind == 9)
            {
                const auto value = (float) random.nextInt (3);
                store.setAutomatableValue (nullptr, index, value);
                feed (E::setValue, index, value, -1);
            }
            else if (kind == 10)
            {
                const int c = random.nextInt ((int) std::size (commands));
                commandOn (store, commands[c]);
                feed (commandKinds[c], -1, 0.0f, -1);
            }
            else if (kind == 11)
            {
                store.resetToDefaults();
                feed (E::reset, -1, 0.0f, -1);
            }
            else if (kind == 12)
            {
                const int flag = random.nextInt (StoreModel::numRecallFlags);
                const bool on = random.nextBool();
                store.setNonAutomatableValue (nullptr, SNAPSHOT_ENGAGE + flag, on);
                feed (E::recallFlag, flag, on ? 1.0f : 0.0f, -1);
            }
            else if (kind == 14)
            {
                clock.advance (random.nextInt (900));
            }
            else
            {
                store.deliverPendingHostWrites();
            }
        }

        store.deliverPendingHostWrites();
        settle (store);
        if (fault.empty())
            quietSpell();

        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            store.getHostParameter (i)->removeListener (ears[(size_t) i].get());
            store.removeAutomatableListener (&recorder, i);
        }

        if (! fault.empty())
            return fault;
        if (auto differs = compareWithModel (store, model); ! differs.empty())
            return differs;
        return checkWhatWasTold (store, news, ear, recorder, drags);
    }

    static void settle (KVQqParamsManager& store) { StoreFixture::settleIn (store); }
};

// A few states to restore: values in several rows, another snapshot selected.
std::vector<juce::MemoryBlock> restorableStates()
{
    std::vector<juce::MemoryBlock> blobs;
    juce::Random random (7);

    for (int b = 0; b < 3; ++b)
    {
        OwningStore owner;
        auto& other = owner.store;
        for (int row = 0; row < 4; ++row)
            for (int i : { (int) GAIN, (int) THD, (int) LO_BOOST })
                other.getSnapshots().setSnapshotValue (i, (float) random.nextInt (6), row);
        StoreFixture::dragIn (other, SNAPSHOT, (float) b);
        blobs.push_back (StoreFixture::blobOf (other.writeState()));
    }

    return blobs;
}
} // namespace

template <typename Kind>
void runSchedules (const char* flavour, int defaultCount, int shard)
{
    const auto blobs = restorableStates();
    const auto seeds = kvqtest::seedsOfShard (shard, defaultCount, std::getenv ("KVQ_STORE_SEED"), std::getenv ("KVQ_STORE_SCHEDULES"));
    int failed = 0;

    for (int n = 0; n < seeds.count && failed < 3; ++n)
    {
        Kind schedule (seeds.first + (std::uint32_t) n);
        const auto fault = schedule.run (blobs);
        if (! fault.empty())
        {
            ++failed;
            ADD_FAILURE() << flavour << " schedule, seed " << schedule.seed << " (replay with KVQ_STORE_SEED=" << schedule.seed << "): " << fault;
        }
    }
}

struct StoreSchedules : ::testing::TestWithParam<int>
{
};

TEST_P (StoreSchedules, EveryRandomScheduleMatchesTheSequentialModel)
{
    runSchedules<Schedule> ("concurrent", numConcurrentSchedules, GetParam());
}

TEST_P (StoreSchedules, EveryRandomScheduleOfCallsOneAtATimeMatchesTheSequentialModel)
{
    runSchedules<SerialSchedule> ("serial", numSchedules, GetParam());
}

INSTANTIATE_TEST_SUITE_P (Shards, StoreSchedules, ::testing::Range (0, kvqtest::numScheduleShards));

// A recall's values are told after SNAPSHOT, and as the host hears SNAPSHOT it
// writes GAIN -4 on its thread. GAIN's recalled value (-5) was claimed for the
// host before that write: it is older than the host's own write, so the host
// is not told it, and holds what the store holds.
TEST_F (StoreOrdering, AHostWriteMadeWhileARecallIsToldIsNotAnsweredWithTheOlderRecalledValue)
{
    auto s = twoRows();
    const auto told = gainToldAfterRecallWith (*s, [&] { onAHostThread ([&] { s->getHostParameter (GAIN)->setValue (hostGainMinus4); }); });
    EXPECT_EQ (told, std::vector<float> {}) << "GAIN told to the host after its own write of " << hostGainMinus4;
    EXPECT_EQ (gainAndThd (*s), "-4.0 70.0");
}

// A recall of snapshot 3 (GAIN -5) is told; as the host hears SNAPSHOT, before
// GAIN is told, it makes a call of its own on its thread (and, in the last
// case, the unit's thread edits GAIN). Whatever it was, the host is never
// told the recalled -5 after that call: older than its own switch back, or
// its own value (restored, or written) back. It ends holding what the store
// holds, told where that is news.
TEST_F (StoreOrdering, TheHostIsToldNoValueOlderThanItsOwnCallNorItsOwnValueBack)
{
    struct Case
    {
        const char* what;
        std::function<void (KVQqParamsManager&, const juce::MemoryBlock& onRow2)> hostCall;
        std::vector<float> gainTold;
        const char* gainAndThd;
    };
    const Case cases[] {
        { "a switch back to snapshot 1", [] (KVQqParamsManager& st, const juce::MemoryBlock&) { onAHostThread ([&] { st.getHostParameter (SNAPSHOT)->setValue (hostRow (0)); }); }, {}, "2.0 30.0" },
        { "a restore of a state on snapshot 3", [] (KVQqParamsManager& st, const juce::MemoryBlock& onRow2) { restoreOnAHostThread (st, onRow2); }, {}, "-5.0 70.0" },
        { "a write of GAIN -5, then an edit of GAIN 1 on the unit's thread", [] (KVQqParamsManager& st, const juce::MemoryBlock&) {
             onAHostThread ([&] { st.getHostParameter (GAIN)->setValue (hostGain (-5.0f)); });
             std::thread ([&] { st.setAutomatableValue (nullptr, GAIN, 1.0f); }).join();
         },
          { hostGain (1.0f) },
          "1.0 70.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = twoRows();
        drag (SNAPSHOT, snapshot3, s.get());
        settle (s.get());
        const auto onRow2State = blobOf (s->writeState());
        drag (SNAPSHOT, 0.0f, s.get());
        settle (s.get());

        const auto told = gainToldAfterRecallWith (*s, [&] { c.hostCall (*s, onRow2State); });
        EXPECT_EQ (told, c.gainTold) << "GAIN told to the host (-5 is " << hostGain (-5.0f) << ")";
        EXPECT_EQ (gainAndThd (*s), c.gainAndThd);
    }
}

// A restore (nothing to undo after it) whose QUANTIZE KNOBS differs; a
// listener of that setting drags THD, whose telling runs inside the
// restore's and tells CAN UNDO. The restore's telling ends after it: the
// flags are what the history holds then.
TEST_F (StoreOrdering, TheUndoFlagsFollowTheHistoryAfterATellingInsideAnother)
{
    auto other = makeStore();
    other->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
    const auto quantized = blobOf (other->writeState());

    struct EditWhenTold : juce::VtParamsManager::NonAutomatableParamListener
    {
        KVQqParamsManager& store;
        bool edited = false;
        explicit EditWhenTold (KVQqParamsManager& st) : store (st) {}
        void nonAutomatableParamChanged (int, const juce::var&) override
        {
            if (! std::exchange (edited, true))
                StoreFixture::dragIn (store, THD, 40.0f);
        }
    };

    for (const bool isPresetLoad : { false, true })
    {
        SCOPED_TRACE (isPresetLoad ? "a preset loaded" : "the host's restore");
        auto s = makeStore();
        EditWhenTold editor (*s);
        s->addNonAutomatableListener (&editor, QUANTIZE_KNOBS, true);
        s->readState (quantized.getData(), quantized.getSize(), isPresetLoad);
        settle (s.get());
        s->removeNonAutomatableListener (&editor, QUANTIZE_KNOBS);
        ASSERT_TRUE (editor.edited) << "QUANTIZE KNOBS was told";

        EXPECT_EQ (s->getNonAutomatableValue (CAN_UNDO), juce::var (s->getUndoHistory().canUndo()));
        EXPECT_EQ (s->getNonAutomatableValue (CAN_REDO), juce::var (s->getUndoHistory().canRedo()));
    }
}

namespace
{
// Makes the host's calls at exact points of a telling of GAIN: while the
// message thread holds the right to claim GAIN for the host (as it applies a
// host write of THD that came meanwhile), or once GAIN was claimed and the
// right let go, before the value is looked at again and told. A call begun
// while the right is held is joined there too: it has returned before GAIN
// is told. A save on a host thread may be held with the right (as a
// preempted one) until the message thread next asks for the right.
struct HostCallsInATelling : KVQqParamsManager::EntryObserver
{
    std::function<void()> whileClaimHeld, beforeTell;
    std::thread host;
    std::atomic<bool> holdSave { false }, saveHeld { false }, releaseSave { false };

    void entryApplied (const StoreModel::Entry& e) override
    {
        if (e.kind == StoreModel::Entry::save && holdSave && ! juce::VtMessageThread::isCurrent())
        {
            saveHeld = true;
            while (! releaseSave)
                std::this_thread::yield();
        }
        else if (whileClaimHeld && juce::VtMessageThread::isCurrent() && e.fromHost && e.index == THD)
        {
            host = std::thread (std::exchange (whileClaimHeld, nullptr));
        }
    }

    void tellingHost (int index, bool) override
    {
        if (index != GAIN)
            return;
        if (beforeTell)
            host = std::thread (std::exchange (beforeTell, nullptr));
        if (host.joinable())
            host.join();
    }

    void waitingForTheRight() override
    {
        if (saveHeld && juce::VtMessageThread::isCurrent())
            releaseSave = true;
    }
};

inline constexpr float hostThd40 = 0.4f;
} // namespace

// GAIN +4 and LO BOOST 3 are edited on the unit's thread; the message thread
// then tells them, LO BOOST first, and the host, as it hears LO BOOST, writes
// THD 40. The host makes a call of its own that returns before GAIN's +4 is
// told: begun while the message thread holds the right for GAIN's claim
// (applying THD), or between that claim and the tell. The host is never told
// +4 after its call (its switch recalled -5 dB, it restored +5, it wrote -3):
// it hears the newer value or nothing, and ends holding the store's value.
TEST_F (StoreOrdering, AValueIsNeverToldAfterAHostCallThatReturnedWithANewerOne)
{
    using Call = std::function<void (KVQqParamsManager&, HostCallsInATelling&, const juce::MemoryBlock& gain5)>;
    const auto switchTo3 = [] (KVQqParamsManager& st) { st.getHostParameter (SNAPSHOT)->setValue (hostSnapshot3); };
    struct Case
    {
        const char* what;
        bool whileClaimHeld;
        Call hostCall;
        std::vector<float> gainTold;
        const char* gainAndThd;
    };
    const Case cases[] {
        { "a switch to snapshot 3 (GAIN -5) that finds the right held for GAIN's claim; its holder applies it as it lets go", true, [&] (KVQqParamsManager& st, HostCallsInATelling&, const juce::MemoryBlock&) { switchTo3 (st); }, { hostGain (-5.0f) }, "-5.0 70.0" },
        { "a restore of GAIN +5 that waits for the right held for GAIN's claim, and returns before the tell", true, [] (KVQqParamsManager& st, HostCallsInATelling&, const juce::MemoryBlock& gain5) { st.readState (gain5.getData(), gain5.getSize(), false); }, {}, "5.0 50.0" },
        { "a write of GAIN -3 between GAIN's claim and its tell", false, [] (KVQqParamsManager& st, HostCallsInATelling&, const juce::MemoryBlock&) { st.getHostParameter (GAIN)->setValue (hostGain (-3.0f)); }, {}, "-3.0 40.0" },
        { "a switch to snapshot 3 between GAIN's claim and its tell, left to a save that holds the right", false, [&] (KVQqParamsManager& st, HostCallsInATelling& calls, const juce::MemoryBlock&) {
             calls.holdSave = true;
             std::thread save ([&] { st.writeState(); });
             while (! calls.saveHeld)
                 std::this_thread::yield();
             onAHostThread ([&] { switchTo3 (st); });
             save.detach(); // let go once the message thread asks for the right
         },
          { hostGain (-5.0f) },
          "-5.0 70.0" },
    };

    const auto gain5 = thirdState();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = twoRows();
        HostCallsInATelling calls;
        (c.whileClaimHeld ? calls.whileClaimHeld : calls.beforeTell) = [&] { c.hostCall (*s, calls, gain5); };
        s->setEntryObserver (&calls);

        HostHears gain;
        HostCallback atLoBoost;
        atLoBoost.once = [&] { onAHostThread ([&] { s->getHostParameter (THD)->setValue (hostThd40); }); };
        s->getHostParameter (GAIN)->addListener (&gain);
        s->getHostParameter (LO_BOOST)->addListener (&atLoBoost);

        std::thread ([&] {
            s->setAutomatableValue (nullptr, LO_BOOST, 3.0f);
            s->setAutomatableValue (nullptr, GAIN, 4.0f);
        }).join();
        s->deliverPendingHostWrites();
        while (! calls.releaseSave && calls.holdSave)
            std::this_thread::yield();
        settle (s.get());
        s->deliverPendingHostWrites();

        s->setEntryObserver (nullptr);
        s->getHostParameter (GAIN)->removeListener (&gain);
        s->getHostParameter (LO_BOOST)->removeListener (&atLoBoost);

        EXPECT_FALSE (calls.whileClaimHeld || calls.beforeTell) << "the host call was made";
        EXPECT_EQ (gain.values, c.gainTold) << "GAIN told to the host after its call (+4 is " << hostGain (4.0f) << ")";
        EXPECT_EQ (gainAndThd (*s), c.gainAndThd);
        EXPECT_EQ (s->getHostParameter (GAIN)->getValue(), hostGain (s->getAutomatableValue (GAIN))) << "the word holds the store's GAIN";
    }
}

// The host is told GAIN +4 and takes it only after a call of its own made
// meanwhile has returned (a restore of +5, a write of -3), as a host whose
// thread is preempted in its listener does. Whichever it holds then, the
// store tells it the store's value afterwards: the host ends on it.
TEST_F (StoreOrdering, AHostCallMadeWhileAValueIsToldLeavesTheHostOnTheStoresValue)
{
    struct Case
    {
        const char* what;
        std::function<void (KVQqParamsManager&, const juce::MemoryBlock& gain5)> hostCall;
        std::vector<float> gainTold;
        const char* gainAndThd;
    };
    const Case cases[] {
        { "a restore of GAIN +5", [] (KVQqParamsManager& st, const juce::MemoryBlock& gain5) { restoreOnAHostThread (st, gain5); }, { hostGain (4.0f), hostGain (5.0f) }, "5.0 50.0" },
        { "a write of GAIN -3", [] (KVQqParamsManager& st, const juce::MemoryBlock&) { onAHostThread ([&] { st.getHostParameter (GAIN)->setValue (hostGain (-3.0f)); }); }, { hostGain (4.0f), hostGain (-3.0f) }, "-3.0 30.0" },
    };

    const auto gain5 = thirdState();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = twoRows();
        HostHears gain;
        HostCallback beforeTheHostTakesIt; // added last: JUCE calls it first
        beforeTheHostTakesIt.once = [&] { c.hostCall (*s, gain5); };
        s->getHostParameter (GAIN)->addListener (&gain);
        s->getHostParameter (GAIN)->addListener (&beforeTheHostTakesIt);

        std::thread ([&] { s->setAutomatableValue (nullptr, GAIN, 4.0f); }).join();
        s->deliverPendingHostWrites();
        settle (s.get());
        s->deliverPendingHostWrites();

        s->getHostParameter (GAIN)->removeListener (&gain);
        s->getHostParameter (GAIN)->removeListener (&beforeTheHostTakesIt);

        EXPECT_FALSE ((bool) beforeTheHostTakesIt.once) << "the host call was made";
        EXPECT_EQ (gain.values, c.gainTold) << "GAIN told to the host (+4 is " << hostGain (4.0f) << ")";
        EXPECT_EQ (gainAndThd (*s), c.gainAndThd);
        ASSERT_FALSE (gain.values.empty());
        EXPECT_TRUE (holdsStoreValue (*s, GAIN, gain.values.back())) << "the host ends on " << gain.values.back() << ", the store holds " << s->getAutomatableValue (GAIN);
    }
}
