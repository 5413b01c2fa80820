#include "support/StoreOrderingFixture.h"
#include "support/ChildWatchdog.h"
#include "library/processor/VtMessageThread.h"
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <pthread.h>

// The store's order under load and while its right to apply is held: host
// writes never wait, nothing is lost or reordered, and every call returns.
// Cases that could hang run in a watched child process.

namespace
{
// Holds the first entry applied (or the first that `which` picks), so the right
// to apply stays taken, until `released` or until `until` says so.
struct HoldTheRight : KVQqParamsManager::EntryObserver
{
    std::atomic<bool> holding { false }, released { false }, done { false };
    std::function<bool()> until;
    std::function<bool (const StoreModel::Entry&)> which;
    std::function<void()> afterwards; // at each entry applied after the one held

    void entryApplied (const StoreModel::Entry& e) override
    {
        if (done.load() && afterwards)
            afterwards();
        if ((which && ! which (e)) || done.exchange (true))
            return;
        holding = true;
        while (! released.load() && ! (until && until()))
            std::this_thread::yield();
    }

    void waitUntilHolding() const
    {
        while (! holding.load())
            std::this_thread::yield();
    }
};

std::string rowText (KVQqParamsManager& s, int row)
{
    return juce::String (s.getSnapshots().getSnapshotValue (GAIN, row), 1).toStdString() + " " + juce::String (s.getSnapshots().getSnapshotValue (THD, row), 1).toStdString();
}
} // namespace

struct StoreUnderLoad : StoreOrdering
{
};

// A host write that returned wins over a change the store was applying when it
// was made: a recall held while the host writes GAIN leaves the host's value
// in the word, in the next block and in the order.
TEST_F (StoreUnderLoad, AHostWriteMadeWhileARecallIsAppliedKeepsItsWordAndItsPlaceAfterIt)
{
    auto s = twoRows();
    HoldTheRight hold;
    std::vector<float> heardMeanwhile;
    hold.afterwards = [&] { heardMeanwhile.push_back (s->getAutomatableValue (GAIN)); };
    s->setEntryObserver (&hold);

    // An edit of GAIN, held after the model took it and before its value is published.
    std::thread message ([&] { s->setAutomatableValue (nullptr, GAIN, 5.0f); });
    hold.waitUntilHolding();

    // Host threads write GAIN in turn meanwhile, the last +1: they come after the edit.
    for (float db : { -4.0f, -3.0f, -2.0f, -1.0f, 1.0f })
        onAHostThread ([&] { s->getHostParameter (GAIN)->setValue (hostGain (db)); });
    EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), 1.0f) << "what the next block hears once the writes have returned";

    hold.released = true;
    message.join();
    settle (s.get());
    s->setEntryObserver (nullptr);
    EXPECT_FALSE (heardMeanwhile.empty()) << "the writes were applied after the edit";
    for (auto heard : heardMeanwhile)
        EXPECT_FLOAT_EQ (heard, 1.0f) << "heard while the writes were applied after the edit";
    EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), 1.0f);
    EXPECT_EQ (gainAndThd (*s), "1.0 30.0");

    // Now a recall held halfway: its values are applied, not yet published.
    HoldTheRight holdRecall;
    holdRecall.which = [] (const StoreModel::Entry& e) { return e.kind == StoreModel::Entry::setValue && e.index == SNAPSHOT; };
    s->setEntryObserver (&holdRecall);
    std::thread recall ([&] { drag (SNAPSHOT, snapshot3, s.get()); });
    holdRecall.waitUntilHolding();
    onAHostThread ([&] { s->getHostParameter (GAIN)->setValue (hostGain (3.0f)); });
    holdRecall.released = true;
    recall.join();
    s->setEntryObserver (nullptr);

    EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), 3.0f) << "the recall of snapshot 3 (GAIN -5) came before the host's write";
    settle (s.get());
    EXPECT_EQ (gainAndThd (*s), "3.0 70.0");
    EXPECT_EQ (rowText (*s, 2), "3.0 70.0") << "the write lands in the snapshot recalled before it";
    EXPECT_EQ (rowText (*s, 0), "1.0 30.0");
}

