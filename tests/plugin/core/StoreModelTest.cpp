/*
 * Checks how undo, redo and snapshot recall act on each other, at three levels. StoreModel is fed
 * entries directly, each with its own time; the store is driven by drags and commands under a
 * clock the test advances; and whole processors are run with a restored session or a simulated
 * unit. Most checks turn the state into one line of text, so that a live value, the stored cells
 * and the undo state are compared together. What the tests share is the rule that an undo step
 * covers the live value and the selected snapshot's cell, which can differ once a recall flag is
 * off.
 */
#include "support/StoreOrderingFixture.h"
#include "support/UnitLinkFixture.h"
#include "library/params/VtDawParameter.h"

namespace
{
// Index -1 stands for kinds that name no parameter, such as undo and redo. Fields outside this
// list, like starting and row, keep their defaults until the caller sets them.
StoreModel::Entry entry (StoreModel::Entry::Kind kind, int index = -1, float value = 0.0f, double timeMs = 0.0)
{
    StoreModel::Entry e;
    e.kind = kind;
    e.index = index;
    e.value = value;
    e.timeMs = timeMs;
    return e;
}

// One user drag in the model: a gesture with a value change inside.
void dragIn (StoreModel& m, int index, float value, double timeMs)
{
    // Only this first entry is marked as starting; the same kind without the mark, after the
    // value, closes the gesture. The steps counted in the tests rely on both ends being there.
    auto begin = entry (StoreModel::Entry::gesture, index, 0.0f, timeMs);
    begin.starting = true;
    m.apply (begin);
    m.apply (entry (StoreModel::Entry::setValue, index, value, timeMs));
    m.apply (entry (StoreModel::Entry::gesture, index, 0.0f, timeMs));
}

// LO BOOST as heard and as snapshots 1 and 5 store it.
std::string loBoost (const StoreModel& m)
{
    // Rows count from 0, so row4 in the text is snapshot 5.
    const auto& rows = m.getSnapshots();
    return (juce::String ("live ") + juce::String (m.getValue (LO_BOOST), 1) + " row0 " + juce::String (rows.getSnapshotValue (LO_BOOST, 0), 1) + " row4 " + juce::String (rows.getSnapshotValue (LO_BOOST, 4), 1) + " selected " + juce::String (rows.getCurrentRow()))
        .toStdString();
}
} // namespace

//==============================================================================
// The model: what a value whose recall flag is off does to the snapshots and
// to the undo history.

TEST (StoreModel, UndoAndRedoOfAnEditPutBackWhatTheSnapshotStoredAsWellAsWhatWasHeard)
{
    StoreModel m;
    double t = 1000.0;
    // Snapshot 5 is selected first so that the 7 is stored in row 4. Going back to row 0 while the
    // flag is still on recalls its 0, which leaves the live value and row 4 different before the
    // flag goes off.
    dragIn (m, SNAPSHOT, 4.0f, t += 1000);
    dragIn (m, LO_BOOST, 7.0f, t += 1000);
    dragIn (m, SNAPSHOT, 0.0f, t += 1000);
    // The entry's value stays at 0, which turns the recall flag off.
    auto flagOff = entry (StoreModel::Entry::recallFlag, LO_BOOST);
    m.apply (flagOff);

    dragIn (m, SNAPSHOT, 4.0f, t += 1000);
    ASSERT_EQ (loBoost (m), "live 0.0 row0 0.0 row4 7.0 selected 4") << "the switch keeps LO BOOST live and snapshot 5's 7";

    struct Step
    {
        const char* what;
        StoreModel::Entry::Kind kind;
        const char* expected;
    };
    // The steps run on one model, each starting where the last one ended. Undoing the edit has to
    // restore two different values, live 0 and row 4's 7; putting back the live value and copying
    // it into the selected row would leave 0 there and lose the 7. Undoing the switch then moves
    // the selection alone.
    const Step steps[] {
        // clang-format off
        { "an edit in snapshot 5",       StoreModel::Entry::setValue, "live 2.0 row0 0.0 row4 2.0 selected 4" },
        { "its undo",                    StoreModel::Entry::undo,  "live 0.0 row0 0.0 row4 7.0 selected 4" },
        { "its redo",                    StoreModel::Entry::redo,  "live 2.0 row0 0.0 row4 2.0 selected 4" },
        { "undo again",                  StoreModel::Entry::undo,  "live 0.0 row0 0.0 row4 7.0 selected 4" },
        { "undo of the switch",          StoreModel::Entry::undo,  "live 0.0 row0 0.0 row4 7.0 selected 0" },
        { "redo of the switch",          StoreModel::Entry::redo,  "live 0.0 row0 0.0 row4 7.0 selected 4" },
        // clang-format on
    };

    for (const auto& s : steps)
    {
        // setValue stands for a whole drag here, so that the edit forms one undo step; undo and
        // redo go in as single entries.
        if (s.kind == StoreModel::Entry::setValue)
            dragIn (m, LO_BOOST, 2.0f, t += 1000);
        else
            m.apply (entry (s.kind, -1, 0.0f, t += 1000));

        EXPECT_EQ (loBoost (m), s.expected) << s.what;
    }
}

