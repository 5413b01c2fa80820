#include "support/StoreFixture.h"

using StoreUndo = StoreFixture;

TEST_F (StoreUndo, DragsMergeInsideTheWindowAndSplitAfterIt)
{
    struct Case { int gapMs; int expectedSteps; };
    for (auto c : { Case { 300, 1 }, Case { 600, 2 }, Case { 500, 1 } })
    {
        TearDown();
        SetUp();
        advance (1000);
        drag (GAIN, 1.0f);
        advance (c.gapMs);
        drag (GAIN, 2.0f);

        int steps = 0;
        while (store->getUndoHistory().canUndo() && steps < 10)
        {
            command ("undo");
            ++steps;
        }
        EXPECT_EQ (steps, c.expectedSteps) << c.gapMs;
        EXPECT_EQ (store->getAutomatableValue (GAIN), 0.0f);
    }
}

TEST_F (StoreUndo, OverlappingGesturesAndBulkOperationsAreOneStep)
{
    advance (1000);
    store->beginGesture (nullptr, GAIN);
    advance (700);
    store->beginGesture (nullptr, THD);
    store->endGesture (nullptr, GAIN);
    advance (700);
    store->endGesture (nullptr, THD);
    EXPECT_EQ (store->getUndoHistory().getNumEntries(), 2);

    advance (1000);
    command ("copy");
    command ("paste");   // 18 gestures in a row
    EXPECT_EQ (store->getUndoHistory().getNumEntries(), 3);
}

TEST_F (StoreUndo, KeepsThirtyTwoStepsAndANewChangeDropsTheRedoBranch)
{
    for (int i = 1; i <= 40; ++i)
    {
        advance (1000);
        drag (THD, (float) i);
    }

    int steps = 0;
    while (command ("undo") && store->getNonAutomatableValue (CAN_UNDO) == juce::var (true))
        ++steps;
    EXPECT_EQ (steps + 1, 32);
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
    for (int row = 0; row < 32; ++row)
        snaps.setSnapshotValue (GAIN, (float) row / 4.0f, row);

    advance (1000);
    drag (LO_BOOST, 3.0f);                      // row 0 now holds LO BOOST 3
    advance (1000);
    drag (SNAPSHOT, 5.0f);
    store->runPendingRecall();                  // recall of row 5 inside the merge window
    const auto rowsBefore = store->writeState().toXmlString();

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
    store->setAutomatableValue (nullptr, GAIN, 0.0f);   // no gesture: edits the current entry only
    recorder.events.clear();

    command ("undo");
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (store->getNonAutomatableValue (CAN_UNDO), juce::var (false));
    EXPECT_EQ (store->getNonAutomatableValue (CAN_REDO), juce::var (true));
    EXPECT_TRUE (command ("undo")) << "at the first entry: handled, nothing happens";
}