// While another thread holds the right to apply, a host thread's writes and
// switches all return, land in the snapshots they were made in, and undo as
// they would with nobody holding it: thousands of writes fill nothing.
TEST_F (StoreUnderLoad, WritesAndSwitchesMadeWhileTheRightIsHeldReturnAndKeepTheirSnapshots)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (120), "");
        return;
    }

    auto s = makeStore();
    std::atomic<bool> writerDone { false };
    HoldTheRight hold;
    hold.until = [&] { return writerDone.load(); };
    s->setEntryObserver (&hold);

    std::thread message ([&] { s->getSnapshots().setSnapshotValue (MAKEUP, 1.0f, 5); });
    hold.waitUntilHolding();

    std::thread writer ([&] {
        for (int i = 0; i < 5000; ++i) // more than the log held before it kept one write per parameter
            s->getHostParameter (i % 2 == 0 ? LO_BOOST : HI_BOOST)->setValue ((float) (i % 8) / 8.0f);
        s->getHostParameter (THD)->setValue (0.3f);
        s->getHostParameter (GAIN)->setValue (hostGain (4.0f));
        s->getHostParameter (SNAPSHOT)->setValue (hostRow (2));
        s->getHostParameter (GAIN)->setValue (hostGain (-4.0f));
        EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), -4.0f) << "the next block hears the write, though nothing has applied it";
        writerDone = true;
    });
    writer.join();
    message.join();
    s->setEntryObserver (nullptr);
    settle (s.get());

    EXPECT_EQ (s->getLogOverflowCount(), 0u);
    EXPECT_EQ (s->getSnapshots().getCurrentRow(), 2);
    EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), -4.0f);
    EXPECT_EQ (rowText (*s, 0), "4.0 30.0") << "written before the switch: the snapshot left";
    EXPECT_EQ (rowText (*s, 2), "-4.0 0.0") << "written after it";

    commandOn (*s, "undo");
    settle (s.get());
    EXPECT_EQ (s->getSnapshots().getCurrentRow(), 0);
    EXPECT_EQ (gainAndThd (*s), "4.0 30.0") << "one undo goes back to before the switch";
}

