/*
 * Checks the undo and redo history behind a parameter store, mostly through a fixture whose clock
 * moves by explicit advance calls. A typical test spaces drags in time, sends undo or redo
 * commands, then compares parameter values, the can-undo and can-redo flags and the snapshot rows.
 * Time decides whether neighbouring gestures share a step, so the advance before a drag is part of
 * the test, not padding. Two helpers flatten the snapshot grid and list the cells that differ,
 * which shows when an undo has written one row's values into another. The last test drives two
 * history objects directly, with its own timestamps, and compares them for equality.
 */
#include "support/StoreFixture.h"

using StoreUndo = StoreFixture;

TEST_F (StoreUndo, DragsMergeInsideTheWindowAndSplitAfterIt)
{
    struct Case
    {
        int gapMs;
        int expectedSteps;
    };
    // The three gaps bracket the merge window: 300 and 500 ms still merge, so 500 is inside it,
    // and 600 ms splits. A change to the window's length or to its inclusive edge shows up here.
    for (auto c : { Case { 300, 1 }, Case { 600, 2 }, Case { 500, 1 } })
    {
        // The framework runs the fixture's set-up once per test, not once per loop pass, so it is
        // rerun by hand. Otherwise the steps of one case would be counted in the next.
        TearDown();
        SetUp();
        advance (1000);
        drag (GAIN, 1.0f);
        advance (c.gapMs);
        drag (GAIN, 2.0f);

        int steps = 0;
        // The cap of 10 ends the loop even if canUndo() never turns false; the count then fails
        // the comparison instead of hanging the run.
        while (store->getUndoHistory().canUndo() && steps < 10)
        {
            command ("undo");
            ++steps;
        }
        EXPECT_EQ (steps, c.expectedSteps) << c.gapMs;
        // However the drags were grouped, undoing all of them must lead back to the starting
        // value.
        EXPECT_EQ (store->getAutomatableValue (GAIN), 0.0f);
    }
}

TEST_F (StoreUndo, OverlappingGesturesAndBulkOperationsAreOneStep)
{
    advance (1000);
    store->beginGesture (nullptr, GAIN);
    store->setAutomatableValue (nullptr, GAIN, 1.0f);
    advance (700);
    // THD opens before GAIN closes, so some gesture is open from start to finish. The whole span
    // is 1400 ms, far beyond the merge window, and still has to be one step.
    store->beginGesture (nullptr, THD);
    store->endGesture (nullptr, GAIN);
    advance (700);
    store->setAutomatableValue (nullptr, THD, 10.0f);
    store->endGesture (nullptr, THD);
    // The count includes the starting state: that entry plus one for the overlapping pair gives 2.
    EXPECT_EQ (store->getUndoHistory().getNumEntries(), 2);

    advance (1000);
    command ("copy");
    drag (GAIN, 2.0f);
    advance (1000);
    command ("paste"); // 18 gestures in a row
    // The drag adds the third entry and the whole paste the fourth, so copy must add none.
    EXPECT_EQ (store->getUndoHistory().getNumEntries(), 4);
}

// A press that opens a value box, a click that moves nothing: gestures that
// change no value make no step, and leave the redo branch alone.
TEST_F (StoreUndo, AGestureThatChangesNothingMakesNoStep)
{
    // The second before each click puts it outside the merge window of whatever came before, so a
    // click that did make a step could not hide by merging.
    const auto click = [this] (int index) {
        advance (1000);
        store->beginGesture (nullptr, index);
        store->endGesture (nullptr, index);
    };

    click (GAIN);
    click (GAIN);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_UNDO), juce::var (false));

    advance (1000);
    drag (GAIN, 2.0f);
    command ("undo");
    click (GAIN);
    click (THD);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_REDO), juce::var (true)) << "a click dropped the redo branch";

    // A click right before a drag: the drag is still a step of its own.
    click (GAIN);
    // 100 ms would be close enough to merge. If the click had left a merge window open, the drag
    // would join the current entry, and the undo below could not bring GAIN back to 0.
    advance (100);
    drag (GAIN, 3.0f);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_REDO), juce::var (false));
    command ("undo");
    EXPECT_EQ (store->getAutomatableValue (GAIN), 0.0f);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_UNDO), juce::var (false));
}

