/*
 * Checks the factory presets stored in the plugin: where their bytes end, how each preset is laid
 * out, their folders and order, and the values they hold. The stored block is parsed into a tree
 * that is kept for the whole run, and small helpers look up presets and values in it. Parameters
 * are addressed by position throughout: one index from 0 to 18 selects a name, a stored child, a
 * table row, a range and a parameter of KVQqParamsManager. Many checks loop over whatever presets
 * were parsed, so they lean on the first test's count of 37.
 */
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/shared/EmbeddedResources.h"
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The position is the PARAM_ID: entry 7, HI CUT, belongs to the child stored with id 7. The layout
// test holds the tree to this order, and the index-based checks depend on it.
const char* const parameterNames[] = {
    "ENGAGE", "LO BOOST", "LO CUT", "LO Hz", "HI BOOST CURVE", "HI BOOST",
    "HI BOOST KHz", "HI CUT", "HI CUT KHz", "GAIN", "HPF FREQUENCY", "HPF ENGAGE",
    "SNAPSHOT", "HPF SLOPE", "LPF FREQUENCY", "LPF ENGAGE", "LPF SLOPE", "THD", "MAKEUP"
};

// About 4.4e-16, practically no gain but not equal to 0. A power of two is exact in float and in
// double, so stored values can be compared with it using ==.
const double tinyGain = std::ldexp (1.0, -51);

struct Reader
{
    juce::ValueTree root;
    // Bytes read from the block to reach the end of the root tree.
    juce::int64 consumed = 0;
};

Reader readStoredTree()
{
    auto data = EmbeddedResources::factoryPresets();
    // The false makes the stream read the embedded bytes in place without copying them. The tree
    // built from them holds its own data.
    juce::MemoryInputStream stream (data.data, data.size, false);
    Reader r;
    r.root = juce::ValueTree::readFromStream (stream);
    // Has to be taken after the read: readFromStream stops at the end of one tree, so the position
    // is then that tree's length.
    r.consumed = stream.getPosition();
    return r;
}

const juce::ValueTree& presets()
{
    // Parsed once, on first use. A ValueTree is a handle to shared nodes, so even a copy refers to
    // the same data, and a test that changed a preset would change it for later tests too.
    static const auto root = readStoredTree().root;
    return root;
}

juce::ValueTree findPreset (const juce::String& name)
{
    // Gives the first match in any folder, or an invalid tree when there is none, so callers check
    // isValid.
    return presets().getChildWithProperty ("PRESET_NAME", name);
}

double valueOf (const juce::ValueTree& preset, int index)
{
    // A missing snapshot or child gives an invalid tree, whose property reads as 0. It is the
    // layout test's count of 19 children that tells a missing value from a stored zero.
    return preset.getChildWithName ("SNAPSHOT").getChild (index)["VALUE"];
}

juce::StringArray presetNamesIn (const juce::String& folder)
{
    // Keeps the stored order, which the ordering test relies on; an unknown folder gives an empty
    // list.
    juce::StringArray names;
    for (auto preset : presets())
        if (preset["PARENT_PATH"].toString() == folder)
            names.add (preset["PRESET_NAME"].toString());
    return names;
}
}

TEST (FactoryPresets, ReadingTheStoredLengthStopsAtTheEndOfTheRoot)
{
    auto data = EmbeddedResources::factoryPresets();
    EXPECT_EQ (data.size, 51104u);

    auto r = readStoredTree();
    ASSERT_TRUE (r.root.isValid());
    EXPECT_EQ (r.root.getType().toString(), "VT_KVQ_1_0_0_DEFAULT_PRESET_MEMORY");
    EXPECT_EQ (r.root.getNumProperties(), 0);
    // The sum of the folder counts checked further down: 10 + 4 + 19 + 4.
    EXPECT_EQ (r.root.getNumChildren(), 37);

    // What was consumed is exactly the tree, byte for byte; only zeros follow.
    juce::MemoryOutputStream rewritten;
    r.root.writeToStream (rewritten);
    // Stops on a mismatch, so that the comparison of bytes below covers just the part that was
    // read and stays inside the stored block.
    ASSERT_EQ ((juce::int64) rewritten.getDataSize(), r.consumed);
    EXPECT_EQ (std::memcmp (rewritten.getData(), data.data, rewritten.getDataSize()), 0);
    ASSERT_LT (r.consumed, (juce::int64) data.size);

    auto bytes = static_cast<const char*> (data.data);
    // An assertion, so that the first stray byte ends the test and the rest are not reported one
    // by one.
    for (auto i = (size_t) r.consumed; i < data.size; ++i)
        ASSERT_EQ (bytes[i], 0) << "byte " << i;
}