// A render writes all 19 parameters a block at full speed, with a switch now
// and then, beside a thread that saves every 10 ms, one that reads snapshot
// values on a core it shares with a busy loop, and the message thread
// polling: every call returns (the longest call and the writes past the log's
// bound are reported).
TEST_F (StoreUnderLoad, ARenderBesideSavesReadsAndPollingNeverHangs)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (180), "");
        return;
    }

    auto s = makeStore();
    constexpr int numSaves = storeTestsSanitized ? 60 : 300; // a few seconds
    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> longestMicroseconds { 0 };
    const auto timed = [&] (auto&& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto us = std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::steady_clock::now() - start).count();
        auto longest = longestMicroseconds.load();
        while (us > longest && ! longestMicroseconds.compare_exchange_weak (longest, us))
        {
        }
    };

    std::thread render ([&] {
        for (int block = 0; ! stop; ++block)
            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
                if (i != SNAPSHOT || block % 64 == 0)
                    timed ([&] { s->getHostParameter (i)->setValue (i == SNAPSHOT ? hostRow (block / 64 % 4) : (float) ((block + i) % 9) / 8.0f); });
    });

    // A reader and a busy loop on one core, as on a loaded machine.
    const auto onCoreZero = [] {
        cpu_set_t set;
        CPU_ZERO (&set);
        CPU_SET (0, &set);
        pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
    };
    std::thread busy ([&] {
        onCoreZero();
        for (volatile int spin = 0; ! stop; spin = spin + 1)
        {
        }
    });
    std::thread reader ([&] {
        onCoreZero();
        for (int r = 0; ! stop; ++r)
            timed ([&] { s->getSnapshots().getSnapshotValue (GAIN, r % SnapshotStore::numRows); });
    });
    std::thread saver ([&] {
        for (int n = 0; n < numSaves; ++n)
        {
            timed ([&] { s->writeState(); });
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        stop = true;
    });

    while (! stop)
    {
        timed ([&] { s->deliverPendingHostWrites(); });
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    for (auto* t : { &render, &busy, &reader, &saver })
        t->join();
    s->deliverPendingHostWrites();

    // Reported, not asserted: both depend on how the machine schedules the
    // threads. A hang is what the watchdog catches.
    std::printf ("longest call: %.1f ms; writes past the log's bound: %llu\n", (double) longestMicroseconds.load() / 1000.0,
                 (unsigned long long) s->getLogOverflowCount());

    // Nothing was lost: the selected snapshot holds what the render wrote last.
    const int row = s->getSnapshots().getCurrentRow();
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (i != SNAPSHOT)
            EXPECT_EQ (s->getSnapshots().getSnapshotValue (i, row), s->getAutomatableValue (i)) << "parameter " << i;
}

namespace
{
// Holds the first thread to get here, as one preempted there, until released.
struct HoldPoint
{
    std::atomic<bool> armed { true }, holding { false }, released { false };

    void holdHere()
    {
        if (! armed.exchange (false))
            return;
        holding = true;
        while (! released.load())
            std::this_thread::yield();
    }

    void waitUntilHolding() const
    {
        while (! holding.load())
            std::this_thread::yield();
    }
};

// Holds the first write to `index` inside its segment (after it is marked,
// before its value is published), as a writer preempted mid-write, until released.
struct HoldAWriter : KVQqParamsManager::WriterObserver, HoldPoint
{
    const int index;

    explicit HoldAWriter (int i) : index (i) {}

    void insideSegment (int i) override
    {
        if (i == index)
            holdHere();
    }
};

// Counts the entries each thread applies.
struct EntriesByThread : KVQqParamsManager::EntryObserver
{
    std::atomic<std::thread::id> watched {};
    std::atomic<int> entries { 0 }, switches { 0 };

    void entryApplied (const StoreModel::Entry& e) override
    {
        if (std::this_thread::get_id() != watched.load())
            return;
        ++entries;
        if (e.kind == StoreModel::Entry::setValue && e.index == SNAPSHOT)
            ++switches;
    }
};
} // namespace

// A switch's recalled values are what the next block hears once its call
// returns, though another host thread is held inside its own write and no
// message loop runs.
TEST_F (StoreUnderLoad, ASwitchIsHeardWhenItReturnsWhileAnotherWriterIsHeldInsideItsWrite)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (120), "");
        return;
    }

    for (const bool heldBeforePublishing : { true, false })
    {
        SCOPED_TRACE (heldBeforePublishing ? "the LO BOOST writer held at once" : "after a write of its own that returned");
        auto s = twoRows();
        if (! heldBeforePublishing)
            onAHostThread ([&] { s->getHostParameter (LO_BOOST)->setValue (0.25f); });

        HoldAWriter held (LO_BOOST);
        s->setWriterObserver (&held);
        std::thread writer ([&] { s->getHostParameter (LO_BOOST)->setValue (0.5f); });
        held.waitUntilHolding();

        std::string heard;
        onAHostThread ([&] {
            s->getHostParameter (SNAPSHOT)->setValue (hostSnapshot3);
            heard = gainAndThd (*s);
        });
        EXPECT_EQ (heard, "-5.0 70.0") << "what the next block hears once the switch to snapshot 3 has returned";
        EXPECT_EQ (s->getSnapshots().getCurrentRow(), 2);

        held.released = true;
        writer.join();
        s->setWriterObserver (nullptr);
        EXPECT_EQ (gainAndThd (*s), "-5.0 70.0") << "once the held write has returned too";
        EXPECT_FLOAT_EQ (s->getHostParameter (LO_BOOST)->getValue(), 0.5f) << "the held write, returned, is heard";

        settle (s.get());
        const int row = s->getSnapshots().getCurrentRow();
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            if (i != SNAPSHOT)
                EXPECT_EQ (s->getSnapshots().getSnapshotValue (i, row), s->getAutomatableValue (i)) << "parameter " << i;
    }
}

