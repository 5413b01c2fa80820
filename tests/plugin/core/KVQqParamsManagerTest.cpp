#include "support/StoreOrderingFixture.h"
#include "support/ProcessorFixture.h"
#include "support/HostParameterLog.h"
#include "support/MessagePump.h"
#include "library/params/VtDawParameter.h"
#include <atomic>
#include <deque>
#include <cstdlib>

// Sequences in which host threads, saves, restores and the message thread meet:
// each must leave the rows, the selected snapshot, the undo history, every save
// and what the host hears as the order of the calls says.

namespace
{
// Each of the 64 points a switch lands at in a restore, with each of the
// five rows once (under the sanitizers, each point once, the rows in turn):
// more rounds only repeat them, and each round costs a whole restore and
// save, which the sanitizers and a loaded machine run many times slower.
constexpr int numRestoreRounds = storeTestsSanitized ? 64 : 64 * 5;
} // namespace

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

TEST_F (StoreOrdering, TheMessageThreadIsAskedToTellOnlyWhatIsUntold)
{
    auto s = twoRows();
    ParamsRecorder editor;
    s->addAutomatableListener (&editor, GAIN, true);
    EXPECT_FALSE (s->hasPendingHostWrites()) << "a settled store woke the message thread";

    // A write on a host thread, where nothing may post: the watch asks for the telling.
    onAHostThread ([&] { s->getHostParameter (GAIN)->setValue (hostGain (-4.0f)); });
    EXPECT_TRUE (s->hasPendingHostWrites());
    juce::VtHostWriteWatch::lookNow();
    ASSERT_TRUE (kvqtest::pumpMessagesUntil ([&] { return ! editor.events.empty(); }));
    EXPECT_EQ (editor.events.back(), (ParamsEvent { ParamsEvent::change, GAIN, -4.0f }));
    // The telling applied the write, which raises the flag once more: the next look settles it.
    s->deliverPendingHostWrites();
    EXPECT_FALSE (s->hasPendingHostWrites());

    // A restore on a host thread leaves values and settings to tell.
    restoreOnAHostThread (*s, thirdState());
    EXPECT_TRUE (s->hasPendingHostWrites());
    s->deliverPendingHostWrites();
    s->deliverPendingHostWrites();
    EXPECT_FALSE (s->hasPendingHostWrites());
    EXPECT_EQ (editor.events.back(), (ParamsEvent { ParamsEvent::change, GAIN, 5.0f }));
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

// Found by the random schedules: while a restore is applied, the host writes
// the very value it had written before. That write comes after the restore in
// the order, so the restore's value must not cover it, although the word it
// finds there is the one the store had applied last.
TEST_F (StoreOrdering, ARestoreDoesNotCoverAHostWriteOfTheValueItHeldBefore)
{
    auto s = makeStore();
    const auto defaults = blobOf (s->writeState());
    onAHostThread ([&] { s->getHostParameter (GAIN)->setValue (hostGain (4.0f)); });
    s->deliverPendingHostWrites();
    ASSERT_EQ (s->getAutomatableValue (GAIN), 4.0f);

    struct WriteAsTheRestoreIsApplied : KVQqParamsManager::EntryObserver
    {
        KVQqParamsManager& store;
        explicit WriteAsTheRestoreIsApplied (KVQqParamsManager& st) : store (st) {}
        bool done = false;
        void entryApplied (const StoreModel::Entry& e) override
        {
            if (e.kind == StoreModel::Entry::restore && ! std::exchange (done, true))
                onAHostThread ([this] { store.getHostParameter (GAIN)->setValue (hostGain (4.0f)); });
        }
    } writer (*s);

    s->setEntryObserver (&writer);
    restoreOnAHostThread (*s, defaults);
    s->setEntryObserver (nullptr);
    ASSERT_TRUE (writer.done);

    EXPECT_EQ (s->getAutomatableValue (GAIN), 4.0f) << "heard once both calls returned";
    s->deliverPendingHostWrites();
    EXPECT_EQ (gainAndThd (*s), "4.0 0.0") << "the order ends with the write";
}

// Found by the random schedules: host switches made while a restore holds
// the right, more of them than the log has room for, leave the last switch in
// the open segment. The restore applies it as it lets go, so what it recalls
// is heard once every call has returned.
TEST_F (StoreOrdering, ASwitchTheFullLogKeptOpenIsHeardOnceTheHolderLetsGo)
{
    juce::OwnedArray<juce::AudioProcessorParameter> parameters; // the host's, as a processor would own them
    KVQqParamsManager small (nullptr, 2);
    for (int i = 0; i < small.getNumAutomatableParameters(); ++i)
        parameters.add (small.getHostParameter (i));
    for (int row = 0; row < SnapshotStore::numRows; ++row)
        small.getSnapshots().setSnapshotValue (GAIN, (float) row / 4.0f, row);
    const auto state = blobOf (small.writeState());

    struct SwitchWhileHeld : KVQqParamsManager::EntryObserver
    {
        KVQqParamsManager& store;
        explicit SwitchWhileHeld (KVQqParamsManager& st) : store (st) {}
        bool done = false;
        void entryApplied (const StoreModel::Entry&) override
        {
            if (! std::exchange (done, true))
                onAHostThread ([this] {
                    for (int row = 1; row <= 4; ++row)
                        store.getHostParameter (SNAPSHOT)->setValue (hostRow (row));
                });
        }
    } host (small);

    small.setEntryObserver (&host);
    restoreOnAHostThread (small, state);
    small.setEntryObserver (nullptr);
    ASSERT_TRUE (host.done);
    ASSERT_GT (small.getLogOverflowCount(), 0u) << "the switches reached the log's bound";

    EXPECT_EQ (small.getAutomatableValue (SNAPSHOT), 4.0f);
    EXPECT_EQ (small.getAutomatableValue (GAIN), 1.0f) << "snapshot 5's GAIN, heard once every call returned";
    small.deliverPendingHostWrites();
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

    // An offline render switches snapshots and nothing is delivered; saves meet
    // it. It makes a bounded number of switches for each save, from the moment
    // the save begins: a save letting go applies every switch ended during its
    // round, so a render switching without end would make the test's work grow
    // with the share of the machine the render thread gets.
    constexpr int switchesPerSave = 2000;
    std::atomic<bool> done { false };
    std::atomic<int> savesBegun { 0 };
    std::thread host ([&] {
        for (int k = 0; ! done;)
        {
            if (k < savesBegun.load() * switchesPerSave)
                s->getHostParameter (SNAPSHOT)->setValue (hostRow (1 + k++ % 3));
            else
                std::this_thread::yield();
        }
    });

    juce::StringArray wrong;
    for (int save = 0; save < (storeTestsSanitized ? 40 : 300) && wrong.isEmpty(); ++save)
    {
        ++savesBegun;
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
    HostParameterLog host;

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