TEST_F (StoreUndo, KeepsThirtyTwoStepsAndANewChangeDropsTheRedoBranch)
{
    for (int i = 1; i <= 40; ++i)
    {
        advance (1000);
        drag (THD, (float) i);
    }

    int steps = 0;
    // The undo that reaches the oldest entry turns CAN_UNDO false and so is not counted, hence the
    // steps + 1 below. The loop also stops if the command returns false.
    while (command ("undo") && store->getNonAutomatableValue (CAN_UNDO) == juce::var (true))
        ++steps;
    EXPECT_EQ (steps + 1, 32);
    // Forty drags set THD to 1 through 40. Going back 32 steps from 40 lands on 8, as the older
    // states have been dropped.
    EXPECT_EQ (store->getAutomatableValue (THD), 8.0f);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_REDO), juce::var (true));

    advance (1000);
    drag (THD, 99.0f);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_REDO), juce::var (false));
    EXPECT_EQ (store->getNonAutomatableValue (CAN_UNDO), juce::var (true));
}

TEST_F (StoreUndo, UndoAndRedoAcrossASnapshotSwitchLeaveEveryRowIntact)
{
    auto& snaps = store->getSnapshots();
    // Every row gets its own GAIN, so the value tells which row is live: row 0 holds 0 and row 5
    // holds 5 / 4 = 1.25.
    for (int row = 0; row < 32; ++row)
        snaps.setSnapshotValue (GAIN, (float) row / 4.0f, row);

    advance (1000);
    drag (LO_BOOST, 3.0f); // row 0 now holds LO BOOST 3
    advance (1000);
    drag (SNAPSHOT, 5.0f);
    store->runPendingRecall(); // recall of row 5 inside the merge window
    // Taken after the recall has run, so it describes the finished switch. The redo at the end
    // must reproduce this text exactly.
    const auto rowsBefore = store->writeState().toXmlString();

    // Emptied here so that the front and back checked below come from the undo alone.
    codes.clear();
    command ("undo");
    EXPECT_EQ (store->getAutomatableValue (SNAPSHOT), 0.0f);
    EXPECT_EQ (snaps.getCurrentRow(), 0);
    EXPECT_EQ (store->getAutomatableValue (GAIN), 0.0f);
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 3.0f);
    EXPECT_EQ (codes.front(), 5);
    EXPECT_EQ (codes.back(), 0);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_REDO), juce::var (true));

    // The recall the undo caused already ran: the message loop opens no new entry.
    advance (1000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (store->getNonAutomatableValue (CAN_REDO), juce::var (true));

    command ("redo");
    EXPECT_EQ (store->getAutomatableValue (SNAPSHOT), 5.0f);
    EXPECT_EQ (store->getAutomatableValue (GAIN), 1.25f);
    EXPECT_EQ (store->writeState().toXmlString(), rowsBefore);
}

TEST_F (StoreUndo, UndoToEqualValuesStillMovesAndRepublishes)
{
    advance (1000);
    drag (GAIN, 2.0f);
    store->setAutomatableValue (nullptr, GAIN, 0.0f); // no gesture: edits the current entry only
    // Drops what the drag and the plain write recorded, leaving just the events of the undo to be
    // checked.
    recorder.events.clear();

    command ("undo");
    // GAIN is 0 in both entries, so there is no value change to report. The undo still moves the
    // position, which the two flags below confirm.
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (store->getNonAutomatableValue (CAN_UNDO), juce::var (false));
    EXPECT_EQ (store->getNonAutomatableValue (CAN_REDO), juce::var (true));
    EXPECT_TRUE (command ("undo")) << "at the first entry: handled, nothing happens";
}

// Every row's values apart from the shared SNAPSHOT column.
static std::vector<float> rowsOf (KVQqParamsManager& s)
{
    std::vector<float> cells;
    // Cells are stored row after row, and SNAPSHOT is written as 0 rather than skipped. That keeps
    // every row NUM_AUTOMATABLE_PARAMS long, which changedCells relies on to turn a position back
    // into row and index.
    for (int row = 0; row < SnapshotStore::numRows; ++row)
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            cells.push_back (i == SNAPSHOT ? 0.0f : s.getSnapshots().getSnapshotValue (i, row));
    return cells;
}

// "row:index was->now" for every cell that moved; empty when none did.
static juce::String changedCells (const std::vector<float>& before, const std::vector<float>& after)
{
    juce::String d;
    // Both vectors must have the same length, since the bound comes from before alone. The
    // comparison is exact, with no tolerance, so even a rounding difference is reported.
    for (size_t c = 0; c < before.size(); ++c)
        if (before[c] != after[c])
            d << (int) c / NUM_AUTOMATABLE_PARAMS << ":" << (int) c % NUM_AUTOMATABLE_PARAMS
              << " " << before[c] << "->" << after[c] << "  ";
    return d;
}

