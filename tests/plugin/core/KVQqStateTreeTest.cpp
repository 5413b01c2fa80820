/*
 * Pins how the parameter store is saved to a ValueTree and restored from its bytes, and how a
 * restore meets edits, host writes and snapshot recalls. The helpers build small trees by hand,
 * blobOf turns them into the bytes readState takes, and the checks then read the store's live
 * values, snapshot rows and settings. The StoreState tests cover the layout, bad input and
 * restores from a host thread; the StoreOrdering tests cover interleavings, several staged by a
 * callback that fires inside a telling. Deferred work is run by explicit calls such as settle,
 * runPendingRestoreAnnouncement and deliverPendingHostWrites, so their order is part of what a
 * test states.
 */
#include "support/StoreOrderingFixture.h"
#include "plugin/core/ValueTreeBlobCheck.h"
#include "library/params/VtDawParameter.h"
#include <deque>

using StoreState = StoreFixture;

namespace
{
// Builds one row by hand. The entries carry no NAME, unlike those writeState makes, so a value
// that is restored from such a tree was found by its PARAM_ID alone.
juce::ValueTree snapshotTree (int snapNo, std::initializer_list<std::pair<int, juce::var>> params)
{
    juce::ValueTree s ("SNAPSHOT");
    s.setProperty ("SNAP_NO", snapNo, nullptr);
    for (auto& [id, value] : params)
    {
        juce::ValueTree p ("PARAM");
        p.setProperty ("PARAM_ID", id, nullptr);
        // A void var stands for an entry without VALUE, which the reader treats differently from a
        // VALUE it cannot use: see the last two cases of ValuesFromATreeAreSanitised.
        if (! value.isVoid())
            p.setProperty ("VALUE", value, nullptr);
        s.appendChild (p, nullptr);
    }
    return s;
}

// The SETTINGS counterpart of snapshotTree. VALUE is written as given, with its own type, so a
// test can hand the reader a string or a NaN where a number belongs.
juce::ValueTree settingsTree (std::initializer_list<std::pair<int, juce::var>> settings)
{
    juce::ValueTree s ("SETTINGS");
    for (auto& [id, value] : settings)
    {
        juce::ValueTree p ("NA_PARAM");
        p.setProperty ("PARAM_ID", id, nullptr);
        p.setProperty ("VALUE", value, nullptr);
        s.appendChild (p, nullptr);
    }
    return s;
}

// Joins hand-made parts under a root of the given type. The default is the type writeState uses;
// other types let a test try an older or an unknown version.
juce::ValueTree rootWith (std::initializer_list<juce::ValueTree> children, const char* type = "KVQq_VT_1_0_6_BUILD")
{
    juce::ValueTree root (type);
    // A ValueTree is a handle to a shared node, and a node has one parent at most. Appending
    // copies leaves the caller's trees without a parent, so they could be put under another root.
    for (auto& c : children)
        root.appendChild (c.createCopy(), nullptr);
    return root;
}
} // namespace

// Fixes the saved form by position as well as by name: children 0 to 31 are the snapshot rows, 32
// the settings and 33 the live values, 34 in all. Other tests index straight into this order, for
// example getChild (0).getChild (GAIN), so moving a child breaks them too.
TEST_F (StoreState, WritesTheDocumentedLayout)
{
    const auto tree = store->writeState();
    EXPECT_TRUE (tree.hasType ("KVQq_VT_1_0_6_BUILD"));
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 34);

    // Lists the names in stored order, so comparing with the expected array checks which
    // properties exist, their number and their order at once.
    const auto propertyNames = [] (const juce::ValueTree& t) {
        juce::StringArray names;
        for (int p = 0; p < t.getNumProperties(); ++p)
            names.add (t.getPropertyName (p).toString());
        return names;
    };
    const juce::StringArray entry { "NAME", "PARAM_ID", "VALUE" };

    for (int s = 0; s < 32; ++s)
    {
        SCOPED_TRACE ("snapshot " + juce::String (s));
        const auto snap = tree.getChild (s);
        EXPECT_TRUE (snap.hasType ("SNAPSHOT"));
        EXPECT_EQ (propertyNames (snap), juce::StringArray ("SNAP_NO"));
        // The type is checked apart from the value because the cast below would accept a double or
        // a numeric string as well.
        EXPECT_TRUE (snap["SNAP_NO"].isInt());
        EXPECT_EQ ((int) snap["SNAP_NO"], s);
        ASSERT_EQ (snap.getNumChildren(), 19);

        // The position of an entry equals its PARAM_ID, which is what lets a parameter index be
        // used as a child index elsewhere in these tests.
        for (int i = 0; i < 19; ++i)
        {
            const auto param = snap.getChild (i);
            EXPECT_TRUE (param.hasType ("PARAM"));
            EXPECT_EQ (propertyNames (param), entry);
            EXPECT_TRUE (param["PARAM_ID"].isInt());
            EXPECT_EQ ((int) param["PARAM_ID"], i);
            EXPECT_TRUE (param["VALUE"].isDouble()) << "index " << i;
        }
    }
    EXPECT_EQ (tree.getChild (31).getChild (10)["NAME"].toString(), "HPF FREQUENCY");

    // Every value but the unit's meters, the analyser window flag, the chart
    // cursor, the audition band and the drag values, in index order.
    std::vector<int> expectedIds;
    // There are 57 indices from 0 to 56. Left out are 33 to 36 (4), 44 and 46 (2) and 48 to 54
    // (7), 13 in all, which leaves the 44 asserted below.
    for (int j = 0; j <= 56; ++j)
        if (! ((j >= 33 && j <= 36) || j == 44 || j == 46 || (j >= 48 && j <= 54)))
            expectedIds.push_back (j);
    // Guards the list itself, so that a slip in the condition above is not mistaken for a fault in
    // the saved settings.
    ASSERT_EQ (expectedIds.size(), 44u);

    const auto settings = tree.getChild (32);
    EXPECT_TRUE (settings.hasType ("SETTINGS"));
    EXPECT_EQ (settings.getNumProperties(), 0);
    std::vector<int> ids;
    for (const auto& na : settings)
    {
        EXPECT_TRUE (na.hasType ("NA_PARAM"));
        EXPECT_EQ (propertyNames (na), entry);
        ids.push_back ((int) na["PARAM_ID"]);
    }
    // Comparing whole vectors also catches an entry that is out of order or saved twice, not just
    // one that is missing.
    EXPECT_EQ (ids, expectedIds);
    // The serial must be stored as a 64-bit value: one that needs more than 32 bits would be cut
    // if it were saved as a plain int.
    EXPECT_TRUE (settings.getChildWithProperty ("PARAM_ID", CONNECTED_DEV_SN)["VALUE"].isInt64());
    EXPECT_EQ (settings.getChildWithProperty ("PARAM_ID", SELECTED_PRESET)["NAME"].toString(), "SELECTED PRESET");

    // Last, the live values, as a snapshot holds its values.
    const auto live = tree.getChild (33);
    EXPECT_TRUE (live.hasType ("LIVE_PARAMS"));
    EXPECT_EQ (live.getNumProperties(), 0);
    ASSERT_EQ (live.getNumChildren(), 19);
    for (int i = 0; i < 19; ++i)
    {
        EXPECT_TRUE (live.getChild (i).hasType ("PARAM"));
        EXPECT_EQ (propertyNames (live.getChild (i)), entry);
        EXPECT_EQ ((int) live.getChild (i)["PARAM_ID"], i);
    }
}

