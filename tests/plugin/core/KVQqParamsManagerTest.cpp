#include "support/StoreOrderingFixture.h"
#include "support/ProcessorFixture.h"
#include "library/params/VtDawParameter.h"
#include <atomic>
#include <deque>
#include <cstdlib>

// Sequences in which host threads, saves, restores and the message thread meet:
// each must leave the rows, the selected snapshot, the undo history, every save
// and what the host hears as the order of the calls says.

namespace
{
float hostRow (int row) { return (float) row / 31.0f; }
float hostGain (float db) { return (db + 8.0f) / 16.0f; }

// As JUCE's VST3 wrapper hands a host value over: skipped when the parameter reports it already.
void wrapperWrite (juce::AudioProcessorParameter& p, float normalised)
{
    if (p.getValue() != normalised)
        p.setValue (normalised);
}

std::string gainThdMakeup (const KVQqParamsManager& s)
{
    return (juce::String (s.getAutomatableValue (GAIN), 1) + " " + juce::String (s.getAutomatableValue (THD), 1) + " " + juce::String (s.getAutomatableValue (MAKEUP), 1))
        .toStdString();
}

bool commandOn (KVQqParamsManager& s, const char* id)
{
    juce::VtCommand c { juce::Identifier (id) };
    return s.handleCommand (&c);
}

// Starts a number of threads at once, so that their calls meet.
struct StartLine
{
    std::atomic<int> waiting { 0 };
    void arriveAndWait (int count)
    {
        ++waiting;
        while (waiting.load() < count)
            std::this_thread::yield();
    }
};
} // namespace

//==============================================================================
// Random schedules: host threads (value writes, SNAPSHOT among them, saves and
// restores) and the message thread (edits, commands, deliveries) run at once
// against the real store. Its entries, in the order it applied them, are
// replayed through a StoreModel, which must arrive at the same live values,
// rows, selected snapshot and undo history, and at every save's own state at
// the save's place in that order. A failure names its seed; KVQ_STORE_SEED=n
// replays that one schedule, KVQ_STORE_SCHEDULES=n runs n of them.
namespace
{
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Fewer under the sanitizers, which run every call many times slower.
constexpr int numSchedules = sanitized ? 300 : 2000;
constexpr int numRestoreRounds = sanitized ? 300 : 1000;

constexpr int numHostThreads = 3;

struct EntryLog : KVQqParamsManager::EntryObserver
{
    std::vector<StoreModel::Entry> entries;
    std::deque<StoreModel::Image> images;

    void entryApplied (const StoreModel::Entry& e) override
    {
        entries.push_back (e);

        if (e.image != nullptr)
        {
            images.push_back (*e.image);
            entries.back().image = &images.back();
        }
    }
};

// A store with its host parameters, which a processor would own; they go after it.
struct OwningStore
{
    juce::OwnedArray<juce::AudioProcessorParameter> parameters;
    KVQqParamsManager store { nullptr };

    OwningStore()
    {
        for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
            parameters.add (store.getHostParameter (i));
    }
};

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
};

// What the host hears through its parameters, with when.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    struct Told
    {
        int index;
        float value;
        std::uint64_t tick;
    };
    std::atomic<std::uint64_t>& ticks;
    std::vector<Told> told;
    int gestures = 0;

    explicit HostEar (std::atomic<std::uint64_t>& t) : ticks (t) {}
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override { ++gestures; }
};

struct ToldTo : juce::AudioProcessorParameter::Listener
{
    HostEar& ear;
    int index;
    ToldTo (HostEar& e, int i) : ear (e), index (i) {}
    void parameterValueChanged (int, float v) override { ear.told.push_back ({ index, v, ++ear.ticks }); }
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
        if (! isNews)
            return "the host was told its own value " + std::to_string (t.value) + " of parameter " + std::to_string (t.index);
    }

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (recorder.countFor (ParamsEvent::gestureBegin, i) != drags[(size_t) i] || recorder.countFor (ParamsEvent::gestureEnd, i) != drags[(size_t) i])
            return "parameter " + std::to_string (i) + ": " + std::to_string (recorder.countFor (ParamsEvent::gestureBegin, i)) + " gestures for " + std::to_string (drags[(size_t) i]) + " drags";

    return {};
}

struct Schedule
{
    explicit Schedule (std::uint32_t s) : seed (s), random ((juce::int64) s) {}