TEST_F (StoreUndo, SnapshotSwitchAndItsRecallNeverMixRowsWhateverTheTiming)
{
    struct Case
    {
        const char* name;
        // True switches through a drag; false writes SNAPSHOT with no gesture around it, the way
        // the host changes are played here.
        bool gestured;
        bool viaRow3;
        int msBeforeChange;
        int msBeforeRecall;
        // Skips the settle between the switch and the undo, so the undo comes straight after the
        // change.
        bool undoBeforeRecall;
        int steps; // a switch recalls at once, so two switches are two steps
    };
    const Case cases[] {
        // clang-format off
        { "host change, late recall",          false, false, 600,  1000, false, 1 },
        { "host change after a quiet spell",   false, false, 1000, 0,    false, 1 },
        { "host change, undo before recall",   false, false, 1000, 0,    true,  1 },
        { "two host changes, one late recall", false, true,  1000, 1000, false, 2 },
        { "user selection, late recall",       true,  false, 1000, 1000, false, 1 },
        // clang-format on
    };

    for (auto& c : cases)
    {
        TearDown();
        SetUp();
        auto& snaps = store->getSnapshots();
        // Starts at 1 so row 0 keeps its defaults. Row 5 then holds GAIN 1.25 and THD 5, the
        // values expected after the redo.
        for (int row = 1; row < SnapshotStore::numRows; ++row)
        {
            snaps.setSnapshotValue (GAIN, (float) row / 4.0f, row);
            snaps.setSnapshotValue (THD, (float) row, row);
        }

        advance (1000);
        drag (LO_BOOST, 3.0f); // a step of its own, in row 0
        advance (c.msBeforeChange);

        if (c.viaRow3)
        {
            store->setAutomatableValue (nullptr, SNAPSHOT, 3.0f);
            advance (1000);
        }

        if (c.gestured)
            drag (SNAPSHOT, 5.0f);
        else
            store->setAutomatableValue (nullptr, SNAPSHOT, 5.0f);

        advance (c.msBeforeRecall);
        if (! c.undoBeforeRecall)
            settle();

        const auto rows = rowsOf (*store);
        // Undoes the switches and no more. One further undo would take back the LO_BOOST drag,
        // which is why 3 is still expected in row 0.
        for (int s = 0; s < c.steps; ++s)
            command ("undo");
        settle();
        EXPECT_EQ (changedCells (rows, rowsOf (*store)).toStdString(), "") << c.name << ": undo wrote one row's values into another";
        EXPECT_EQ (snaps.getCurrentRow(), 0) << c.name;
        EXPECT_EQ (store->getAutomatableValue (GAIN), 0.0f) << c.name;
        EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 3.0f) << c.name;

        for (int s = 0; s < c.steps; ++s)
            command ("redo");
        settle();
        EXPECT_EQ (changedCells (rows, rowsOf (*store)).toStdString(), "") << c.name << ": redo";
        EXPECT_EQ (snaps.getCurrentRow(), 5) << c.name;
        EXPECT_EQ (store->getAutomatableValue (GAIN), 1.25f) << c.name;
        EXPECT_EQ (store->getAutomatableValue (THD), 5.0f) << c.name;
    }
}