// Live values and the selected row can differ, so they are saved apart. Here the row holds LO
// BOOST 7 while 0 is heard, and the table shows which of the two a restore makes live.
TEST_F (StoreState, TheLiveValuesAreRestoredAndAStateWithoutThemMakesTheSelectedRowLive)
{
    // Snapshot 5 stores LO BOOST 7 and is selected while LO BOOST's recall
    // flag kept 0 live.
    auto& snaps = store->getSnapshots();
    snaps.setSnapshotValue (LO_BOOST, 7.0f, 4);
    store->setNonAutomatableValue (nullptr, SNAPSHOT_LO_BOOST, false);
    // SNAPSHOT counts from 0, so the value 4 selects snapshot 5, whose cell was set in row 4
    // above.
    drag (SNAPSHOT, 4.0f);
    settle();
    auto saved = store->writeState();
    // The cases mean nothing unless live and row differ in the saved state, so the test stops here
    // if the recall did bring in the 7.
    ASSERT_EQ (store->getAutomatableValue (LO_BOOST), 0.0f);

    // Replaces just the live LO BOOST in a deep copy. The saved tree stays as it is, so one case
    // cannot leak into the next.
    const auto withLive = [&saved] (juce::var loBoost) {
        auto tree = saved.createCopy();
        tree.getChildWithName ("LIVE_PARAMS").getChild (LO_BOOST).setProperty ("VALUE", loBoost, nullptr);
        return tree;
    };
    // Without LIVE_PARAMS the reader has just the rows to go by, and the selected row's 7 is
    // expected to be heard.
    auto older = saved.createCopy();
    older.removeChild (older.getChildWithName ("LIVE_PARAMS"), nullptr);

    struct Case
    {
        const char* what;
        juce::ValueTree tree;
        float heard;
    };
    // A usable live value wins over the row: 3.35 is kept without snapping to a step and 12 is
    // clamped to 10. An unusable or absent one falls back to the 7 in row 4.
    const Case cases[] {
        // clang-format off
        { "as saved",                        saved,                                                      0.0f },
        { "off detent, kept",                withLive (3.35),                                            3.35f },
        { "above the range, clamped",        withLive (12.0),                                            10.0f },
        { "NaN dropped: the row's",          withLive (std::numeric_limits<double>::quiet_NaN()),        7.0f },
        { "a state older versions wrote",    older,                                                      7.0f },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        // A fresh store per case, so that a value heard afterwards comes from this blob and not
        // from the case before.
        auto other = makeStore();
        const auto blob = blobOf (c.tree);
        ASSERT_TRUE (other->readState (blob.getData(), blob.getSize(), false)) << c.what;
        settle (other.get());
        EXPECT_EQ (other->getAutomatableValue (LO_BOOST), c.heard) << c.what;
        EXPECT_EQ (other->getSnapshots().getCurrentRow(), 4) << c.what;
        // The live value must not be written back into the row while restoring, or the snapshot's
        // own 7 would be lost by saving and reopening.
        EXPECT_EQ (other->getSnapshots().getSnapshotValue (LO_BOOST, 4), 7.0f) << c.what << ": snapshot 5's cell";
        EXPECT_EQ (other->getAutomatableValue (SNAPSHOT), 4.0f) << c.what;
    }
}

// Fills the store with values that tell themselves apart, restores them into a second store and
// compares fingerprints. A swapped row or parameter would show up, which it would not if the cells
// held defaults.
TEST_F (StoreState, RoundTripsBetweenTwoFreshInstances)
{
    auto& snaps = store->getSnapshots();
    for (int row = 0; row < 32; ++row)
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            if (i != SNAPSHOT)
            {
                const auto range = dynamic_cast<juce::VtDawParameter*> (store->getHostParameter (i))->getRange();
                // With 19 parameters a row, row * 19 + i + 1 gives each cell its own number, from
                // 1 for row 0, index 0 to 608 for row 31, index 18. Divided by 700 it lies between
                // 0.001 and 0.87, strictly inside the range, so clamping cannot hide a difference.
                const auto fraction = (row * 19 + i + 1) / 700.0;
                snaps.setSnapshotValue (i, (float) (range.start + fraction * (range.end - range.start)), row);
            }
    store->setAutomatableValue (nullptr, SNAPSHOT, 3.0f);
    // The recall has to run before HI_CUT is edited. Run later, it could replace 7.85 with row 3's
    // cell and the off-detent value would not be tested.
    store->runPendingRecall();
    store->setAutomatableValue (nullptr, HI_CUT, 7.85f); // off detent
    // The values cover double, bool, int, int64 and string. The serial 0x1234567890 does not fit
    // in 32 bits, so narrowing it on the way would change it.
    for (auto [index, value] : { std::pair<int, juce::var> { SCALE_FACTOR, 1.25 }, { QUANTIZE_KNOBS, true }, { ANALYSER_RESOLUTION, 10 }, { CONNECTED_DEV_SN, (juce::int64) 0x1234567890LL }, { SELECTED_PRESET, "Warm Bus" }, { FIRMWARE_VERSION, 1.5 } })
        store->setNonAutomatableValue (nullptr, index, value);

    const auto blob = blobOf (store->writeState());
    auto other = makeStore();
    ASSERT_TRUE (other->readState (blob.getData(), blob.getSize(), false));
    settle (other.get());

    EXPECT_EQ (restoredFingerprint (*other), restoredFingerprint (*store)); // not the undo flags: the new instance has nothing to undo
    EXPECT_EQ (other->getAutomatableValue (HI_CUT), 7.85f);
    EXPECT_EQ (other->getSnapshots().getCurrentRow(), 3);
    // The types are asked for separately because a juce::var holding 10.0 compares equal to one
    // holding 10.
    EXPECT_TRUE (other->getNonAutomatableValue (CONNECTED_DEV_SN).isInt64());
    EXPECT_TRUE (other->getNonAutomatableValue (ANALYSER_RESOLUTION).isInt());
}