TEST (FactoryPresets, EveryPresetHasTheReducedStateLayout)
{
    for (auto preset : presets())
    {
        auto name = preset["PRESET_NAME"].toString();
        // Adds the preset's name to each failure reported in this pass of the loop.
        SCOPED_TRACE (name.toStdString());

        EXPECT_EQ (preset.getType().toString(), "KVQq_VT_1_0_6_BUILD");
        ASSERT_EQ (preset.getNumProperties(), 2);
        // Properties are written in their stored order, so the order is checked as well as the
        // names.
        EXPECT_EQ (preset.getPropertyName (0).toString(), "PARENT_PATH");
        EXPECT_EQ (preset.getPropertyName (1).toString(), "PRESET_NAME");
        EXPECT_TRUE (preset["PARENT_PATH"].isString());
        EXPECT_TRUE (preset["PRESET_NAME"].isString());
        EXPECT_FALSE (name.isEmpty());

        ASSERT_EQ (preset.getNumChildren(), 2);
        auto snapshot = preset.getChild (0);
        auto settings = preset.getChild (1);

        EXPECT_EQ (snapshot.getType().toString(), "SNAPSHOT");
        EXPECT_EQ (snapshot.getNumProperties(), 1);
        // A var converts quietly between types, so the type is tested before the value: a stored
        // string "0" would also pass the comparison that follows.
        EXPECT_TRUE (snapshot["SNAP_NO"].isInt());
        EXPECT_EQ ((int) snapshot["SNAP_NO"], 0);
        ASSERT_EQ (snapshot.getNumChildren(), 19);

        for (int i = 0; i < 19; ++i)
        {
            auto param = snapshot.getChild (i);
            EXPECT_EQ (param.getType().toString(), "PARAM");
            ASSERT_EQ (param.getNumProperties(), 3);
            EXPECT_EQ (param.getPropertyName (0).toString(), "NAME");
            EXPECT_EQ (param.getPropertyName (1).toString(), "PARAM_ID");
            EXPECT_EQ (param.getPropertyName (2).toString(), "VALUE");
            EXPECT_EQ (param["NAME"].toString(), parameterNames[i]);
            EXPECT_TRUE (param["PARAM_ID"].isInt());
            EXPECT_EQ ((int) param["PARAM_ID"], i);

            // A single-precision value widened: 0.3 reads back as 0.30000001192092896.
            ASSERT_TRUE (param["VALUE"].isDouble()) << parameterNames[i];
            const double v = param["VALUE"];
            // The trip through float changes any value that is not exactly a float, so a 0.3
            // stored at full double precision would fail.
            EXPECT_EQ ((double) (float) v, v) << parameterNames[i];
        }

        EXPECT_EQ (settings.getType().toString(), "SETTINGS");
        EXPECT_EQ (settings.getNumProperties(), 0);
        ASSERT_EQ (settings.getNumChildren(), 1);
        auto quantize = settings.getChild (0);
        EXPECT_EQ (quantize.getType().toString(), "NA_PARAM");
        EXPECT_EQ (quantize["NAME"].toString(), "QUANTIZE KNOBS");
        EXPECT_TRUE (quantize["PARAM_ID"].isInt());
        // Lies outside 0 to 18, so this setting cannot be confused with a snapshot parameter.
        EXPECT_EQ ((int) quantize["PARAM_ID"], 39);
        EXPECT_TRUE (quantize["VALUE"].isBool());
        EXPECT_FALSE ((bool) quantize["VALUE"]);
    }
}