TEST (StoreModel, ACellSetInTheSelectedSnapshotIsHeardAndOneSetElsewhereIsNot)
{
    StoreModel m;
    auto cell = entry (StoreModel::Entry::setCell, LO_BOOST, 3.0f);
    cell.row = 4;
    // apply returns what changed in the live values. Row 4 is not selected, so storing 3 there
    // marks no parameter.
    EXPECT_TRUE (m.apply (cell).values.none());
    EXPECT_EQ (loBoost (m), "live 0.0 row0 0.0 row4 3.0 selected 0");

    cell.row = 0;
    EXPECT_TRUE (m.apply (cell).values[LO_BOOST]);
    EXPECT_EQ (loBoost (m), "live 3.0 row0 3.0 row4 3.0 selected 0");
}

//==============================================================================
// Through the store: undo right after an undo, a session just opened, a
// snapshot visited with its recall flag off.

using StoreUndoAndSnapshots = StoreFixture;

namespace
{
std::string heard (KVQqParamsManager& s)
{
    // The casts through bool to int print the two history flags as 1 or 0.
    return (juce::String ("GAIN ") + juce::String (s.getAutomatableValue (GAIN), 1) + " THD " + juce::String (s.getAutomatableValue (THD), 1) + " MAKEUP " + juce::String (s.getAutomatableValue (MAKEUP), 1) + " undo " + juce::String ((int) (bool) s.getNonAutomatableValue (CAN_UNDO)) + " redo " + juce::String ((int) (bool) s.getNonAutomatableValue (CAN_REDO)))
        .toStdString();
}
} // namespace

TEST_F (StoreUndoAndSnapshots, AnEditSoonAfterAnUndoOrRedoIsAStepOfItsOwnAndDropsTheRedoBranch)
{
    struct Case
    {
        bool afterRedo;
        int msAfter;
        const char* edited; // right after the edit
        const char* undone; // after one undo of it
        const char* redone; // and its redo
    };
    // Traced for the first row: GAIN goes to 2, undo takes it to 0, and THD goes to 30 after 100
    // ms. The edit drops GAIN's redo, so one undo returns THD to 0 and leaves nothing further to
    // undo. The longer waits must give the same result. In the last row GAIN and THD are both back
    // in the history before MAKEUP is edited, so undoing MAKEUP still leaves steps to undo.
    const Case cases[] {
        // clang-format off
        { false, 100,  "GAIN 0.0 THD 30.0 MAKEUP 0.0 undo 1 redo 0", "GAIN 0.0 THD 0.0 MAKEUP 0.0 undo 0 redo 1", "GAIN 0.0 THD 30.0 MAKEUP 0.0 undo 1 redo 0" },
        { false, 250,  "GAIN 0.0 THD 30.0 MAKEUP 0.0 undo 1 redo 0", "GAIN 0.0 THD 0.0 MAKEUP 0.0 undo 0 redo 1", "GAIN 0.0 THD 30.0 MAKEUP 0.0 undo 1 redo 0" },
        { false, 450,  "GAIN 0.0 THD 30.0 MAKEUP 0.0 undo 1 redo 0", "GAIN 0.0 THD 0.0 MAKEUP 0.0 undo 0 redo 1", "GAIN 0.0 THD 30.0 MAKEUP 0.0 undo 1 redo 0" },
        { false, 1200, "GAIN 0.0 THD 30.0 MAKEUP 0.0 undo 1 redo 0", "GAIN 0.0 THD 0.0 MAKEUP 0.0 undo 0 redo 1", "GAIN 0.0 THD 30.0 MAKEUP 0.0 undo 1 redo 0" },
        { true,  100,  "GAIN 2.0 THD 30.0 MAKEUP 3.0 undo 1 redo 0", "GAIN 2.0 THD 30.0 MAKEUP 0.0 undo 1 redo 1", "GAIN 2.0 THD 30.0 MAKEUP 3.0 undo 1 redo 0" },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.afterRedo ? "redo" : "undo") + ", then an edit " + juce::String (c.msAfter) + " ms later");
        // The fixture is already set up when the test body starts, so it is torn down first; each
        // case then gets a fresh store with an empty history.
        TearDown();
        SetUp();
        advance (1000);
        drag (GAIN, 2.0f);

        if (c.afterRedo)
        {
            advance (1000);
            drag (THD, 30.0f);
            advance (100);
            command ("undo");
            advance (100);
            command ("redo");
            advance (c.msAfter);
            drag (MAKEUP, 3.0f);
        }
        else
        {
            advance (100);
            command ("undo");
            advance (c.msAfter);
            drag (THD, 30.0f);
        }

        EXPECT_EQ (heard (*store), c.edited);
        // Redo is tried before any undo: had the old branch survived the edit, this would bring it
        // back and change the text.
        command ("redo");
        EXPECT_EQ (heard (*store), c.edited) << "nothing left to redo";
        command ("undo");
        EXPECT_EQ (heard (*store), c.undone);
        command ("redo");
        EXPECT_EQ (heard (*store), c.redone);
    }
}