// A partial tree with an older root type is merged into the store: row 0 and one setting are
// replaced, and row 1, which the tree lacks, keeps its GAIN of 2.
TEST_F (StoreState, ReadsTheOlderRootAndAFactoryPreset)
{
    auto& snaps = store->getSnapshots();
    snaps.setSnapshotValue (GAIN, 2.0f, 1);

    const auto preset = rootWith ({ snapshotTree (0, { { GAIN, -4.0 }, { HPF_FREQUENCY, 80.0 }, { SNAPSHOT, 0.0 } }),
                                    settingsTree ({ { QUANTIZE_KNOBS, true } }) },
                                  "KVQq_VT_0_9_0_BUILD");
    const auto blob = blobOf (preset);
    // Cleared right before the restore, so the check for an empty list below covers what the
    // restore itself sent and nothing from the set-up.
    codes.clear();
    ASSERT_TRUE (store->readState (blob.getData(), blob.getSize(), true));
    settle();

    EXPECT_EQ (store->getAutomatableValue (GAIN), -4.0f);
    EXPECT_EQ (store->getAutomatableValue (HPF_FREQUENCY), 80.0f);
    EXPECT_EQ (snaps.getSnapshotValue (GAIN, 1), 2.0f) << "rows the preset does not carry stay";
    EXPECT_EQ (store->getNonAutomatableValue (QUANTIZE_KNOBS), juce::var (true));
    EXPECT_EQ (codes, (std::vector<int> {})) << "a restore is no snapshot recall";
}

// Feeds one odd VALUE at a time through row 0 of a tree without LIVE_PARAMS, so that the row's
// value becomes the live one. Finite numbers are clamped to the parameter's range but not rounded;
// a VALUE that is no finite number leaves the parameter as it was.
TEST_F (StoreState, ValuesFromATreeAreSanitised)
{
    struct Case
    {
        const char* what;
        juce::var value;
        int id;
        float expected;
    };
    // The exact comparisons hold because both stay-exact numbers fit a float without rounding:
    // 17535.33984375 is 17535 + 87/256, which needs 23 bits, and 2^-51 is a power of two.
    const Case cases[] {
        // clang-format off
        { "choice clamped, not snapped", 3000.0,                         HI_BOOST_KHZ, 9.0f },
        { "off-grid value stays exact",   17535.33984375,                LPF_FREQUENCY, 17535.33984375f },
        { "tiny value stays exact",       std::ldexp (1.0, -51),         THD, (float) std::ldexp (1.0, -51) },
        { "below range",                  -50.0,                         GAIN, -8.0f },
        { "NaN dropped",                  std::numeric_limits<double>::quiet_NaN(), MAKEUP, 1.0f },
        { "infinity dropped",             std::numeric_limits<double>::infinity(), MAKEUP, 1.0f },
        { "string dropped",               "loud",                        MAKEUP, 1.0f },
        { "missing value: own default",   juce::var(),                   HPF_FREQUENCY, 20.0f },
        // clang-format on
    };
    for (auto& c : cases)
    {
        // Starting points that separate the outcomes: a dropped VALUE must leave MAKEUP at this 1,
        // while an absent VALUE must move HPF FREQUENCY from 50 to its default of 20 and not keep
        // the 50.
        store->setAutomatableValue (nullptr, MAKEUP, 1.0f);
        store->setAutomatableValue (nullptr, HPF_FREQUENCY, 50.0f);
        const auto blob = blobOf (rootWith ({ snapshotTree (0, { { c.id, c.value } }) }));
        ASSERT_TRUE (store->readState (blob.getData(), blob.getSize(), false)) << c.what;
        EXPECT_EQ (store->getAutomatableValue (c.id), c.expected) << c.what;
    }

    // A PARAM without PARAM_ID is skipped, not taken as index 0.
    juce::ValueTree noId ("PARAM");
    // A missing property reads as a void var, which converts to the int 0. Taken as an index, it
    // would set ENGAGE to this 0.0, and the check below expects ENGAGE to stay at 1.
    noId.setProperty ("VALUE", 0.0, nullptr);
    auto snap = snapshotTree (0, {});
    snap.appendChild (noId, nullptr);
    const auto blob = blobOf (rootWith ({ snap }));
    ASSERT_TRUE (store->readState (blob.getData(), blob.getSize(), false));
    EXPECT_EQ (store->getAutomatableValue (ENGAGE), 1.0f);
}

// Sends settings with wrong types, values out of range, ids that exist but must not be restored,
// and the ids 57 and -1, which lie just outside 0 to 56.
TEST_F (StoreState, SettingsAreTypedClampedAndSomeNeverRestored)
{
    // Set to true first so that the false in the tree would be noticed if it were taken over.
    store->setNonAutomatableValue (nullptr, IS_CONNECTED, true);
    const auto tree = rootWith ({ settingsTree ({ { SCALE_FACTOR, 9.0 }, { ANALYSER_RESOLUTION, 7.6 }, { SNAPSHOT_VISIBLE, 1 }, { ANALYSER_ZOOM, "x" }, { FIRMWARE_VERSION, std::numeric_limits<double>::quiet_NaN() }, { SELECTED_PRESET, 5 }, { IS_CONNECTED, false }, { ACCESSIBILITY_COMMAND, 3 }, { HARDWARE_IN_LEVEL_L, 0.0 }, { FILTER_AUDITION, 2 }, { CAN_UNDO, true }, { CAN_PASTE, true }, { 57, 1 }, { -1, 1 } }) });
    const auto blob = blobOf (tree);
    ASSERT_TRUE (store->readState (blob.getData(), blob.getSize(), false));
    settle();

    // 9.0 is clamped to the upper limit of 2.0, and below 7.6 is rounded to the int 8. A string or
    // NaN for a number, and a number for the preset's name, leave the setting at its starting
    // value.
    EXPECT_EQ (store->getNonAutomatableValue (SCALE_FACTOR), juce::var (2.0));
    const auto resolution = store->getNonAutomatableValue (ANALYSER_RESOLUTION);
    EXPECT_TRUE (resolution.isInt());
    EXPECT_EQ ((int) resolution, 8);
    // The tree holds the int 1. Equality alone would pass for that int too, so the type is checked
    // before the value.
    EXPECT_TRUE (store->getNonAutomatableValue (SNAPSHOT_VISIBLE).isBool());
    EXPECT_EQ (store->getNonAutomatableValue (SNAPSHOT_VISIBLE), juce::var (true));
    EXPECT_EQ (store->getNonAutomatableValue (ANALYSER_ZOOM), juce::var (-90.0));
    EXPECT_EQ (store->getNonAutomatableValue (FIRMWARE_VERSION), juce::var (0.0));
    EXPECT_EQ (store->getNonAutomatableValue (SELECTED_PRESET), juce::var ("Default"));
    EXPECT_EQ (store->getNonAutomatableValue (IS_CONNECTED), juce::var (true));
    // From here on the ids were in the tree with a usable value, such as 3 for this one, and still
    // keep what the store had: they describe a running session and not a saved one.
    EXPECT_EQ (store->getNonAutomatableValue (ACCESSIBILITY_COMMAND), juce::var (0));
    EXPECT_EQ (store->getNonAutomatableValue (HARDWARE_IN_LEVEL_L), juce::var (-100.0));
    EXPECT_EQ (store->getNonAutomatableValue (FILTER_AUDITION), juce::var (0));
    EXPECT_EQ (store->getNonAutomatableValue (CAN_UNDO), juce::var (false));
    EXPECT_EQ (store->getNonAutomatableValue (CAN_PASTE), juce::var (false));
}