// A host write begun while a switch is being applied, and held inside its
// write (marked: the recall leaves LO BOOST's word to it): right after the
// switch returns, the next block hears that write's value, not the one from
// before the switch.
TEST_F (StoreUnderLoad, AWriteMadeWhileASwitchIsAppliedIsHeardInsteadOfTheValueBeforeIt)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (120), "");
        return;
    }

    auto s = twoRows();
    onAHostThread ([&] { s->getHostParameter (LO_BOOST)->setValue (0.25f); });

    struct StartAWriterAtTheSwitch : KVQqParamsManager::EntryObserver
    {
        std::function<void()> start;
        std::atomic<bool> started { false };
        void entryApplied (const StoreModel::Entry& e) override
        {
            if (e.kind == StoreModel::Entry::setValue && e.index == SNAPSHOT && ! started.exchange (true))
                start();
        }
    } atTheSwitch;

    HoldAWriter held (LO_BOOST);
    s->setWriterObserver (&held);
    std::thread writer;
    atTheSwitch.start = [&] {
        writer = std::thread ([&] { s->getHostParameter (LO_BOOST)->setValue (0.5f); });
        held.waitUntilHolding();
    };
    s->setEntryObserver (&atTheSwitch);

    float heardLoBoost = 0.0f;
    std::string heard;
    onAHostThread ([&] {
        s->getHostParameter (SNAPSHOT)->setValue (hostSnapshot3);
        heard = gainAndThd (*s);
        heardLoBoost = s->getHostParameter (LO_BOOST)->getValue();
    });
    EXPECT_EQ (heard, "-5.0 70.0") << "the recall, once the switch has returned";
    EXPECT_FLOAT_EQ (heardLoBoost, 0.5f) << "LO BOOST, whose write was being made meanwhile (0.25 before the switch)";

    held.released = true;
    writer.join();
    s->setEntryObserver (nullptr);
    s->setWriterObserver (nullptr);
    EXPECT_FLOAT_EQ (s->getHostParameter (LO_BOOST)->getValue(), 0.5f) << "the held write, returned";
    settle (s.get());
    EXPECT_EQ (s->getSnapshots().getCurrentRow(), 2);
}

// A save on one thread and a host thread switching on another, in lock step:
// the saver, at each entry it applies, waits for the next switch, so every
// switch is made while the saver holds the right. A case adds what it does at
// the saver's entries.
struct SaveBesideSwitches : KVQqParamsManager::EntryObserver
{
    std::atomic<std::thread::id> saver {};
    std::atomic<int> applied { 0 }, made { 0 };
    std::atomic<bool> switcherDone { false }, saveDone { false };

    virtual void savedEntry (int /*numApplied*/) {}

    void entryApplied (const StoreModel::Entry&) override
    {
        if (std::this_thread::get_id() != saver.load())
            return;
        const int n = ++applied;
        savedEntry (n);
        while (made.load() < n && ! switcherDone.load())
            std::this_thread::yield();
    }

    void run (KVQqParamsManager& s, int numSwitches)
    {
        s.setEntryObserver (this);
        std::thread saving ([&] {
            saver = std::this_thread::get_id();
            s.writeState();
            saveDone = true;
        });
        std::thread switcher ([&] {
            for (int k = 1; k <= numSwitches; ++k)
            {
                while (applied.load() < k && ! saveDone.load())
                    std::this_thread::yield();
                if (saveDone.load())
                    break;
                s.getHostParameter (SNAPSHOT)->setValue (hostRow (k % 2 == 0 ? 0 : 2));
                made = k;
            }
            switcherDone = true;
        });
        switcher.join();
        saving.join();
        s.setEntryObserver (nullptr);
    }
};

