/*
 * Drives the 32-row snapshot table through the parameter store and checks both the values and what
 * listeners are told. Writing SNAPSHOT selects a row and copies it into the live values, except
 * where a recall flag is off, and later live writes go into the selected row. Bad rows and
 * indices, selections made on a host thread, the clipboard commands and a reset are covered too.
 * The notifications pile up in codes and recorder, so a test clears them just before the step it
 * wants to judge.
 */
#include "support/StoreFixture.h"
#include <thread>

using SnapshotStoreTest = StoreFixture;

TEST_F (SnapshotStoreTest, RecallFollowsTheFlagsAndTheRowTracksLiveValues)
{
    auto& snaps = store->getSnapshots();
    snaps.setSnapshotValue (LO_BOOST, 7.0f, 4);
    snaps.setSnapshotValue (GAIN, -3.0f, 4);
    snaps.setSnapshotValue (THD, 40.0f, 4);
    // Row 4 holds 7 for LO BOOST, but its flag goes off next, so this 2 has to survive the switch.
    // It also lands in row 0, which is still selected here.
    store->setAutomatableValue (nullptr, LO_BOOST, 2.0f);
    store->setNonAutomatableValue (nullptr, SNAPSHOT_LO_BOOST, false);

    codes.clear();
    store->setAutomatableValue (nullptr, SNAPSHOT, 4.0f);
    EXPECT_EQ (store->getAutomatableValue (GAIN), -3.0f) << "a switch recalls at once";

    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 2.0f);
    EXPECT_EQ (store->getAutomatableValue (GAIN), -3.0f);
    EXPECT_EQ (store->getAutomatableValue (THD), 40.0f) << "the digital section is always recalled";
    EXPECT_EQ (codes, (std::vector<int> { 7, 0 }));
    EXPECT_EQ (snaps.getSnapshotValue (LO_BOOST, 0), 2.0f) << "row 0 kept the live value from before";

    store->setAutomatableValue (nullptr, MAKEUP, 1.5f);
    EXPECT_EQ (snaps.getSnapshotValue (MAKEUP, 4), 1.5f);
    EXPECT_EQ (snaps.getSnapshotValue (MAKEUP, 0), 0.0f);
    // MAKEUP went into row 4 alone; the selected number reads the same in rows that are not
    // selected.
    for (int row : { 0, 17, 31 })
        EXPECT_EQ (snaps.getSnapshotValue (SNAPSHOT, row), 4.0f);
}

TEST_F (SnapshotStoreTest, SnapshotValuesSelectARowSafely)
{
    struct Case
    {
        float value;
        int row;
    };
    // The cases share one store, so their order matters: NaN keeps the row chosen before it, which
    // is why 4 precedes it. Converting 1.0e30 to int is undefined in C++, so the limit to 0..31
    // has to be applied while the value is still a float.
    const Case cases[] { { 31.9f, 31 }, { -3.0f, 0 }, { 40.0f, 31 }, { 1.0e30f, 31 }, { 4.0f, 4 }, { std::numeric_limits<float>::quiet_NaN(), 4 }, { -1.0e30f, 0 } };
    for (auto& c : cases)
    {
        store->setAutomatableValue (nullptr, SNAPSHOT, c.value);
        EXPECT_EQ (store->getSnapshots().getCurrentRow(), c.row) << c.value;
    }

    // Accessors bound index and row alike: writes outside the table change no cell.
    auto& snaps = store->getSnapshots();
    // Reading the whole table back shows a stray write even when it lands in another row or
    // parameter.
    const auto table = [&snaps] {
        std::vector<float> cells;
        for (int row = 0; row < 32; ++row)
            for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
                cells.push_back (snaps.getSnapshotValue (i, row));
        return cells;
    };
    const auto before = table();
    snaps.setSnapshotValue (99, 1.0f, 0);
    snaps.setSnapshotValue (-1, 1.0f, 0);
    snaps.setSnapshotValue (GAIN, 1.0f, 32);
    snaps.setSnapshotValue (GAIN, 1.0f, -1);
    snaps.setInAllSnapshots (19, 1.0f);
    EXPECT_EQ (table(), before);
    EXPECT_EQ (snaps.getSnapshotValue (-1, 0), 0.0f);
    EXPECT_EQ (snaps.getClipboardValue (19), 0.0f);
}