// Whether the serial is taken depends on two things: the state must come from the host and not
// from a preset, and the store must hold 0, meaning no unit yet. Of the three calls, just the host
// state read while 0 is held brings in 77.
TEST_F (StoreState, TheUnitSerialComesOnlyFromAHostStateIntoAnUnboundInstance)
{
    const auto blob = blobOf (rootWith ({ settingsTree ({ { CONNECTED_DEV_SN, (juce::int64) 77 } }) }));
    auto serialAfter = [&] (juce::int64 held, bool isPreset) {
        // Puts the store back to a known serial before each read, since the calls share one store
        // and the second leaves 77 behind.
        store->setNonAutomatableValue (nullptr, CONNECTED_DEV_SN, held);
        store->readState (blob.getData(), blob.getSize(), isPreset);
        settle();
        return (juce::int64) store->getNonAutomatableValue (CONNECTED_DEV_SN);
    };
    EXPECT_EQ (serialAfter (0, true), 0);
    EXPECT_EQ (serialAfter (0, false), 77);
    EXPECT_EQ (serialAfter (5, false), 5);
}

// The selected row is taken from row 0's SNAPSHOT cell. The cell in the selected row itself must
// not redirect the selection a second time.
TEST_F (StoreState, ATreeThatDisagreesWithItselfKeepsRowAndSnapshotTogether)
{
    // Snapshot 0 names row 5, row 5 says SNAPSHOT is 3.
    const auto blob = blobOf (rootWith ({ snapshotTree (0, { { SNAPSHOT, 5.0 } }),
                                          snapshotTree (5, { { SNAPSHOT, 3.0 }, { GAIN, 6.0 } }),
                                          snapshotTree (3, { { GAIN, -6.0 } }) }));
    ASSERT_TRUE (store->readState (blob.getData(), blob.getSize(), false));
    settle();
    EXPECT_EQ (store->getSnapshots().getCurrentRow(), 5);
    // Following row 5's own SNAPSHOT would give 3 here while the current row is 5. Row 5's live
    // GAIN of 6 would then belong to row 3, whose -6 is checked below.
    EXPECT_EQ (store->getAutomatableValue (SNAPSHOT), 5.0f);
    EXPECT_EQ (store->getAutomatableValue (GAIN), 6.0f);
    EXPECT_EQ (store->getSnapshots().getSnapshotValue (GAIN, 3), -6.0f) << "row 3 must not receive row 5's values";
}

// A blob that cannot be read whole must be refused before anything is applied: readState returns
// false and the store stays as it was, with no part of a broken state left in it.
TEST_F (StoreState, HostileBlobsChangeNothing)
{
    store->setAutomatableValue (nullptr, GAIN, 3.0f);
    settle();
    // Taken after settle, so deferred work from the edit cannot change the store later and look
    // like an effect of a blob.
    const auto before = fingerprint (*store);
    const auto good = blobOf (store->writeState());

    std::vector<juce::MemoryBlock> blobs;
    blobs.emplace_back();                                          // empty
    blobs.push_back (blobOf (juce::ValueTree ("SOMETHING_ELSE"))); // foreign root
    // Well formed, with a usable GAIN inside, so the unknown version in the root type is the one
    // reason to refuse it.
    blobs.push_back (blobOf (rootWith ({ snapshotTree (0, { { GAIN, 1.0 } }) }, "KVQq_VT_2_0_0_BUILD")));

    // Cuts at each byte up to 600, where the root, the first entries and their length fields lie,
    // and then at each 97th byte to keep the number of blobs down. n stays below the full size, so
    // the complete and valid state is not among them.
    for (size_t n = 1; n < good.getSize(); n += (n < 600 ? 1 : 97)) // truncated prefixes
        blobs.emplace_back (good.getData(), n);

    { // a child count of 2^30
        juce::MemoryOutputStream out;
        out.writeString ("KVQq_VT_1_0_6_BUILD");
        out.writeCompressedInt (0);
        // The binary form is the type, the number of properties and then the number of children.
        // No child follows, so a reader that reserves memory for the announced count would ask for
        // 2^30 entries on the strength of a few bytes.
        out.writeCompressedInt (1 << 30);
        blobs.push_back (out.getMemoryBlock());
    }
    { // nesting far deeper than any state
        juce::MemoryOutputStream out;
        // Each level announces one child, which is the next level. A reader that recurses without
        // a depth limit would go 100000 calls deep and could exhaust the stack.
        for (int d = 0; d < 100000; ++d)
        {
            out.writeString ("KVQq_VT_1_0_6_BUILD");
            out.writeCompressedInt (0);
            out.writeCompressedInt (1);
        }
        blobs.push_back (out.getMemoryBlock());
    }
    { // a string that never ends
        juce::MemoryBlock mb;
        // The type name has 19 characters and writeString would add a zero after them. Left out
        // here, so a reader that scans for the zero without a bound would run past the end of the
        // block.
        mb.append ("KVQq_VT_1_0_6_BUILD", 19);
        blobs.push_back (mb);
    }

    // The state's text is made only when its bytes differ: made for each of
    // these blobs, it took most of this test's time under the sanitizers.
    const auto valuesBefore = valuesFingerprint (*store);
    for (size_t b = 0; b < blobs.size(); ++b)
    {
        EXPECT_FALSE (store->readState (blobs[b].getData(), blobs[b].getSize(), false)) << "blob " << b;
        settle();
        // ASSERT and not EXPECT, because the blobs share one store: once a blob has changed it,
        // the comparisons after it would fail for the wrong reason.
        ASSERT_EQ (valuesFingerprint (*store), valuesBefore) << "blob " << b;
        if (blobOf (store->writeState()) != good)
            ASSERT_EQ (fingerprint (*store), before) << "blob " << b;
    }
}

//==============================================================================
// A restore from a host thread, and what the message thread does around its
// announcement: the restore supersedes every write before it and nothing after.