// A save applying switches that another host thread makes while it holds the
// right (one per round of its letting go, for 100 rounds) lets go only once
// the last of them is applied: no message loop runs to apply what it leaves.
TEST_F (StoreUnderLoad, AThreadLettingGoAppliesEverySwitchMadeWhileItHeldTheRight)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (120), "");
        return;
    }

    auto s = twoRows();
    constexpr int numSwitches = 100;

    SaveBesideSwitches handshake;
    handshake.run (*s, numSwitches);

    const int made = handshake.made.load();
    EXPECT_EQ (made, numSwitches) << "switches made while the save held the right, one a round";
    const bool lastToSnapshot3 = made % 2 == 1;
    EXPECT_EQ (s->getSnapshots().getCurrentRow(), lastToSnapshot3 ? 2 : 0) << "after " << made << " switches, no message loop";
    EXPECT_EQ (gainAndThd (*s), lastToSnapshot3 ? "-5.0 70.0" : "2.0 30.0") << "what the next block hears";
}

// A host write does at most its own switch on its thread: 256 switches made
// while another writer is held inside its write are applied by their own
// writer, not left to the held one once it goes on, nor to the next switch.
TEST_F (StoreUnderLoad, AHostWriteAppliesNoOtherThreadsBacklog)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (120), "");
        return;
    }

    auto s = twoRows();
    HoldAWriter held (LO_BOOST);
    EntriesByThread byHeldWriter, byNextSwitch;
    s->setWriterObserver (&held);
    s->setEntryObserver (&byHeldWriter);
    double heldWriterMicroseconds = 0.0;
    std::chrono::steady_clock::time_point released;
    std::thread writer ([&] {
        byHeldWriter.watched = std::this_thread::get_id();
        s->getHostParameter (LO_BOOST)->setValue (0.5f);
        heldWriterMicroseconds = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - released).count();
    });
    held.waitUntilHolding();

    onAHostThread ([&] {
        for (int k = 1; k <= StoreWriteLog::defaultSegments; ++k)
            s->getHostParameter (SNAPSHOT)->setValue (hostRow (k % 2 == 0 ? 0 : 2));
    });
    released = std::chrono::steady_clock::now();
    held.released = true;
    writer.join();
    s->setWriterObserver (nullptr);

    s->setEntryObserver (&byNextSwitch);
    double microseconds = 0.0;
    onAHostThread ([&] {
        byNextSwitch.watched = std::this_thread::get_id();
        const auto start = std::chrono::steady_clock::now();
        s->getHostParameter (SNAPSHOT)->setValue (hostSnapshot3);
        microseconds = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
    });
    s->setEntryObserver (nullptr);
    std::printf ("the held write went on for %.1f us and applied %d entries; the next switch took %.1f us and applied %d\n",
                 heldWriterMicroseconds, byHeldWriter.entries.load(), microseconds, byNextSwitch.entries.load());

    EXPECT_EQ (byHeldWriter.entries.load(), 0) << "entries applied by the held LO BOOST write once let go";
    EXPECT_EQ (byNextSwitch.switches.load(), 1) << "switches applied by the next switch's writer";
    EXPECT_LE (byNextSwitch.entries.load(), 2) << "entries applied by the next switch's writer: its switch and the held write";
    EXPECT_EQ (gainAndThd (*s), "-5.0 70.0");
}

namespace
{
// Holds the applying thread at its first swap of GAIN's word: before it, or
// between it and the second look at the log.
struct HoldTheSwap : KVQqParamsManager::EntryObserver, HoldPoint
{
    const bool afterTheSwap;

    explicit HoldTheSwap (bool after) : afterTheSwap (after) {}
    void entryApplied (const StoreModel::Entry&) override {}
    void replacingWord (int index) override
    {
        if (index == GAIN && ! afterTheSwap)
            holdHere();
    }
    void replacedWord (int index) override
    {
        if (index == GAIN && afterTheSwap)
            holdHere();
    }
};
} // namespace