TEST_F (SnapshotStoreTest, TwoHostSelectionsBeforeTheMessageLoopAreToldAsOneRecallOfTheLastRow)
{
    store->getSnapshots().setSnapshotValue (GAIN, 5.0f, 2);
    store->getSnapshots().setSnapshotValue (GAIN, 6.0f, 3);
    codes.clear();
    // join() finishes both writes before the first check, so the result does not hang on thread
    // timing. Host values are normalised: 3/31 selects row 3 of 0..31.
    std::thread ([this] {
        hostParams[SNAPSHOT]->setValue (2.0f / 31.0f);
        hostParams[SNAPSHOT]->setValue (3.0f / 31.0f);
    }).join();
    EXPECT_EQ (store->getAutomatableValue (GAIN), 6.0f) << "recalled before the message thread ran";
    store->deliverPendingHostWrites();
    EXPECT_EQ (codes, (std::vector<int> { 7, 0 }));
    EXPECT_EQ (store->getAutomatableValue (GAIN), 6.0f);
}

TEST_F (SnapshotStoreTest, CopyPasteAndPasteToAll)
{
    // The result says that the command was recognised, not that it changed something: paste is
    // accepted with nothing copied.
    EXPECT_TRUE (command ("paste"));
    EXPECT_TRUE (command ("pasteToAll"));
    EXPECT_TRUE (codes.empty()) << "nothing to paste yet";
    EXPECT_FALSE (command ("resetPreset"));

    store->setAutomatableValue (nullptr, SNAPSHOT, 1.0f);
    store->runPendingRecall();
    store->setAutomatableValue (nullptr, GAIN, 4.0f);
    EXPECT_TRUE (command ("copy"));
    EXPECT_EQ (store->getSnapshots().getClipboardValue (SNAPSHOT), 1.0f);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_PASTE), juce::var (true));

    // Rows 1 and 6 differ in GAIN alone, so the paste below has a single change to report.
    store->setAutomatableValue (nullptr, SNAPSHOT, 6.0f);
    store->runPendingRecall();
    recorder.events.clear();
    codes.clear();
    command ("paste");
    EXPECT_EQ (codes, (std::vector<int> { 2, 0 }));
    EXPECT_EQ (store->getAutomatableValue (SNAPSHOT), 6.0f) << "paste never writes SNAPSHOT";
    EXPECT_EQ (store->getSnapshots().getSnapshotValue (GAIN, 6), 4.0f);
    // What changed is told, and no gesture: nobody touched the pasted controls.
    EXPECT_EQ (recorder.events, (std::vector<ParamsEvent> { ParamsEvents::change (GAIN, 4.0f) }));

    codes.clear();
    command ("pasteToAll");
    EXPECT_EQ (codes, (std::vector<int> { 3, 0 }));
    for (int row = 0; row < 32; ++row)
        ASSERT_EQ (store->getSnapshots().getSnapshotValue (GAIN, row), 4.0f) << row;
}

TEST_F (SnapshotStoreTest, ResetRestoresDefaultsButKeepsTheSnapshot)
{
    store->setAutomatableValue (nullptr, HPF_FREQUENCY, 100.0f);
    store->setAutomatableValue (nullptr, SNAPSHOT, 3.0f);
    codes.clear();
    store->resetToDefaults();
    // The recall SNAPSHOT asked for was told with its switch, before the reset.
    EXPECT_EQ (codes, (std::vector<int> { 4, 0 }));
    EXPECT_EQ (store->getAutomatableValue (HPF_FREQUENCY), 20.0f);
    EXPECT_EQ (store->getAutomatableValue (SNAPSHOT), 3.0f);
}