TEST_F (StoreUndo, AnEditAndASnapshotSwitchInsideTheMergeWindowAreTwoSteps)
{
    // Edit in row 0, then select snapshot 5 within 100 ms.
    advance (1000);
    drag (LO_BOOST, 3.0f);
    advance (100);
    // SNAPSHOT counts rows from zero, so 4 is the fifth snapshot. Two plain drags 100 ms apart
    // would merge; a switch has to start a new step even so.
    drag (SNAPSHOT, 4.0f);
    settle();
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 0.0f) << "row 4 recalled";
    // Row 0 holds LO_BOOST 3 and row 4 holds 0. Undoing or redoing the switch changes the current
    // row but no cell, so both are compared with this same copy.
    const auto rows = rowsOf (*store);

    command ("undo");
    settle();
    EXPECT_EQ (changedCells (rows, rowsOf (*store)).toStdString(), "") << "undo of the switch";
    EXPECT_EQ (store->getSnapshots().getCurrentRow(), 0);
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 3.0f) << "row 0 keeps its edit";

    command ("redo");
    settle();
    EXPECT_EQ (changedCells (rows, rowsOf (*store)).toStdString(), "") << "redo of the switch";
    EXPECT_EQ (store->getSnapshots().getCurrentRow(), 4);
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 0.0f);

    // Now an edit within 100 ms of the recall: a step of its own, in row 4.
    advance (100);
    drag (LO_BOOST, 6.0f);
    const auto edited = rowsOf (*store);

    command ("undo");
    settle();
    EXPECT_EQ (changedCells (rows, rowsOf (*store)).toStdString(), "") << "undo of the edit after the switch";
    EXPECT_EQ (store->getSnapshots().getCurrentRow(), 4);
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 0.0f);

    command ("redo");
    settle();
    EXPECT_EQ (changedCells (edited, rowsOf (*store)).toStdString(), "") << "redo of the edit";
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 6.0f);

    // The first undo takes back the edit in row 4, the second the switch. The original LO_BOOST
    // drag is a third step and stays applied.
    command ("undo");
    command ("undo");
    settle();
    EXPECT_EQ (store->getSnapshots().getCurrentRow(), 0) << "two steps back is row 0 again";
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 3.0f);
}

TEST_F (StoreUndo, AnEditRightAfterASnapshotSwitchIsAStepOfItsOwn)
{
    advance (1000);
    drag (SNAPSHOT, 4.0f);
    settle();
    const auto switched = rowsOf (*store);
    advance (100);
    drag (LO_BOOST, 6.0f);
    const auto edited = rowsOf (*store);

    command ("undo");
    settle();
    EXPECT_EQ (changedCells (switched, rowsOf (*store)).toStdString(), "") << "the edit leaves row 4 with the undo";
    EXPECT_EQ (store->getSnapshots().getCurrentRow(), 4);
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 0.0f);

    command ("redo");
    settle();
    EXPECT_EQ (changedCells (edited, rowsOf (*store)).toStdString(), "");
    EXPECT_EQ (store->getAutomatableValue (LO_BOOST), 6.0f);
}

// The store hears a parameter's last host write only, where a model of the
// same calls hears each of them: a value changed and changed back between
// gestures leaves the two histories alike, inside an open gesture it does not
// (that gesture now changed something, and its end keeps the merge window).
TEST (UndoHistoryEquality, AChangeUndoneBetweenGesturesLeavesNoDifference)
{
    const KVQqUndoManager::Entry defaults {};
    struct Case
    {
        const char* what;
        bool insideAGesture;
        // The expected result of ==, both right after the writes and again after the later
        // gestures.
        bool alike;
    };
    for (const auto& c : { Case { "between gestures", false, true }, Case { "inside a gesture", true, false } })
    {
        KVQqUndoManager everyWrite, lastWrite;
        for (auto* h : { &everyWrite, &lastWrite })
        {
            h->start (defaults, 0.0);
            if (c.insideAGesture)
                h->gesture (GAIN, true, 100.0);
        }
        // One history sees MAKEUP go to 25 and back, the other just the final 0, which is already
        // the default. Both end with equal values, so a difference can come only from what the
        // open gesture remembers.
        everyWrite.valueChanged (MAKEUP, 25.0f, 200.0);
        everyWrite.valueChanged (MAKEUP, 0.0f, 200.0);
        lastWrite.valueChanged (MAKEUP, 0.0f, 200.0);
        EXPECT_EQ (everyWrite == lastWrite, c.alike) << c.what;

        // The next gestures (one that changes nothing, then a drag) leave them as alike as they were.
        for (auto* h : { &everyWrite, &lastWrite })
        {
            // Inside a gesture, GAIN has been open since 100 and needs only its end. The other
            // case opens and closes it here, giving a gesture that changes nothing.
            if (! c.insideAGesture)
                h->gesture (GAIN, true, 300.0);
            h->gesture (GAIN, false, 300.0);
            // 700 is 400 after the gesture ended at 300, close enough for a merge window kept by
            // that gesture to affect this drag.
            h->gesture (THD, true, 700.0);
            h->valueChanged (THD, 5.0f, 700.0);
            h->gesture (THD, false, 700.0);
        }
        EXPECT_EQ (everyWrite == lastWrite, c.alike) << c.what << ", after the next gestures";
    }
}