TEST (FactoryPresets, FoldersInOrderWithTheirPresetsInFileNameOrder)
{
    juce::StringArray folderOrder;
    // A folder is added only when it differs from the one before. If Quellin came back after
    // Tolvic it would be listed twice, and the comparison below would fail.
    for (auto preset : presets())
        if (folderOrder.isEmpty() || folderOrder[folderOrder.size() - 1] != preset["PARENT_PATH"].toString())
            folderOrder.add (preset["PARENT_PATH"].toString());

    // Each folder appears once, as one run.
    EXPECT_EQ (folderOrder, juce::StringArray ({ "Quellin", "Tolvic", "Varnu Sounds", "Kestrane" }));

    const std::pair<const char*, int> counts[] = { { "Quellin", 10 }, { "Tolvic", 4 }, { "Varnu Sounds", 19 }, { "Kestrane", 4 } };
    for (auto& [folder, count] : counts)
    {
        // The extension matters to the order: a space sorts before a full stop, so "Vocal
        // Warmth.vtrp" precedes "Vocal.vtrp", while the bare names would sort the other way.
        // Strictly less also rules out two equal names in one folder.
        auto names = presetNamesIn (folder);
        EXPECT_EQ (names.size(), count) << folder;

        // As a listing of "<name>.vtrp" files shows them: "Vocal Warmth" before "Vocal".
        for (int i = 1; i < names.size(); ++i)
            EXPECT_LT ((names[i - 1] + ".vtrp").compareIgnoreCase (names[i] + ".vtrp"), 0) << names[i];
    }

    // Known names; in three folders one further preset comes first.
    auto withoutFirst = [] (juce::StringArray names) { names.remove (0); return names; };
    // The list is passed by value, so only a copy loses its first entry. Nine names here plus that
    // one make the ten counted above.
    EXPECT_EQ (withoutFirst (presetNamesIn ("Quellin")),
               juce::StringArray ({ "Ac Gtr Warmth", "Drum Bus Anihilator", "Drum Bus Lifter", "Keys 1", "Synth Presence",
                                    "Vocal 2", "Vocal Air", "Vocal Warmth", "Vocal" }));
    EXPECT_EQ (withoutFirst (presetNamesIn ("Tolvic")),
               juce::StringArray ({ "Bass Presence", "Mix Bux Presence", "Wee Bit of Sauce" }));
    EXPECT_EQ (withoutFirst (presetNamesIn ("Kestrane")),
               juce::StringArray ({ "Kick - Fix Your Widdle Kick", "Mix Bus - Garlic Butter", "Synth - Fronto Spliff" }));

    // Checks only that these 14 of the 19 names are present, whatever their position. The match is
    // case-sensitive and the spellings are those stored, so tidying one up here would break it.
    auto varnu = presetNamesIn ("Varnu Sounds");
    for (auto* name : { "BASS GUITAR HARMONICS", "BASS HARMONICS", "BASS PAD SATURATOR", "DRUM BREAK EXICTER",
                        "FEMALE VOCALS", "HEAT BUS", "HOT DRUMS BUS", "KICK DRUM GOODNESS", "MALE VOCAL PRESENCE",
                        "OPEN AND WARM", "PHAT BASS", "RAP VOCAL", "TUBE SYNTH", "WARM SANARE" })
        EXPECT_TRUE (varnu.contains (name)) << name;
}

TEST (FactoryPresets, TheFourDocumentedPresetsHoldTheirValues)
{
    // Columns: Vocal, Synth Presence, HOT DRUMS BUS, Ac Gtr Warmth.
    const double table[19][4] = {
        // clang-format off
        { 1, 1, 1, 1 },
        { 1.0, 2.1, 3.0, 3.1 },
        { 0.4, 1.3, 3.3, 4.0 },
        { 3, 2, 1, 3 },
        { 0.0, 8.2, 10.0, 2.3 },
        { 3.0, 6.2, 4.2, 2.8 },
        { 6, 3, 3000, 0 },         // 3000 is stored although the choice runs 0..9
        { 1.1, 2.5, 0.0, 1.4 },
        { 0, 1, 0, 0 },
        { 0, 0, 5.1, tinyGain },
        { 20, 96.9, 22.6, 20 },
        { 1, 1, 1, 0 },
        { 0, 0, 0, 0 },
        { 0, 0, 0, 1 },
        { 20000, 17535.33984375, 20000, 20000 },
        { 0, 1, 0, 0 },
        { 0, 0, 1, 1 },
        { 100, 100, 100, 100 },
        { 0, 0, 0, 0 },
        // clang-format on
    };
    // Must keep the order of the table's columns.
    const char* const names[] = { "Vocal", "Synth Presence", "HOT DRUMS BUS", "Ac Gtr Warmth" };

    for (int column = 0; column < 4; ++column)
    {
        auto preset = findPreset (names[column]);
        ASSERT_TRUE (preset.isValid()) << names[column];

        // The table holds decimals while the tree holds widened floats, so each entry takes the
        // same trip: 2.1 becomes 2.0999999046325684, and the comparison can be exact.
        for (int i = 0; i < 19; ++i)
            EXPECT_EQ (valueOf (preset, i), (double) (float) table[i][column])
                << names[column] << " " << parameterNames[i];
    }
}