TEST_F (StoreState, AHostWriteRightAfterARestoreOnItsThreadIsKeptAndNoOtherValueToldToTheHost)
{
    drag (GAIN, 2.0f);
    const auto state = blobOf (store->writeState());
    drag (GAIN, -3.0f);

    HostHears host;
    hostParams[GAIN]->addListener (&host);
    // GAIN runs from -8 to 8 dB, so the normalised 0.75 is -8 + 0.75 * 16 = 4 dB.
    restoreOnAHostThread (*store, state, [this] { hostParams[GAIN]->setValue (0.75f); }); // +4 dB
    store->runPendingRestoreAnnouncement();
    store->deliverPendingHostWrites();
    settle();
    hostParams[GAIN]->removeListener (&host);

    EXPECT_FLOAT_EQ (store->getAutomatableValue (GAIN), 4.0f);
    EXPECT_FLOAT_EQ (hostParams[GAIN]->getValue(), 0.75f);
    // Being told nothing passes as well. What must not appear is the restored 2 dB (0.625) or the
    // earlier -3 dB (0.3125), which would push an old value over the host's own.
    for (auto v : host.values)
        EXPECT_FLOAT_EQ (v, 0.75f) << "the host was told another value than its own write";
    EXPECT_EQ (store->writeState().getChild (0).getChild (GAIN)["VALUE"], juce::var (4.0));
}

// A value told back to a host that holds it already can come back from the
// host's write queue after the host's next restore and undo it: the host
// hears only what it does not hold.
TEST_F (StoreState, TheHostIsToldBackNothingItHolds)
{
    // The parameters are in no processor here: each listener knows its own.
    juce::StringArray told;
    struct HostHearsOne : juce::AudioProcessorParameter::Listener
    {
        HostHearsOne (int i, juce::StringArray& t) : index (i), told (t) {}
        void parameterValueChanged (int, float v) override { told.add (juce::String (index) + "=" + juce::String (v)); }
        void parameterGestureChanged (int, bool) override {}
        const int index;
        juce::StringArray& told;
    };
    // A deque leaves its elements where they are as it grows, and the parameters are given the
    // addresses of these elements as listeners.
    std::deque<HostHearsOne> host;
    for (int i = 0; i < hostParams.size(); ++i)
        host.emplace_back (i, told);

    drag (GAIN, 2.0f);
    drag (THD, 30.0f);
    const auto state = blobOf (store->writeState());
    drag (GAIN, -3.0f);
    drag (THD, 60.0f);

    // Added after the drags, whose values do reach the host and would otherwise be in the list.
    for (int i = 0; i < hostParams.size(); ++i)
        hostParams[i]->addListener (&host[(size_t) i]);

    // The host's restore, then its write off the message thread between two
    // steps (+4.05 dB: between two of the knob's steps), before the restore's
    // announcement and recall run.
    restoreOnAHostThread (*store, state, [this] { hostParams[GAIN]->setValue (0.7531f); });
    store->runPendingRestoreAnnouncement();
    store->deliverPendingHostWrites();
    settle();

    // THD went from 60 back to 30 in the restore and still must not be told: the state came from
    // the host, which therefore knows the 30 already.
    EXPECT_TRUE (told.isEmpty()) << "told back: " << told.joinIntoString (", ");
    EXPECT_NEAR (store->getAutomatableValue (GAIN), 4.05f, 0.001f);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (THD), 30.0f);

    // A preset the plug-in loads, and an edit, are news to the host.
    store->readState (state.getData(), state.getSize(), true);
    settle();
    drag (THD, 50.0f);
    for (int i = 0; i < hostParams.size(); ++i)
        hostParams[i]->removeListener (&host[(size_t) i]);

    EXPECT_TRUE (told.contains (juce::String (GAIN) + "=" + juce::String (0.625f))) << told.joinIntoString (", ");
    EXPECT_TRUE (told.contains (juce::String (THD) + "=" + juce::String (0.5f))) << told.joinIntoString (", ");
}