TEST_F (StoreUndoAndSnapshots, ARestoreIntoAFreshHistoryIsWhereItStartsAndALaterOneIsAStep)
{
    auto saved = makeStore();
    drag (GAIN, 6.0f, saved.get());
    const auto session = blobOf (saved->writeState());

    struct Case
    {
        const char* what;
        bool editFirst;
        const char* restored;
        const char* undone;
    };
    // In the second case the restore replaces THD 30 with the session's 0 and sets GAIN to 6. One
    // undo takes back both at once, and undo stays available because the THD drag is still a step
    // below it.
    const Case cases[] {
        // clang-format off
        { "a session opened in a new instance", false, "GAIN 6.0 THD 0.0 MAKEUP 0.0 undo 0 redo 0", "GAIN 6.0 THD 0.0 MAKEUP 0.0 undo 0 redo 0" },
        { "a state put back after an edit",     true,  "GAIN 6.0 THD 0.0 MAKEUP 0.0 undo 1 redo 0", "GAIN 0.0 THD 30.0 MAKEUP 0.0 undo 1 redo 1" },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        SetUp();

        if (c.editFirst)
        {
            advance (1000);
            drag (THD, 30.0f);
        }

        advance (1000);
        restoreOnAHostThread (*store, session);
        store->deliverPendingHostWrites();
        EXPECT_EQ (heard (*store), c.restored);

        command ("undo");
        EXPECT_EQ (heard (*store), c.undone);
        EXPECT_EQ (store->getSnapshots().getSnapshotValue (GAIN, 0), store->getAutomatableValue (GAIN)) << "snapshot 1 keeps what is heard";
    }
}

TEST_F (StoreUndoAndSnapshots, VisitingASnapshotWithARecallFlagOffKeepsWhatItStores)
{
    // For each of the twelve flags: a value other than the default stored in
    // snapshot 5, the flag off, snapshot 5 visited and left.
    for (int flag = 0; flag < StoreModel::numRecallFlags; ++flag)
    {
        // The recall flags run parallel to the first parameters, so one number serves as parameter
        // index here and as offset from SNAPSHOT_ENGAGE below. The cast to a reference throws if
        // the parameter is of another type, rather than yielding null.
        const auto& range = dynamic_cast<juce::VtDawParameter&> (*store->getHostParameter (flag)).getRange();
        const auto fallback = (float) KVQqParamsManager::getDefaultValue (flag);
        // Takes the end of the range unless that is the default, so the stored value differs from
        // the default: for a range of 0 to 10, a default of 0 stores 10 and a default of 10 stores
        // 0.
        const auto stored = fallback == (float) range.end ? (float) range.start : (float) range.end;

        for (const bool leaveByUndo : { false, true })
        {
            SCOPED_TRACE (juce::String (AutomatableParamNames[flag]) + (leaveByUndo ? ", left by undo" : ", left by a switch"));
            TearDown();
            SetUp();
            advance (1000);
            drag (SNAPSHOT, 4.0f);
            drag (flag, stored);
            advance (1000);
            drag (SNAPSHOT, 0.0f);
            // The flag goes off only after the return to snapshot 1, whose recall put the default
            // back into the live value. Otherwise the live value would equal the stored one and
            // the visit below would prove nothing.
            store->setNonAutomatableValue (nullptr, SNAPSHOT_ENGAGE + flag, false);

            advance (1000);
            drag (SNAPSHOT, 4.0f);
            EXPECT_EQ (store->getAutomatableValue (flag), fallback) << "not recalled: the live value stays";

            advance (1000);
            if (leaveByUndo)
                command ("undo");
            else
                drag (SNAPSHOT, 0.0f);
            settle();

            EXPECT_EQ (store->getSnapshots().getCurrentRow(), 0);
            EXPECT_EQ (store->getSnapshots().getSnapshotValue (flag, 4), stored) << "snapshot 5's cell";

            // With the flag on again, the switch copies the cell into the live value, so a cell
            // overwritten during the visit would be heard here.
            store->setNonAutomatableValue (nullptr, SNAPSHOT_ENGAGE + flag, true);
            advance (1000);
            drag (SNAPSHOT, 4.0f);
            EXPECT_EQ (store->getAutomatableValue (flag), stored) << "recalled with the flag back on";
        }
    }
}