TEST (FactoryPresets, AuthoredValuesAreWithinTheParameterRanges)
{
    // Lowest and highest value; integral for switches and choices.
    struct Range
    {
        double low, high;
        bool integral;
    };
    // Rows follow parameterNames. Where low equals high the value is fixed: ENGAGE is 1, SNAPSHOT
    // and MAKEUP are 0 in each preset.
    const Range ranges[19] = {
        { 1, 1, true },
        { 0, 10, false },
        { 0, 10, false },
        { 0, 3, true },
        { 0, 10, false },
        { 0, 10, false },
        { 0, 9, true },
        { 0, 10, false },
        { 0, 2, true },
        { -8, 8, false },
        { 20, 250, false },
        { 0, 1, true },
        { 0, 0, true },
        { 0, 1, true },
        { 1000, 20000, false },
        { 0, 1, true },
        { 0, 1, true },
        { 0, 100, false },
        { 0, 0, false },
    };

    int tinyGains = 0;

    for (auto preset : presets())
    {
        auto name = preset["PRESET_NAME"].toString();

        for (int i = 0; i < 19; ++i)
        {
            auto v = valueOf (preset, i);
            // Leaves out the stored 3000, which is beyond this choice's 0 to 9; the test of the
            // four documented presets checks it exactly.
            if (name == "HOT DRUMS BUS" && i == 6)
                continue;

            EXPECT_GE (v, ranges[i].low) << name << " " << parameterNames[i];
            EXPECT_LE (v, ranges[i].high) << name << " " << parameterNames[i];
            if (ranges[i].integral)
            {
                EXPECT_EQ (v, std::round (v)) << name << " " << parameterNames[i];
            }
        }

        // HI CUT sits on one of the unit's detents.
        const auto& detents = EmbeddedResources::hiCutDetents;
        // Index 7 is HI CUT. Stored values are widened floats, so narrowing loses nothing and an
        // exact search of the float table works.
        EXPECT_NE (std::find (detents.begin(), detents.end(), (float) valueOf (preset, 7)), detents.end()) << name;

        if (valueOf (preset, 9) == tinyGain)
            ++tinyGains;
    }

    // Ac Gtr Warmth is one of the four. Rounding such gains to 0 when the data is regenerated
    // would fail here.
    EXPECT_EQ (tinyGains, 4);
}

TEST (FactoryPresets, AuthoredValuesAreLegalValuesOfTheParameterSet)
{
    // Checked against the parameter set itself: a value off its range or off its
    // interval would change the moment the preset is loaded.
    for (auto preset : presets())
    {
        auto name = preset["PRESET_NAME"].toString();

        for (int i = 0; i < 19; ++i)
        {
            if (name == "HOT DRUMS BUS" && i == 6)
            {
                continue;
            }

            const double v = valueOf (preset, i);
            // The kind decides what a legal value is: a point on a continuous range, or the index
            // of a choice.
            const auto kind = KVQqParamsManager::getParameterKind (i);

            if (kind == KVQqParamsManager::continuousKind)
            {
                // The tolerance further down scales with the interval: a step of 0.1 allows 0.005.
                // The floor of 1e-5 takes over for intervals below 0.0002, including 0.
                auto range = KVQqParamsManager::getKnobRange (i, false);
                EXPECT_GE (v, range.start) << name << " " << parameterNames[i];
                EXPECT_LE (v, range.end) << name << " " << parameterNames[i];
                // The frequency intervals are single-precision steps, so even 20000 snaps a hair off.
                EXPECT_NEAR (range.snapToLegalValue (v), v, std::max (range.interval * 0.05, 1e-5))
                    << name << " " << parameterNames[i];
            }
            else
            {
                // A choice is stored as a zero-based index, so with three positions 2 is the
                // highest legal value, hence less than and not less or equal.
                const auto positions = KVQqParamsManager::getChoiceTexts (i).size();
                EXPECT_GE (v, 0.0) << name << " " << parameterNames[i];
                EXPECT_LT (v, (double) positions) << name << " " << parameterNames[i];
                EXPECT_EQ (v, std::round (v)) << name << " " << parameterNames[i];
            }
        }
    }
}