// Two orders of events around a change of row. First an edit follows a restore that moves to row
// 5, and the edit wins; then a host write precedes a recall of row 0, and the recall wins.
TEST_F (StoreState, WhatComesAfterARestoresRowSwitchWinsAndWhatCameBeforeStaysInItsRow)
{
    drag (SNAPSHOT, 5.0f);
    settle();
    drag (GAIN, -2.0f);
    const auto state = blobOf (store->writeState()); // row 5, GAIN -2
    drag (SNAPSHOT, 0.0f);
    settle();

    // An edit between a host thread's restore and its announcement.
    restoreOnAHostThread (*store, state);
    // The restore has already selected row 5 although its announcement is still to come, so this 3
    // belongs to row 5 and not to row 0, which the editor last showed.
    drag (GAIN, 3.0f);
    store->runPendingRestoreAnnouncement();
    settle();
    EXPECT_EQ (store->getSnapshots().getCurrentRow(), 5);
    EXPECT_FLOAT_EQ (store->getAutomatableValue (GAIN), 3.0f) << "the edit came after the restore";
    EXPECT_FLOAT_EQ (store->getSnapshots().getSnapshotValue (GAIN, 5), 3.0f) << "the row holds the live value";

    // A host write not yet delivered, then a snapshot recall on the message thread.
    std::thread ([this] { hostParams[GAIN]->setValue (0.25f); }).join(); // -4 dB
    drag (SNAPSHOT, 0.0f);
    settle();
    // Delivered after the switch on purpose. By now row 0 is live, and the write must find its way
    // to row 5, where it was made, without touching the live GAIN of 0.
    store->deliverPendingHostWrites();
    EXPECT_FLOAT_EQ (store->getAutomatableValue (GAIN), 0.0f) << "the recall came after the host write";
    EXPECT_FLOAT_EQ (hostParams[GAIN]->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (store->getSnapshots().getSnapshotValue (GAIN, 5), -4.0f) << "the host write stays in the row it was made in";
}

// The second restore arrives while the first is still being told to listeners. What A's
// announcement has left to do must not put A's row 0 and GAIN 1 over B's row 5 and GAIN -2.
TEST_F (StoreState, ALaterRestoreWinsOverAnEarlierRestoresAnnouncement)
{
    drag (GAIN, 1.0f);
    const auto stateA = blobOf (store->writeState()); // row 0, GAIN 1
    drag (SNAPSHOT, 5.0f);
    settle();
    drag (GAIN, -2.0f);
    const auto stateB = blobOf (store->writeState()); // row 5, GAIN -2

    // B lands on a host thread while A is being announced.
    RestoreWhenTold inside;
    inside.restore = [&] { restoreOnAHostThread (*store, stateB); };

    restoreOnAHostThread (*store, stateA);
    // Added after A was restored, so the callback first fires inside A's announcement. It listens
    // to each parameter, so it does not matter which one is told first.
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        store->addAutomatableListener (&inside, i, true);
    store->runPendingRestoreAnnouncement();
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        store->removeAutomatableListener (&inside, i);
    // The first run was A's and was overtaken; this one announces B. The listener is gone by then,
    // so it cannot start a further restore.
    store->runPendingRestoreAnnouncement();
    settle();

    // A store that has seen nothing but B. Matching it shows that no trace of A is left in what a
    // save would hold, beyond the two values checked by hand.
    auto reference = makeStore();
    reference->readState (stateB.getData(), stateB.getSize(), false);
    settle (reference.get());
    EXPECT_FLOAT_EQ (store->getAutomatableValue (GAIN), -2.0f);
    EXPECT_EQ (store->getSnapshots().getCurrentRow(), 5);
    EXPECT_EQ (restoredFingerprint (*store), restoredFingerprint (*reference)) << "the saved state is B's";
}

// The restore has to be a step of its own in the history even before the message thread has
// announced it. Undo then goes from 5 to 1; if the restore were not yet recorded, undo would take
// back the edit and leave 0.
TEST_F (StoreState, AnUndoBeforeARestoresAnnouncementUndoesOnlyTheRestore)
{
    auto other = makeStore();
    drag (GAIN, 5.0f, other.get());
    const auto restored = blobOf (other->writeState());

    advance (1000);
    drag (GAIN, 1.0f);
    advance (1000);
    restoreOnAHostThread (*store, restored);

    EXPECT_TRUE (command ("undo"));
    settle();
    EXPECT_FLOAT_EQ (store->getAutomatableValue (GAIN), 1.0f) << "the edit before the restore stays";
    EXPECT_TRUE (command ("redo"));
    settle();
    EXPECT_FLOAT_EQ (store->getAutomatableValue (GAIN), 5.0f) << "redo brings the restore back";
}

// The host may read settings as soon as its restore call returns, so they are applied during that
// call, while telling the listeners is left to the message thread.
TEST_F (StoreState, SettingsAreInPlaceWhenARestoreOnAHostThreadReturns)
{
    auto other = makeStore();
    other->setNonAutomatableValue (nullptr, ANALYSER_CHANNEL, 0);
    other->setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
    const auto restored = blobOf (other->writeState());

    // A setter's value from before the restore must not land after it.
    store->getSetter (ANALYSER_CHANNEL)->set (1);

    juce::var channel, quantize;
    // Read on the host's thread straight after the restore, before the message thread has had a
    // turn. The results are compared once the thread is done.
    restoreOnAHostThread (*store, restored, [&] {
        channel = store->getNonAutomatableValue (ANALYSER_CHANNEL);
        quantize = store->getNonAutomatableValue (QUANTIZE_KNOBS);
    });
    EXPECT_EQ (channel, juce::var (0));
    EXPECT_EQ (quantize, juce::var (true));

    recorder.events.clear();
    store->addNonAutomatableListener (&recorder, ANALYSER_CHANNEL, true);
    store->runPendingRestoreAnnouncement();
    settle();
    store->removeNonAutomatableListener (&recorder, ANALYSER_CHANNEL);
    EXPECT_EQ (store->getNonAutomatableValue (ANALYSER_CHANNEL), juce::var (0));
    std::vector<ParamsEvent> told;
    // Keeps the setting's events alone, so that other kinds the recorder notes do not count
    // towards the single telling expected.
    for (const auto& e : recorder.events)
        if (e.kind == ParamsEvent::nonAutomatable)
            told.push_back (e);
    ASSERT_EQ (told.size(), 1u) << "its listeners are told once, on the message thread";
    EXPECT_EQ (told[0].var, juce::var (0));
}

//==============================================================================
// Saves, restores, snapshot switches and bulk changes on different threads:
// each keeps one consistent state, and a later write wins over an earlier switch.

TEST_F (StoreOrdering, AStateSavedRightAfterASnapshotSwitchHoldsTheNewSnapshotsOwnValues)
{
    struct Case
    {
        const char* what;
        std::function<juce::MemoryBlock (StoreOrdering&, KVQqParamsManager&)> switchAndSave;
    };
    const Case cases[] {
        { "the editor switches, the host saves before the recall",
          [] (StoreOrdering& t, KVQqParamsManager& s) {
              t.drag (SNAPSHOT, snapshot3, &s);
              return saveOnAHostThread (s);
          } },
        { "the host switches on its thread, the write is delivered, the host saves",
          [] (StoreOrdering&, KVQqParamsManager& s) {
              onAHostThread ([&] { s.getHostParameter (SNAPSHOT)->setValue (hostSnapshot3); });
              s.deliverPendingHostWrites();
              return saveOnAHostThread (s);
          } },
        { "the host saves on its thread from inside the recall's call that tells it GAIN",
          [] (StoreOrdering& t, KVQqParamsManager& s) {
              juce::MemoryBlock saved;
              HostCallback host;
              // The save has to finish while the message thread is still inside the telling. A
              // lock held across the telling that writeState also needs would make this case hang.
              host.once = [&] { saved = saveOnAHostThread (s); };
              s.getHostParameter (GAIN)->addListener (&host);
              t.drag (SNAPSHOT, snapshot3, &s);
              t.settle (&s);
              s.getHostParameter (GAIN)->removeListener (&host);
              return saved;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = twoRows();
        const auto saved = c.switchAndSave (*this, *s);
        settle (s.get());

        // Both rows are checked because a mix can go either way: the old live 2 and 30 saved into
        // row 2, or the new -5 and 70 written over row 0.
        EXPECT_EQ (gainAndThd (saved, 2), "-5.0 70.0") << "the new row, as saved";
        EXPECT_EQ (gainAndThd (saved, 0), "2.0 30.0") << "the row left, as saved";
        EXPECT_EQ (reopened (saved), "-5.0 70.0 row 2");
        EXPECT_EQ (gainAndThd (*s), "-5.0 70.0");
    }
}

// After a switch to row 2 the host writes GAIN -4 before the recall has run. The recall must still
// bring THD 70 but leave GAIN alone, so the expected result is -4 and 70, not the row's -5 and 70.
TEST_F (StoreOrdering, AWriteAfterASnapshotSwitchWinsOverItsRecallAndIsNotToldToTheHost)
{
    struct Case
    {
        const char* what;
        std::function<void (StoreOrdering&, KVQqParamsManager&)> prepare;
        // Switches to snapshot 3, then the host writes GAIN -4; returns a state
        // saved right after the write, before the message thread runs.
        std::function<juce::MemoryBlock (StoreOrdering&, KVQqParamsManager&)> switchWriteAndSave;
        // What the message thread then runs, in its order.
        std::function<void (StoreOrdering&, KVQqParamsManager&)> messageThread;
    };
    const Case cases[] {
        { "the host writes SNAPSHOT and then GAIN on its thread (an offline render)",
          [] (StoreOrdering&, KVQqParamsManager&) {},
          [] (StoreOrdering&, KVQqParamsManager& s) {
              juce::MemoryBlock saved;
              onAHostThread ([&] {
                  s.getHostParameter (SNAPSHOT)->setValue (hostSnapshot3);
                  s.getHostParameter (GAIN)->setValue (hostGainMinus4);
                  saved = StoreFixture::blobOf (s.writeState());
              });
              return saved;
          },
          [] (StoreOrdering& t, KVQqParamsManager& s) {
              // Here the writes are delivered first and the recall follows, and in the second case
              // it is the other way round. Both orders have to end in the same state.
              s.deliverPendingHostWrites();
              t.settle (&s);
          } },
        { "the host writes GAIN after its restore's announcement, before the recall it posts",
          [] (StoreOrdering& t, KVQqParamsManager& s) {
              t.drag (SNAPSHOT, snapshot3, &s);
              t.settle (&s);
              // Saved while row 2 is live; the store then goes back to row 0, so that restoring
              // this state really is a change of row.
              t.onRow2 = blobOf (s.writeState());
              t.drag (SNAPSHOT, 0.0f, &s);
              t.settle (&s);
          },
          [] (StoreOrdering& t, KVQqParamsManager& s) {
              restoreOnAHostThread (s, t.onRow2);
              s.runPendingRestoreAnnouncement();
              juce::MemoryBlock saved;
              onAHostThread ([&] {
                  s.getHostParameter (GAIN)->setValue (hostGainMinus4);
                  saved = StoreFixture::blobOf (s.writeState());
              });
              return saved;
          },
          [] (StoreOrdering& t, KVQqParamsManager& s) {
              t.settle (&s);
              s.deliverPendingHostWrites();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = twoRows();
        c.prepare (*this, *s);
        HostHears host;
        s->getHostParameter (GAIN)->addListener (&host);
        const auto saved = c.switchWriteAndSave (*this, *s);
        c.messageThread (*this, *s);
        // The listener is declared after the store and so is destroyed before it. Left registered,
        // it would be called through a dangling pointer by a later telling.
        s->getHostParameter (GAIN)->removeListener (&host);

        EXPECT_EQ (gainAndThd (*s), "-4.0 70.0") << "the live values";
        EXPECT_FLOAT_EQ (s->getHostParameter (GAIN)->getValue(), hostGainMinus4);
        // The stream after the macro is evaluated just when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE (host.values.empty()) << "the host was told GAIN " << host.values.front();
        EXPECT_EQ (gainAndThd (saved, 2), "-4.0 70.0") << "saved right after the write";
        EXPECT_EQ (gainAndThd (saved, 0), "2.0 30.0") << "the row left, saved right after the write";
        EXPECT_EQ (reopened (saved), "-4.0 70.0 row 2");
        const auto settled = blobOf (s->writeState());
        EXPECT_EQ (gainAndThd (settled, 2), "-4.0 70.0") << "saved after the message thread ran";
        EXPECT_EQ (gainAndThd (settled, 0), "2.0 30.0");
    }
}

// A restore arrives in the middle of a recall of row 2. The recall must give up its remaining
// values, since going on would put THD 70 over the restored 50.
TEST_F (StoreOrdering, ARestoreThatMeetsARunningRecallIsNotOverwrittenByIt)
{
    const auto restored = thirdState();
    // Worked out by opening the same bytes in a store of its own, so the comparison covers GAIN,
    // THD and the row together.
    const auto expected = reopened (restored);

    struct Case
    {
        const char* what;
        bool onAHostThread;
    };
    for (const auto& c : { Case { "the host restores on its thread while the recall tells it GAIN", true },
                           Case { "the host restores on the message thread inside that call", false } })
    {
        SCOPED_TRACE (c.what);
        auto s = twoRows();
        HostCallback host;
        host.once = [&] {
            if (c.onAHostThread)
                restoreOnAHostThread (*s, restored);
            else
                s->readState (restored.getData(), restored.getSize(), false);
        };
        s->getHostParameter (GAIN)->addListener (&host);
        drag (SNAPSHOT, snapshot3, s.get());
        settle (s.get()); // the recall
        s->getHostParameter (GAIN)->removeListener (&host);
        // The callback is emptied when it fires. If it is still set, the recall did not tell GAIN,
        // the restore did not happen and the checks below would prove nothing.
        ASSERT_FALSE ((bool) host.once) << "the recall told the host GAIN";
        s->runPendingRestoreAnnouncement();
        settle (s.get());

        EXPECT_EQ (gainAndThd (*s) + " row " + std::to_string (s->getSnapshots().getCurrentRow()), expected);
        EXPECT_EQ (s->getAutomatableValue (MAKEUP), -5.0f);
        // Row 0 is read from a fresh save because the interrupted recall could have damaged the
        // stored rows while the live values looked right.
        EXPECT_EQ (gainAndThd (blobOf (s->writeState()), 0), "5.0 50.0") << "the restored row 0, as saved";
    }
}

// A change made from inside a telling (here a restore on the message thread,
// inside the host's call for GAIN during a recall's telling) is told at once;
// the telling it interrupted never goes on with the values it had copied
// before: every listener ends on the store's value.
TEST_F (StoreOrdering, AfterANestedTellingEveryListenerEndsOnTheStoresValue)
{
    // Keeps just the latest value per parameter. Being told an intermediate value is allowed; what
    // counts is that the last one agrees with the store.
    struct LastTold : juce::VtParamsManager::AutomatableParamListener
    {
        std::array<float, NUM_AUTOMATABLE_PARAMS> last {};
        void automatableParamChanged (int index, float value) override { last[(size_t) index] = value; }
        void automatableParamGesture (int, bool) override {}
    };

    const auto restored = thirdState();
    auto s = twoRows();
    LastTold before, after; // an editor listener told before the host hears GAIN, and one told after
    HostCallback host;
    host.once = [&] { s->readState (restored.getData(), restored.getSize(), false); };
    // The order of registration is the point: the restore fires from the host's listener, between
    // these two. A stale loop would show in the second one, told the restored GAIN 5 by the nested
    // telling and then the recall's -5.
    for (const int i : { GAIN, THD, MAKEUP })
        s->addAutomatableListener (&before, i, true);
    s->getHostParameter (GAIN)->addListener (&host);
    for (const int i : { GAIN, THD, MAKEUP })
        s->addAutomatableListener (&after, i, true);

    drag (SNAPSHOT, snapshot3, s.get());
    settle (s.get());
    s->runPendingRestoreAnnouncement();
    settle (s.get());
    ASSERT_FALSE ((bool) host.once) << "the recall told the host GAIN";
    s->getHostParameter (GAIN)->removeListener (&host);

    for (auto* listener : { &before, &after })
    {
        SCOPED_TRACE (listener == &before ? "listener added before the host's" : "listener added after the host's");
        for (const int i : { GAIN, THD, MAKEUP })
        {
            EXPECT_EQ (listener->last[(size_t) i], s->getAutomatableValue (i)) << "parameter " << i << ": the last value told";
            s->removeAutomatableListener (listener, i);
        }
    }
    EXPECT_EQ (gainAndThd (*s), "5.0 50.0");
}

// One thread restores two states in turn while this one saves. They differ in each row's GAIN, so
// a save that catches a restore half done shows both 1 and -1, or the rows of one state with the
// SNAPSHOT of the other.
TEST_F (StoreOrdering, EveryStateSavedWhileAnotherThreadRestoresIsOneThatExisted)
{
    // Two states apart in every row: GAIN 1 everywhere on snapshot 1, GAIN -1
    // everywhere on snapshot 6.
    auto makeState = [this] (float gain, float snapshot) {
        auto s = makeStore();
        // GAIN is set in the rows and live before the switch, so the recall of the new snapshot
        // finds the same value and leaves the state uniform.
        s->getSnapshots().setInAllSnapshots (GAIN, gain);
        s->setAutomatableValue (nullptr, GAIN, gain);
        s->setAutomatableValue (nullptr, SNAPSHOT, snapshot);
        settle (s.get());
        return blobOf (s->writeState());
    };
    const juce::MemoryBlock states[] { makeState (1.0f, 0.0f), makeState (-1.0f, 5.0f) };

    // SNAPSHOT and every row's GAIN, as a state holds them.
    auto rowsOf = [] (const juce::ValueTree& tree) {
        // Row 0's SNAPSHOT cell names the selected row, so it stands at the front of the text.
        juce::String rows = tree.getChild (0).getChild (SNAPSHOT)["VALUE"].toString() + ":";
        for (int row = 0; row < SnapshotStore::numRows; ++row)
            rows << " " << tree.getChild (row).getChild (GAIN)["VALUE"].toString();
        return rows;
    };
    auto rowsOfBlob = [&] (const juce::MemoryBlock& b) { return rowsOf (ValueTreeBlobCheck::read (b.getData(), b.getSize())); };
    const juce::String existed[] { rowsOfBlob (states[0]), rowsOfBlob (states[1]) };

    store->readState (states[0].getData(), states[0].getSize(), false);
    constexpr int numRestores = 200;
    std::atomic<bool> restoring { true };
    std::thread host ([&] {
        // Starts with states[1], since states[0] was loaded above, and then alternates.
        // Consecutive restores therefore differ in each row, which leaves a mixture no way to go
        // unseen.
        for (int n = 1; n <= numRestores; ++n)
            store->readState (states[n % 2].getData(), states[n % 2].getSize(), false);
        restoring = false;
    });

    int saves = 0;
    juce::StringArray mixed;
    while (restoring.load())
    {
        const auto rows = rowsOf (store->writeState());
        ++saves;
        // Just the two complete states are allowed. The thread does no checking of its own: the
        // findings are collected here and reported after the join.
        if (rows != existed[0] && rows != existed[1])
            mixed.add (rows);
    }
    host.join();

    EXPECT_TRUE (mixed.isEmpty()) << mixed.size() << " of " << saves << " saved states mix the two, e.g. "
                                  << mixed[0] << "\nthe two: " << existed[0] << "\n         " << existed[1];
}

// An operation that changes several parameters is interrupted by a restore after it has told some
// of them. The restore came last, so the operation must not write or tell its remaining values,
// nor leave its own result in the history.
TEST_F (StoreOrdering, UndoRedoPasteAndResetAreOneStepAgainstARestore)
{
    const auto restored = thirdState();
    auto reference = makeStore();
    reference->readState (restored.getData(), restored.getSize(), false);
    settle (reference.get());

    // Each brings GAIN, THD and MAKEUP from 1, 10, 2 to their defaults or back.
    struct Case
    {
        const char* what;
        std::function<void (StoreOrdering&)> before, operation;
    };
    auto edited = [] (StoreOrdering& t) {
        for (auto [index, value] : { std::pair<int, float> { GAIN, 1.0f }, { THD, 10.0f }, { MAKEUP, 2.0f } })
        {
            t.advance (1000);
            t.drag (index, value);
        }
        t.advance (1000);
    };
    // Copies the edited values and then resets, which prepares undo and paste alike: both take 1,
    // 10 and 2 back from the defaults. Redo needs the undo on top, and reset starts from the
    // edited values alone.
    auto editedCopiedAndReset = [edited] (StoreOrdering& t) {
        edited (t);
        t.command ("copy");
        t.store->resetToDefaults();
        t.settle();
        t.advance (1000);
    };
    const Case cases[] {
        { "undo", editedCopiedAndReset, [] (StoreOrdering& t) { t.command ("undo"); } },
        { "redo",
          [editedCopiedAndReset] (StoreOrdering& t) {
              editedCopiedAndReset (t);
              t.command ("undo");
              t.settle();
          },
          [] (StoreOrdering& t) { t.command ("redo"); } },
        { "paste", editedCopiedAndReset, [] (StoreOrdering& t) { t.command ("paste"); } },
        { "reset", edited, [] (StoreOrdering& t) { t.store->resetToDefaults(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The fixture is tied to the old store, so it is detached before that store is replaced
        // and attached to the new one before the edits are made.
        detach (*store);
        store = makeStore();
        attach (*store);
        c.before (*this);

        // The restore lands on a host thread as THD is told, between two values.
        RestoreWhenTold inside;
        inside.restore = [&] { restoreOnAHostThread (*store, restored); };
        // Added after the preparation, whose own changes of THD would otherwise use up the
        // callback before the operation under test begins.
        store->addAutomatableListener (&inside, THD, true);
        c.operation (*this);
        store->removeAutomatableListener (&inside, THD);
        ASSERT_FALSE ((bool) inside.restore) << "THD was told";
        store->runPendingRestoreAnnouncement();
        settle();

        EXPECT_EQ (restoredFingerprint (*store), restoredFingerprint (*reference)) << "the restore came last";
        auto& history = store->getUndoHistory();
        // The history keeps its own idea of the current values. Had the interrupted undo recorded
        // its result, it would hold GAIN 1 here while the store holds the restored 5, and a later
        // undo would start from the wrong place.
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            EXPECT_EQ (history.getValue (i), store->getAutomatableValue (i)) << "the history's step at index " << i;
    }
}