    std::uint32_t seed;
    juce::Random random;
    FakeClock clock;
    std::atomic<std::uint64_t> ticks { 0 };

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
        OwningStore owner;
        auto& store = owner.store;
        store.setClock (clock);
        const auto start = clock.nowMs();
        EntryLog log;
        store.setEntryObserver (&log);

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

        // Each host thread's calls, chosen before any runs.
        std::array<std::vector<HostCall>, numHostThreads> calls;
        std::array<std::uint64_t, numHostThreads> tags {};
        for (auto& list : calls)
            for (int c = random.nextInt ({ 4, 16 }); --c >= 0;)
            {
                // Mostly writes: saves and restores cost far more, in JUCE's ValueTree.
                const int pick = random.nextInt (16);
                HostCall call { pick < 14 ? HostCall::write : (pick < 15 ? HostCall::save : HostCall::restore) };
                call.index = pickIndex();
                call.normalised = pickNormalised (call.index);
                call.blob = random.nextInt ((int) blobs.size());
                list.push_back (call);
            }

        std::array<int, NUM_AUTOMATABLE_PARAMS> drags {};
        StartLine startLine;
        std::vector<std::thread> hosts;

        for (int t = 0; t < numHostThreads; ++t)
            hosts.emplace_back ([&, t] {
                tags[(size_t) t] = StoreWriteLog::callerTag();
                startLine.arriveAndWait (numHostThreads + 1);

                for (auto& call : calls[(size_t) t])
                {
                    call.begin = ++ticks;
                    if (call.kind == HostCall::write)
                        store.getHostParameter (call.index)->setValue (call.normalised);
                    else if (call.kind == HostCall::save)
                        call.saved = StoreFixture::blobOf (store.writeState());
                    else
                        store.readState (blobs[(size_t) call.blob].getData(), blobs[(size_t) call.blob].getSize(), false);
                    call.end = ++ticks;
                }
            });

        // The message thread meanwhile.
        startLine.arriveAndWait (numHostThreads + 1);
        for (int m = random.nextInt ({ 4, 20 }); --m >= 0;)
        {
            static const char* commands[] { "undo", "redo", "copy", "paste", "pasteToAll" };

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
        store.deliverPendingHostWrites();

        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            store.getHostParameter (i)->removeListener (ears[(size_t) i].get());
            store.removeAutomatableListener (&recorder, i);
        }
        store.setEntryObserver (nullptr);