//==============================================================================
// Through a processor, as a host opens a session, and through a unit.

using ProcessorUndo = ProcessorFixture;

TEST_F (ProcessorUndo, ASessionTheHostOpensHasNothingToUndo)
{
    edit (*processor, GAIN, 6.0f);
    const auto session = stateOf (*processor);

    // The host makes an instance and restores the session into it at once.
    auto opened = makeProcessor();
    // The restore is the first thing this instance sees, so it becomes the start of its history
    // and not a step.
    opened->setStateInformation (session.getData(), (int) session.getSize());
    settle (*opened);
    auto& s = opened->getProductParams();
    EXPECT_EQ (s.getNonAutomatableValue (CAN_UNDO), juce::var (false));

    // The command is sent although undo is reported as unavailable, to show that it leaves both
    // the live value and the stored cell at 6.
    opened->postCommand (std::make_unique<juce::VtCommand> (juce::Identifier ("undo")));
    opened->dispatchPendingCommand();
    settle (*opened);
    EXPECT_EQ (s.getAutomatableValue (GAIN), 6.0f);
    EXPECT_EQ (s.getSnapshots().getSnapshotValue (GAIN, 0), 6.0f);
}

using UnitUndo = UnitLinkFixture;

TEST_F (UnitUndo, AKnobTurnedOnTheUnitRightAfterAnUndoIsAStepAndRedoSendsNothingBack)
{
    constexpr int loCutByte = 13;
    auto unit = attach (1053);
    auto& p = addProcessor();
    auto& s = p.getProductParams();
    // The store has to run on the fixture's clock, or the advances below would not space its undo
    // steps and gestures.
    s.setClock (clock);
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (manualReports (*unit));

    // Hands the command straight to the store, without the processor's command queue, so its
    // effect can be checked as soon as the call returns.
    const auto run = [&s] (const char* id) {
        juce::VtCommand c { juce::Identifier (id) };
        s.handleCommand (&c);
    };
    const auto state = [&s] {
        return (juce::String ("GAIN ") + juce::String (s.getAutomatableValue (GAIN), 1) + " LO CUT " + juce::String (s.getAutomatableValue (LO_CUT), 1) + " redo " + juce::String ((int) (bool) s.getNonAutomatableValue (CAN_REDO)))
            .toStdString();
    };

    clock.advance (1000);
    ProcessorFixture::edit (p, GAIN, 2.0f);
    clock.advance (100);
    run ("undo");
    clock.advance (100);

    // The turn is in the report the undo's GAIN goes out with.
    ParamsRecorder heard;
    s.addAutomatableListener (&heard, LO_CUT, true);
    // The unit counts in tenths: 55 in this byte is LO CUT 5.5 in the store.
    unit->setControl (unitControl (loCutByte), 55);
    ASSERT_TRUE (report (*unit));
    ASSERT_TRUE (waitFor ([&] { return heard.count (ParamsEvent::change) > 0; }));
    // No end of the turn is sent by the test; the gesture closes once the clock has moved on
    // without another change.
    clock.advance (300);
    ASSERT_TRUE (waitFor ([&] { return heard.count (ParamsEvent::gestureEnd) == 1; })) << "the unit's gesture closes";
    s.removeAutomatableListener (&heard, LO_CUT);
    pump();
    EXPECT_EQ (state(), "GAIN 0.0 LO CUT 5.5 redo 0");

    // Replies from before the redo are dropped, so the loop below looks only at what is sent after
    // it.
    unit->clearOutputs();
    run ("redo");
    EXPECT_EQ (state(), "GAIN 0.0 LO CUT 5.5 redo 0") << "nothing to redo";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (report (*unit));
    for (auto& r : replies (*unit))
        EXPECT_EQ ((int) r.payloadByte (loCutByte), 55) << "the unit is sent back a value it no longer shows";

    // The turn is now the latest step: LO CUT goes from 5.5 to 0 and the byte from 55 to 0. GAIN
    // stays at 0, since its own step was undone earlier and the turn dropped its redo.
    run ("undo");
    ASSERT_TRUE (report (*unit));
    EXPECT_EQ ((int) unit->getPayloadByte (loCutByte), 0) << "the knob's turn is undone on the unit";
    EXPECT_EQ (state(), "GAIN 0.0 LO CUT 0.0 redo 1");
}