// A host write of GAIN -4 returns, then one of +4 begins: it stores its word
// and marks GAIN, and is held there as a save takes it out from under and
// applies -4. The save is held at its swap of the word (the +4 it finds there
// for its -4): before it, while the +4 write returns; or after it (before its
// second look at the log), while the +4 write returns and then another write
// of -4 (a word equal to the one the save put in, were it not marked) does.
// Whatever the save does then, the next block hears the write that returned
// last, and the order ends with it.
TEST_F (StoreUnderLoad, AHostWriteThatReturnedIsHeardThoughAnOlderWriteIsAppliedMeanwhile)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (120), "");
        return;
    }

    struct Case
    {
        const char* what;
        bool heldAfterTheSwap;
        float last;
    };
    for (const auto& c : { Case { "held between the look and the swap", false, 4.0f }, Case { "held after the swap, -4 written again", true, -4.0f } })
    {
        SCOPED_TRACE (c.what);
        auto s = makeStore();
        HoldTheSwap holdTheSwap (c.heldAfterTheSwap);
        HoldAWriter holdTheWriter (GAIN);
        onAHostThread ([&] { s->getHostParameter (GAIN)->setValue (hostGain (-4.0f)); });
        s->setWriterObserver (&holdTheWriter);
        std::thread writer ([&] { s->getHostParameter (GAIN)->setValue (hostGain (4.0f)); });
        holdTheWriter.waitUntilHolding();

        s->setEntryObserver (&holdTheSwap);
        std::thread saver ([&] { s->writeState(); });
        holdTheSwap.waitUntilHolding();

        holdTheWriter.released = true;
        writer.join();
        if (c.heldAfterTheSwap)
            onAHostThread ([&] { s->getHostParameter (GAIN)->setValue (hostGain (-4.0f)); });
        EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), c.last) << "heard once the last write has returned";

        holdTheSwap.released = true;
        saver.join();
        s->setEntryObserver (nullptr);
        s->setWriterObserver (nullptr);
        EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), c.last) << "heard once the save has finished too";

        s->deliverPendingHostWrites();
        EXPECT_FLOAT_EQ (s->getSnapshots().getSnapshotValue (GAIN, 0), c.last) << "the order ends with the last write";
    }
}

namespace
{
// Holds the applying thread at its swap of GAIN's word: once it has looked at
// the log (before the swap), and after the swap, where it swaps.
struct HoldAroundTheSwap : KVQqParamsManager::EntryObserver
{
    HoldPoint before, after;

    void entryApplied (const StoreModel::Entry&) override {}
    void replacingWord (int index) override
    {
        if (index == GAIN)
            before.holdHere();
    }
    void replacedWord (int index) override
    {
        if (index == GAIN)
            after.holdHere();
    }
};
} // namespace

// A host write of GAIN -4 has returned and been applied; a change of GAIN
// then looks at the log, finds nothing pending and is held before it swaps
// -4's word for its own value. Meanwhile the host writes -4 again (the same
// bits) and the write returns. However the change goes on, the next block
// hears -4 from then on, and the order ends with it.
TEST_F (StoreUnderLoad, AReturnedHostWriteIsHeardWhileAChangeIsBetweenItsLookAtTheLogAndItsSwap)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (120), "");
        return;
    }

    struct Case
    {
        const char* what;
        std::function<void (KVQqParamsManager&)> change;
        int row;
    };
    const Case cases[] {
        { "an edit of GAIN 3", [] (KVQqParamsManager& st) { st.setAutomatableValue (nullptr, GAIN, 3.0f); }, 0 },
        { "a host switch to snapshot 3 (GAIN -5), applied by its writer", [] (KVQqParamsManager& st) { st.getHostParameter (SNAPSHOT)->setValue (hostSnapshot3); }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = twoRows();
        onAHostThread ([&] { s->getHostParameter (GAIN)->setValue (hostGain (-4.0f)); });

        HoldAroundTheSwap hold;
        s->setEntryObserver (&hold);
        std::atomic<bool> changed { false };
        std::thread changer ([&] {
            c.change (*s);
            changed = true;
        });
        hold.before.waitUntilHolding();

        onAHostThread ([&] { s->getHostParameter (GAIN)->setValue (hostGain (-4.0f)); });
        EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), -4.0f) << "heard once the write has returned";

        hold.before.released = true;
        while (! hold.after.holding.load() && ! changed.load())
            std::this_thread::yield();
        EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), -4.0f) << "heard once the change went on (" << (changed.load() ? "it has returned" : "held after its swap") << ")";

        hold.after.released = true;
        changer.join();
        s->setEntryObserver (nullptr);
        EXPECT_FLOAT_EQ (s->getAutomatableValue (GAIN), -4.0f) << "heard once the change has returned";

        settle (s.get());
        EXPECT_EQ (s->getSnapshots().getCurrentRow(), c.row);
        EXPECT_FLOAT_EQ (s->getSnapshots().getSnapshotValue (GAIN, c.row), -4.0f) << "the order ends with the write";
    }
}