        return check (store, log, calls, tags, start, ear, recorder, drags);
    }

    std::string check (KVQqParamsManager& store, const EntryLog& log, std::array<std::vector<HostCall>, numHostThreads>& calls,
                       const std::array<std::uint64_t, numHostThreads>& tags, double start, const HostEar& ear,
                       const ParamsRecorder& recorder, const std::array<int, NUM_AUTOMATABLE_PARAMS>& drags)
    {
        if (store.getLogOverflowCount() != 0)
            return ""; // the bound was reached: the order among overflowed writes is the index order

        // Each host thread's calls appear in its own order, one entry each.
        std::vector<std::pair<int, int>> callAt (log.entries.size(), { -1, -1 });
        for (int t = 0; t < numHostThreads; ++t)
        {
            size_t next = 0;
            for (size_t e = 0; e < log.entries.size(); ++e)
            {
                const auto& entry = log.entries[e];
                if (entry.caller != tags[(size_t) t] || ! (entry.fromHost || entry.kind == StoreModel::Entry::save || entry.kind == StoreModel::Entry::restore))
                    continue;

                if (next >= calls[(size_t) t].size())
                    return "thread " + std::to_string (t) + ": entry " + describe (entry) + " beyond its calls";

                const auto& call = calls[(size_t) t][next];
                const auto expected = call.kind == HostCall::write ? StoreModel::Entry::setValue
                                                                   : (call.kind == HostCall::save ? StoreModel::Entry::save : StoreModel::Entry::restore);
                if (entry.kind != expected || (call.kind == HostCall::write && entry.index != call.index))
                    return "thread " + std::to_string (t) + " call " + std::to_string (next) + ": entry " + describe (entry) + " out of its order";

                callAt[e] = { t, (int) next++ };
            }

            if (next != calls[(size_t) t].size())
                return "thread " + std::to_string (t) + ": " + std::to_string (calls[(size_t) t].size() - next) + " calls left no entry";
        }

        // A call that returned before another began comes first: no entry's
        // call returned before the call of an entry ahead of it began.
        std::uint64_t latestBegin = 0;
        for (size_t e = 0; e < log.entries.size(); ++e)
        {
            if (callAt[e].first < 0)
                continue;
            const auto& call = calls[(size_t) callAt[e].first][(size_t) callAt[e].second];
            if (call.end < latestBegin)
                return "entry " + std::to_string (e) + " " + describe (log.entries[e]) + " comes after a call that began after it returned";
            latestBegin = std::max (latestBegin, call.begin);
        }

        // Replayed through the model: every save, then the end state.
        StoreModel model;
        model.start (start);
        std::vector<std::pair<int, float>> news; // values set by anything but the host's own writes and restores

        for (size_t e = 0; e < log.entries.size(); ++e)
        {
            const auto& entry = log.entries[e];
            const auto changes = model.apply (entry);
            const bool hostsOwn = entry.fromHost || (entry.kind == StoreModel::Entry::restore && callAt[e].first >= 0);

            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
                if (changes.values[(size_t) i] && ! (hostsOwn && (entry.kind == StoreModel::Entry::restore || entry.index == i)))
                    news.push_back ({ i, model.getValue (i) });

            if (entry.kind == StoreModel::Entry::save && callAt[e].first >= 0)
            {
                const auto& saved = calls[(size_t) callAt[e].first][(size_t) callAt[e].second].saved;
                if (rowsOf (saved) != rowsOf (model.getSnapshots()))
                    return "the save at entry " + std::to_string (e) + " is not the state there:\n" + asText (rowsOf (saved)) + "model:\n" + asText (rowsOf (model.getSnapshots()));
            }
        }

        if (auto differs = compareWithModel (store, model); ! differs.empty())
            return differs;

        return checkWhatWasTold (store, news, ear, recorder, drags);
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

    // The value a host write stands for, as the host parameter maps it.
    static float realFor (KVQqParamsManager& store, int index, float normalised)
    {
        const auto& range = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (index)).getRange();
        const auto real = range.convertFrom0to1 (normalised);
        return (float) (KVQqParamsManager::getParameterKind (index) == KVQqParamsManager::continuousKind ? real : range.snapToLegalValue (real));
    }

    // What a restore of this state brings, read as the state's format says.
    static StoreModel::Image imageOf (const juce::MemoryBlock& blob, KVQqParamsManager& store)
    {
        StoreModel::Image image;
        const auto tree = ValueTreeBlobCheck::read (blob.getData(), blob.getSize());

        for (const auto& child : tree)
        {
            if (child.hasType ("SNAPSHOT"))
            {
                const int row = child["SNAP_NO"];
                for (const auto& param : child)
                {
                    const int id = param["PARAM_ID"];
                    const auto& range = dynamic_cast<juce::VtDawParameter&> (*store.getHostParameter (id)).getRange();
                    image.rows[(size_t) row][(size_t) id] = (float) juce::jlimit (range.start, range.end, (double) param["VALUE"]);
                    image.held[(size_t) row].set ((size_t) id);
                }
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
        OwningStore owner;
        auto& store = owner.store;
        store.setClock (clock);
        StoreModel model;
        model.start (clock.nowMs());
        std::vector<std::pair<int, float>> news;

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
        };

        std::array<int, NUM_AUTOMATABLE_PARAMS> drags {};
        std::string fault;

        for (int op = random.nextInt ({ 10, 40 }); --op >= 0 && fault.empty();)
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
                feed (E::setValue, index, realFor (store, index, normalised), index);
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
void runSchedules (const char* flavour)
{
    const auto blobs = restorableStates();
    const auto* only = std::getenv ("KVQ_STORE_SEED");
    const std::uint32_t first = only != nullptr ? (std::uint32_t) std::strtoul (only, nullptr, 10) : 1u;
    const auto* many = std::getenv ("KVQ_STORE_SCHEDULES");
    const int count = only != nullptr ? 1 : (many != nullptr ? std::atoi (many) : numSchedules);
    int failed = 0;

    for (int n = 0; n < count && failed < 3; ++n)
    {
        Kind schedule (first + (std::uint32_t) n);
        const auto fault = schedule.run (blobs);
        if (! fault.empty())
        {
            ++failed;
            ADD_FAILURE() << flavour << " schedule, seed " << schedule.seed << " (replay with KVQ_STORE_SEED=" << schedule.seed << "): " << fault;
        }
    }
}

TEST (StoreSchedules, EveryRandomScheduleMatchesTheSequentialModel)
{
    runSchedules<Schedule> ("concurrent");
}

TEST (StoreSchedules, EveryRandomScheduleOfCallsOneAtATimeMatchesTheSequentialModel)
{
    runSchedules<SerialSchedule> ("serial");
}

TEST_F (StoreOrdering, AHostWriteBetweenTwoOfItsSwitchesStaysInTheSnapshotItWasMadeIn)
{
    struct Case
    {
        const char* what;
        int secondRow;
        const char* live;
    };
    const Case cases[] { { "then on to snapshot 4", 3, "6.0 0.0" }, { "then back to snapshot 1", 0, "2.0 30.0" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = twoRows();
        s->getSnapshots().setSnapshotValue (GAIN, 6.0f, 3);

        // One offline render: no message-thread turn between the three writes and the save.
        juce::MemoryBlock saved;
        onAHostThread ([&] {
            s->getHostParameter (SNAPSHOT)->setValue (hostRow (2));
            s->getHostParameter (GAIN)->setValue (hostGain (-4.0f));
            s->getHostParameter (SNAPSHOT)->setValue (hostRow (c.secondRow));
            saved = blobOf (s->writeState());
        });

        EXPECT_EQ (gainAndThd (saved, 2), "-4.0 70.0") << "snapshot 3, saved in the render";
        EXPECT_EQ (gainAndThd (saved, 0), "2.0 30.0") << "snapshot 1, saved in the render";
        EXPECT_EQ (gainAndThd (*s), c.live) << "live in the render";

        s->deliverPendingHostWrites();
        settle (s.get());
        const auto settled = blobOf (s->writeState());
        EXPECT_EQ (gainAndThd (settled, 2), "-4.0 70.0") << "snapshot 3, saved after the message thread ran";
        EXPECT_EQ (gainAndThd (settled, 0), "2.0 30.0") << "snapshot 1, saved after the message thread ran";
        EXPECT_EQ (gainAndThd (*s), c.live);
    }
}

TEST_F (StoreOrdering, OnceAHostSwitchIsTakenTheParametersReportTheRecalledValuesSoTheNextWriteCounts)
{
    auto s = twoRows();
    auto& gain = *s->getHostParameter (GAIN);
    float reported = -1.0f;

    // The host switches to snapshot 3, then writes GAIN as snapshot 1 had it.
    onAHostThread ([&] {
        wrapperWrite (*s->getHostParameter (SNAPSHOT), hostRow (2));
        reported = gain.getValue();
        wrapperWrite (gain, hostGain (2.0f));
    });

    EXPECT_FLOAT_EQ (reported, hostGain (-5.0f)) << "GAIN as snapshot 3 holds it, right after the switch";
    s->deliverPendingHostWrites();
    settle (s.get());
    EXPECT_EQ (gainAndThd (*s), "2.0 70.0") << "the host's write after the switch";
    EXPECT_FLOAT_EQ (gain.getValue(), hostGain (2.0f));
    const auto saved = blobOf (s->writeState());
    EXPECT_EQ (gainAndThd (saved, 2), "2.0 70.0");
    EXPECT_EQ (gainAndThd (saved, 0), "2.0 30.0");
}

TEST_F (StoreOrdering, UndoAfterAHostSwitchAndWriteInOneRenderLeavesTheSnapshotLeftIntact)
{
    auto s = twoRows();
    advance (1000);
    onAHostThread ([&] {
        s->getHostParameter (SNAPSHOT)->setValue (hostRow (2));
        s->getHostParameter (GAIN)->setValue (hostGain (-4.0f));
    });
    s->deliverPendingHostWrites();
    settle (s.get());

    commandOn (*s, "undo");
    settle (s.get());
    EXPECT_EQ (s->getSnapshots().getCurrentRow(), 0);
    EXPECT_EQ (gainAndThd (*s), "2.0 30.0") << "snapshot 1 as it was";
    auto saved = blobOf (s->writeState());
    EXPECT_EQ (gainAndThd (saved, 0), "2.0 30.0");
    EXPECT_EQ (gainAndThd (saved, 2), "-4.0 70.0") << "the host's write stays in snapshot 3";

    commandOn (*s, "redo");
    settle (s.get());
    EXPECT_EQ (s->getSnapshots().getCurrentRow(), 2);
    EXPECT_EQ (gainAndThd (*s), "-4.0 70.0");
    saved = blobOf (s->writeState());
    EXPECT_EQ (gainAndThd (saved, 0), "2.0 30.0") << "snapshot 1 after the redo";
}

TEST_F (StoreOrdering, UndoOfARestoreThatLandedWhileABulkChangeWasToldGivesTheStateTheChangeLeft)
{
    const auto restored = thirdState(); // 5 50 -5 on snapshot 1

    struct Case
    {
        const char* what;
        std::function<void (StoreOrdering&, KVQqParamsManager&)> before, operation;
        const char* left; // GAIN THD MAKEUP as the operation left them
    };
    auto edited = [] (StoreOrdering& t, KVQqParamsManager& s) {
        for (auto [index, value] : { std::pair<int, float> { GAIN, 1.0f }, { THD, 10.0f }, { MAKEUP, 2.0f } })
        {
            t.advance (1000);
            dragIn (s, index, value);
        }
        t.advance (1000);
    };
    const Case cases[] {
        { "recall", [] (StoreOrdering& t, KVQqParamsManager&) { t.advance (1000); },
          [] (StoreOrdering&, KVQqParamsManager& s) {
              dragIn (s, SNAPSHOT, snapshot3);
              s.runPendingRecall();
          },
          "-5.0 70.0 0.0" },
        { "paste",
          [edited] (StoreOrdering& t, KVQqParamsManager& s) {
              edited (t, s);
              commandOn (s, "copy");
              s.resetToDefaults();
              t.advance (1000);
          },
          [] (StoreOrdering&, KVQqParamsManager& s) { commandOn (s, "paste"); }, "1.0 10.0 2.0" },
        { "reset", edited, [] (StoreOrdering&, KVQqParamsManager& s) { s.resetToDefaults(); }, "0.0 0.0 0.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = twoRows();
        c.before (*this, *s);

        RestoreWhenTold inside;
        inside.restore = [&] { restoreOnAHostThread (*s, restored); };
        s->addAutomatableListener (&inside, THD, true);
        c.operation (*this, *s);
        s->removeAutomatableListener (&inside, THD);
        ASSERT_FALSE ((bool) inside.restore) << "the restore landed while THD was told";
        s->runPendingRestoreAnnouncement();
        settle (s.get());
        EXPECT_EQ (gainThdMakeup (*s), "5.0 50.0 -5.0") << "the restore came last";

        commandOn (*s, "undo");
        settle (s.get());
        EXPECT_EQ (gainThdMakeup (*s), c.left) << "one undo";
    }
}

TEST_F (StoreOrdering, AHostSwitchThatLandsWhileARestoreRunsIsTaken)
{
    // The calls race; what must hold after each round holds whichever came first.
    auto s = makeStore();
    const auto state = blobOf (s->writeState()); // snapshot 1 selected

    for (int round = 0; round < numRestoreRounds; ++round)
    {
        const int row = 1 + round % 5;
        StartLine start;
        std::thread restoring ([&] {
            start.arriveAndWait (2);
            s->readState (state.getData(), state.getSize(), false);
        });
        std::thread switching ([&] {
            start.arriveAndWait (2);
            // Lands somewhere else in the restore each round.
            for (volatile int spin = 0; spin < (round % 64) * 200; spin = spin + 1)
            {
            }
            s->getHostParameter (SNAPSHOT)->setValue (hostRow (row));
        });
        restoring.join();
        switching.join();

        const int named = SnapshotStore::rowForSnapshotValue (s->getAutomatableValue (SNAPSHOT), -1);
        ASSERT_EQ (s->getSnapshots().getCurrentRow(), named) << "round " << round << ": SNAPSHOT names another snapshot than the one edited";

        // An edit now lands in the snapshot SNAPSHOT names, and a state saved now names that one.
        s->setAutomatableValue (nullptr, GAIN, (float) (round % 7));
        const auto saved = blobOf (s->writeState());
        const auto tree = ValueTreeBlobCheck::read (saved.getData(), saved.getSize());
        ASSERT_EQ ((int) tree.getChild (0).getChild (SNAPSHOT)["VALUE"], named) << "round " << round;
        ASSERT_EQ (gainAndThd (saved, named), gainAndThd (*s)) << "round " << round;
    }
}

// Found by the random schedules: what the host holds is decided in the store's
// order, so a host write that lands while earlier values are being told is not
// answered with the value its own restore had left.
TEST_F (StoreOrdering, AHostWriteDuringTheTellingOfItsRestoreIsNotAnsweredWithTheRestoredValue)
{
    auto s = twoRows();
    drag (SNAPSHOT, snapshot3, s.get());
    const auto onSnapshot3 = blobOf (s->writeState());
    drag (SNAPSHOT, 0.0f, s.get());

    // The restore changes SNAPSHOT and GAIN; SNAPSHOT is told first, and as
    // it is the host writes GAIN +4 on its thread.
    struct WriteWhenSnapshotIsTold : juce::VtParamsManager::AutomatableParamListener
    {
        KVQqParamsManager& store;
        explicit WriteWhenSnapshotIsTold (KVQqParamsManager& st) : store (st) {}
        bool done = false;
        void automatableParamChanged (int index, float) override
        {
            if (index == SNAPSHOT && ! std::exchange (done, true))
                onAHostThread ([this] { store.getHostParameter (GAIN)->setValue (hostGain (4.0f)); });
        }
    } writer (*s);

    HostHears host;
    s->getHostParameter (GAIN)->addListener (&host);
    s->addAutomatableListener (&writer, SNAPSHOT, true);
    restoreOnAHostThread (*s, onSnapshot3);
    s->runPendingRestoreAnnouncement();
    s->deliverPendingHostWrites();
    s->removeAutomatableListener (&writer, SNAPSHOT);
    s->getHostParameter (GAIN)->removeListener (&host);

    ASSERT_TRUE (writer.done);
    EXPECT_EQ (host.values, std::vector<float> {}) << "the host holds the restored GAIN, then its own write";
    EXPECT_EQ (gainAndThd (*s), "4.0 70.0");
}

TEST_F (StoreOrdering, AHostWriteMadeAfterASwitchNeverLandsInTheSnapshotLeft)
{
    auto s = makeStore();
    std::atomic<bool> done { false };

    // One host thread: GAIN 0, a switch to the other snapshot, GAIN +-4, over and over,
    // while the message thread tells what it can.
    std::thread host ([&] {
        for (int k = 0; k < 30000; ++k)
        {
            s->getHostParameter (GAIN)->setValue (hostGain (0.0f));
            s->getHostParameter (SNAPSHOT)->setValue (hostRow ((k + 1) % 2));
            s->getHostParameter (GAIN)->setValue (hostGain (k % 2 == 0 ? 4.0f : -4.0f));
        }
        done = true;
    });

    while (! done)
        s->deliverPendingHostWrites();
    host.join();
    s->deliverPendingHostWrites();

    const int selected = s->getSnapshots().getCurrentRow();
    EXPECT_EQ (selected, 0);
    EXPECT_EQ (s->getSnapshots().getSnapshotValue (GAIN, 1 - selected), 0.0f) << "the snapshot left kept the GAIN written before the switch";
    EXPECT_EQ (s->getSnapshots().getSnapshotValue (GAIN, selected), -4.0f);
}

TEST_F (StoreOrdering, EveryStateSavedDuringHostSwitchesIsOneThatExisted)
{
    auto s = makeStore();
    for (int row = 0; row < SnapshotStore::numRows; ++row)
        s->getSnapshots().setSnapshotValue (GAIN, (float) row / 4.0f, row);

    // An offline render switches snapshots and nothing is delivered; saves meet it.
    std::atomic<bool> done { false };
    std::thread host ([&] {
        for (int k = 0; ! done; ++k)
            s->getHostParameter (SNAPSHOT)->setValue (hostRow (1 + k % 3));
    });

    juce::StringArray wrong;
    for (int save = 0; save < 300 && wrong.isEmpty(); ++save)
    {
        const auto tree = saveOnAHostThread (*s);
        const auto state = ValueTreeBlobCheck::read (tree.getData(), tree.getSize());
        const auto named = (double) state.getChild (0).getChild (SNAPSHOT)["VALUE"];

        for (int row = 0; row < SnapshotStore::numRows; ++row)
        {
            const auto cells = state.getChild (row);
            if ((double) cells.getChild (GAIN)["VALUE"] != row / 4.0 || (double) cells.getChild (SNAPSHOT)["VALUE"] != named)
                wrong.add ("save " + juce::String (save) + " row " + juce::String (row) + ": GAIN " + cells.getChild (GAIN)["VALUE"].toString() + " SNAPSHOT " + cells.getChild (SNAPSHOT)["VALUE"].toString() + " (row 0 names " + juce::String (named) + ")");
        }
    }

    done = true;
    host.join();
    EXPECT_EQ (wrong.joinIntoString ("; ").toStdString(), "");
}

//==============================================================================
// What a host hears, through a processor the host has the parameters of.
struct HostHearsGestures : ProcessorFixture
{
    struct Host : juce::AudioProcessorParameter::Listener
    {
        juce::StringArray heard;
        void parameterValueChanged (int index, float) override { heard.add ("value " + juce::String (index)); }
        void parameterGestureChanged (int index, bool starting) override
        {
            heard.add (juce::String (starting ? "begin " : "end ") + juce::String (index));
        }

        juce::String gestures() const
        {
            juce::StringArray g;
            for (auto& h : heard)
                if (! h.startsWith ("value"))
                    g.add (h);
            return g.joinIntoString (", ");
        }
    } host;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        for (auto* p : processor->getParameters())
            p->addListener (&host);
    }

    void TearDown() override
    {
        for (auto* p : processor->getParameters())
            p->removeListener (&host);
        ProcessorFixture::TearDown();
    }
};

TEST_F (HostHearsGestures, OnlyForWhatAUserActsOnInThePlugIn)
{
    store().getSnapshots().setSnapshotValue (GAIN, 3.0f, 4);
    store().getSnapshots().setSnapshotValue (LO_BOOST, 6.0f, 4);
    edit (*processor, THD, 20.0f);
    const auto state = stateOf (*processor);
    settle (*processor);

    struct Case
    {
        const char* what;
        std::function<void (HostHearsGestures&, const juce::MemoryBlock&)> act;
        const char* gestures;
        bool valuesTold;
    };
    const Case cases[] {
        { "a host restore on its thread", [] (HostHearsGestures& t, const juce::MemoryBlock& blob) {
             edit (*t.processor, GAIN, -2.0f);
             t.host.heard.clear();
             onAHostThread ([&] { t.processor->setStateInformation (blob.getData(), (int) blob.getSize()); });
         },
          "", false },
        { "a snapshot switch the host's automation plays", [] (HostHearsGestures& t, const juce::MemoryBlock&) { onAHostThread ([&] { t.processor->getParameters()[SNAPSHOT]->setValue (hostRow (4)); }); }, "", true },
        { "the user selects a snapshot in the plug-in", [] (HostHearsGestures& t, const juce::MemoryBlock&) { edit (*t.processor, SNAPSHOT, 0.0f); }, "begin 12, end 12", true },
        { "a preset loaded from the plug-in's menu", [] (HostHearsGestures& t, const juce::MemoryBlock& blob) { t.store().readState (blob.getData(), blob.getSize(), true); }, "", true },
        { "paste", [] (HostHearsGestures& t, const juce::MemoryBlock&) {
             commandOn (t.store(), "copy");
             t.store().resetToDefaults();
             commandOn (t.store(), "paste");
         },
          "", true },
        { "undo and redo", [] (HostHearsGestures& t, const juce::MemoryBlock&) {
             commandOn (t.store(), "undo");
             commandOn (t.store(), "redo");
         },
          "", true },
        { "the user turns a knob", [] (HostHearsGestures& t, const juce::MemoryBlock&) { edit (*t.processor, MAKEUP, 4.0f); }, "begin 18, end 18", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.heard.clear();
        c.act (*this, state);
        store().runPendingRestoreAnnouncement();
        settle (*processor);
        EXPECT_EQ (host.gestures().toStdString(), c.gestures);
        if (! c.valuesTold)
            for (auto& h : host.heard)
                EXPECT_FALSE (h.startsWith ("value") && ! juce::String (c.gestures).contains (h.fromFirstOccurrenceOf (" ", false, false)))
                    << h << ": the host holds it already";
    }
}