// One host thread writes GAIN, -4 and 3 in turn, and reads it back as each
// write returns, while another thread applies the log without pause (snapshot
// reads): every read hears the write that just returned. The race it looks
// for (an applier's swap landing after a write it did not see) is rare:
// KVQ_STORE_STRESS_WRITES=n makes n writes.
TEST_F (StoreUnderLoad, EveryHostWriteIsHeardAsItReturnsBesideAThreadApplyingTheLog)
{
    const auto* given = std::getenv ("KVQ_STORE_STRESS_WRITES");
    const long writes = given != nullptr ? std::atol (given) : (storeTestsSanitized ? 400000L : 8000000L);
    auto s = makeStore();
    std::atomic<bool> stop { false };
    std::atomic<long> applied { 0 };

    std::thread applier ([&] {
        while (! stop.load())
        {
            s->getSnapshots().getSnapshotValue (GAIN, 0);
            ++applied;
        }
    });

    long older = 0;
    std::string first;
    std::thread host ([&] {
        auto* gain = s->getHostParameter (GAIN);
        for (long n = 0; n < writes; ++n)
        {
            const float db = n % 2 == 0 ? -4.0f : 3.0f;
            gain->setValue (hostGain (db));
            const auto heard = s->getAutomatableValue (GAIN);
            if (heard != db && older++ == 0)
                first = "write " + std::to_string (n) + " of " + std::to_string (db) + " heard as " + std::to_string (heard);
        }
    });
    host.join();
    stop = true;
    applier.join();

    std::printf ("%ld writes beside %ld applyings of the log\n", writes, applied.load());
    EXPECT_EQ (older, 0) << "writes heard as an older value once returned; the first: " << first;
}

// A save holds the right to apply while another host thread ends a switch
// during each of its rounds of letting go (up to 100). A snapshot read asks
// for the right at the save's third entry and queues behind it: from then on
// the save goes round no more than the round it is in, and the reader,
// which applies the rest, returns.
TEST_F (StoreUnderLoad, AThreadQueuedForTheRightStopsTheHoldersRounds)
{
    if (! isWatchedChild())
    {
        EXPECT_EQ (runWatched (120), "");
        return;
    }

    auto s = twoRows();
    constexpr int numSwitches = 100, queueAt = 3;

    struct Handshake : SaveBesideSwitches
    {
        std::atomic<int> appliedAfterQueued { -1 };
        std::atomic<bool> readerWaits { false };
        std::function<void()> startReader;

        void waitingForTheRight() override
        {
            if (std::this_thread::get_id() != saver.load())
                readerWaits = true;
        }

        void savedEntry (int n) override
        {
            if (n == queueAt)
            {
                startReader();
                while (! readerWaits.load())
                    std::this_thread::yield();
                appliedAfterQueued = 0;
            }
            else if (n > queueAt)
            {
                ++appliedAfterQueued;
            }
        }
    } handshake;

    float readerHeard = 0.0f;
    std::thread reader;
    handshake.startReader = [&] { reader = std::thread ([&] { readerHeard = s->getSnapshots().getSnapshotValue (GAIN, 2); }); };
    handshake.run (*s, numSwitches);
    reader.join();

    EXPECT_LE (handshake.appliedAfterQueued.load(), 1) << "entries the save applied once the reader had queued (" << handshake.made.load() << " switches made)";
    EXPECT_FLOAT_EQ (readerHeard, -5.0f);
    const bool lastToSnapshot3 = handshake.made.load() % 2 == 1;
    EXPECT_EQ (s->getSnapshots().getCurrentRow(), lastToSnapshot3 ? 2 : 0) << "after " << handshake.made.load() << " switches, no message loop";
}
