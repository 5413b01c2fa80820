/*
 * Pins the fixed facts of the parameter store: names, kinds, defaults, ranges, choice texts,
 * switch maps and the types of its non-automatable values. The expected automatable values stand
 * in one table that the first test walks, asking the static functions, a live store and the host
 * parameter the same questions. The other tests probe snapping, switch edges and the setting that
 * coarsens the knobs. The last one checks when a disconnect is told and when the meters fall back,
 * which needs a running message loop. Every test gets its own store from the fixture, so a value
 * set in one cannot reach another.
 */
#include "plugin/core/KVQqParamsManager.h"
#include "library/params/VtDawParameterChoice.h"
#include <gtest/gtest.h>

namespace
{
// The expected facts for one automatable parameter. Lookups go through index, so the order of the
// table does not matter.
struct Row
{
    int index;
    const char* name;
    // 0 is a continuous knob, 1 a choice, 2 an on/off switch. The host checks derive from it: only
    // 2 may report itself boolean, and both 1 and 2 must be discrete.
    int kind;
    // In the store's own units: a knob's value, but a position for a choice. LO Hz therefore
    // defaults to 0, not to 20.
    double def;
    // The version hint the host parameter must report. JUCE passes it on to Audio Unit hosts,
    // which use it to order parameters, so the hint of an existing parameter should stay as it is.
    int hint;
    double start, end, interval; // getParameterRange with QUANTIZE KNOBS off; interval -1 = a detent range
    juce::StringArray texts;     // empty: the "CHOICE 1", "CHOICE 2" placeholder
};

// Bounds and intervals are compared exactly. That is why some intervals look odd:
// 0.10000000149011612 is the float 0.1f widened to double, and a plain 0.1 in its place would
// fail.
const Row rows[] {
    // clang-format off
    { ENGAGE,         "ENGAGE",         2, 1.0,     1, 0, 1, 0, { "OFF", "ON" } },
    { LO_BOOST,       "LO BOOST",       0, 0.0,     1, 0, 10, 0.1, {} },
    { LO_CUT,         "LO CUT",         0, 0.0,     1, 0, 10, 0.1, {} },
    { LO_HZ,          "LO Hz",          1, 0.0,     1, 0, 1, 0, { "20", "30", "60", "100" } },
    { HI_BOOST_CURVE, "HI BOOST CURVE", 0, 0.0,     1, 0, 10, 0.1, {} },
    { HI_BOOST,       "HI BOOST",       0, 0.0,     1, 0, 10, 0.1, {} },
    { HI_BOOST_KHZ,   "HI BOOST KHz",   1, 0.0,     1, 0, 1, 0, { "3", "4", "5", "6", "8", "10", "12", "16", "20", "28" } },
    { HI_CUT,         "HI CUT",         0, 0.0,     1, 0, 10, -1, {} },
    { HI_CUT_KHZ,     "HI CUT KHz",     1, 0.0,     1, 0, 1, 0, { "5", "10", "20" } },
    { GAIN,           "GAIN",           0, 0.0,     1, -8, 8, 0.1, {} },
    { HPF_FREQUENCY,  "HPF FREQUENCY",  0, 20.0,    1, 20, 250, 0.10000000149011612, {} },
    { HPF_ENGAGE,     "HPF ENGAGE",     2, 0.0,     1, 0, 1, 0, { "OFF", "ON" } },
    { SNAPSHOT,       "SNAPSHOT",       1, 0.0,     1, 0, 1, 0, {} },
    { HPF_SLOPE,      "HPF SLOPE",      1, 1.0,     2, 0, 1, 0, { "12db/oct", "24db/oct" } },
    { LPF_FREQUENCY,  "LPF FREQUENCY",  0, 20000.0, 2, 1000, 20000, 0.009999999776482582, {} },
    { LPF_ENGAGE,     "LPF ENGAGE",     2, 0.0,     2, 0, 1, 0, { "OFF", "ON" } },
    { LPF_SLOPE,      "LPF SLOPE",      1, 1.0,     2, 0, 1, 0, { "12db/oct", "24db/oct" } },
    { THD,            "THD",            0, 0.0,     2, 0, 100, 0.1, {} },
    { MAKEUP,         "MAKEUP",         0, 0.0,     2, -10, 10, 0.1, {} },
    // clang-format on
};

// A fresh store for each test, along with ownership of the host parameters it hands out.
struct ParamsProductStore : ::testing::Test
{
    KVQqParamsManager store { nullptr };
    // The store does not own its host parameters; a processor would.
    juce::OwnedArray<juce::AudioProcessorParameter> hostParams;
    // Takes each host parameter exactly once, since OwnedArray deletes what it holds and a second
    // add of the same pointer would delete it twice.
    void SetUp() override
    {
        for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
            hostParams.add (store.getHostParameter (i));
    }
    // Deletes the host parameters while the store is still alive, because the fixture's members
    // are destroyed only after TearDown.
    void TearDown() override { hostParams.clear(); }
};
} // namespace

TEST_F (ParamsProductStore, EveryAutomatableParameterMatchesItsRow)
{
    // A new parameter needs a row in the table and both of these counts raised. ASSERT stops the
    // test here, before the loop compares against a table that no longer fits.
    ASSERT_EQ (store.getNumAutomatableParameters(), 19);
    ASSERT_EQ ((int) std::size (rows), 19);

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        EXPECT_STREQ (AutomatableParamNames[r.index], r.name);
        EXPECT_EQ (KVQqParamsManager::getParameterKind (r.index), r.kind);
        EXPECT_EQ (KVQqParamsManager::getDefaultValue (r.index), r.def);
        EXPECT_EQ (KVQqParamsManager::getVersionHint (r.index), r.hint);
        // The store hands values out as float, so the double from the table is narrowed before the
        // comparison.
        EXPECT_FLOAT_EQ (store.getAutomatableValue (r.index), (float) r.def);

        const auto range = store.getParameterRange (r.index);
        EXPECT_EQ (range.start, r.start);
        EXPECT_EQ (range.end, r.end);
        // A detent range has no single step to compare, so HI CUT skips this check. Its snapping
        // is covered by the detent test instead.
        if (r.interval >= 0)
        {
            EXPECT_EQ (range.interval, r.interval);
        }

        // The 32 texts count from 1 while positions count from 0, so the last one, at position 31,
        // reads "32". They are checked here because the table leaves them empty, which otherwise
        // stands for the placeholder.
        if (r.index == SNAPSHOT)
        {
            const auto t = KVQqParamsManager::getChoiceTexts (SNAPSHOT);
            ASSERT_EQ (t.size(), 32);
            EXPECT_EQ (t[0], "1");
            EXPECT_EQ (t[31], "32");
        }
        else
        {
            const juce::StringArray expected = r.texts.isEmpty() ? juce::StringArray { "CHOICE 1", "CHOICE 2" } : r.texts;
            EXPECT_EQ (KVQqParamsManager::getChoiceTexts (r.index), expected);
        }

        auto* host = store.getHostParameter (r.index);
        EXPECT_EQ (host->getName (5), r.name) << "whole name whatever the length";
        EXPECT_EQ (host->getVersionHint(), r.hint);
        EXPECT_EQ (host->isBoolean(), r.kind == 2);
        EXPECT_EQ (host->isDiscrete(), r.kind != 0);
        // A meta parameter is one that changes others. SNAPSHOT is the only one, as selecting a
        // snapshot recalls the values of other parameters.
        EXPECT_EQ (host->isMetaParameter(), r.index == SNAPSHOT);
        if (r.kind != 0)
        {
            EXPECT_EQ (host->getNumSteps(), KVQqParamsManager::getChoiceTexts (r.index).size());
        }
    }

    // 19 is one past the last index. An index outside the table must fall back to a 0 to 1 range
    // and to kind 0 rather than fail.
    const auto outside = store.getParameterRange (19);
    EXPECT_EQ (outside.start, 0.0);
    EXPECT_EQ (outside.end, 1.0);
    EXPECT_EQ (KVQqParamsManager::getParameterKind (-1), 0);
}

TEST_F (ParamsProductStore, DetentRangesSnapToTheNearerEntryAndTheLargerOnATie)
{
    struct Case
    {
        int index;
        bool quantized;
        double in, snapped;
    };
    // LO BOOST has neighbouring detents at 5.0 and 5.6. 5.2 is nearer to 5.0, while 5.3 lies 0.3
    // from both and goes up to 5.6. Input beyond the ends clamps, and NaN gives the start of the
    // range. HI CUT snaps to detents even unquantised, but to a different set: 7.8 gives 7.9 and
    // 2.0 gives 2.2.
    const Case cases[] {
        { LO_BOOST, true, 5.2, 5.0 },
        { LO_BOOST, true, 5.3, 5.6 },
        { LO_BOOST, true, 0.4, 0.8 },
        { LO_BOOST, true, 9.7, 10.0 },
        { LO_BOOST, true, -1.0, 0.0 },
        { LO_BOOST, true, 12.0, 10.0 },
        { LO_BOOST, true, std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { LO_BOOST, true, 1.0e30, 10.0 },
        { HI_CUT, false, 7.8, 7.9 },
        { HI_CUT, false, 2.0, 2.2 },
        { HI_CUT, false, 8.8, 8.8 },
        { HI_CUT, true, 7.6, 7.4 },
        { HI_CUT, true, 7.7, 7.9 },
        { GAIN, true, 2.4, 2.0 },
        { GAIN, true, -7.6, -8.0 },
        { GAIN, false, 2.44, 2.4 },
    };
    for (auto& c : cases)
    {
        const auto range = KVQqParamsManager::getKnobRange (c.index, c.quantized);
        // The tolerance absorbs the rounding error of multiplying steps such as 0.1. It is far
        // smaller than the gap between two legal values.
        EXPECT_NEAR (range.snapToLegalValue (c.in), c.snapped, 1.0e-9) << c.index << " " << c.in;
    }

    // A detent's proportion is its place on the linear scale, quantised or not.
    const auto q = KVQqParamsManager::getKnobRange (LO_BOOST, true);
    // The way back also snaps: 0.53 is 5.3 on the linear scale, halfway between two detents, so it
    // comes out as 5.6.
    EXPECT_DOUBLE_EQ (q.convertTo0to1 (5.6), 0.56);
    EXPECT_DOUBLE_EQ (q.convertFrom0to1 (0.53), 5.6);
    EXPECT_DOUBLE_EQ (KVQqParamsManager::getKnobRange (LO_BOOST, false).convertTo0to1 (5.6), 0.56);
}

TEST_F (ParamsProductStore, QuantizeKnobsSwitchesTheKnobRangesOnly)
{
    EXPECT_EQ (store.getParameterRange (GAIN).interval, 0.1);
    store.setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
    EXPECT_EQ (store.getParameterRange (GAIN).interval, 1.0);
    EXPECT_EQ (store.getParameterRange (LO_BOOST).snapToLegalValue (5.3), 5.6);
    // THD is a knob too, yet it keeps its step of 0.1 while the setting is on.
    EXPECT_EQ (store.getParameterRange (THD).interval, 0.1);

    // The host parameters keep the unquantised ranges.
    auto* host = dynamic_cast<juce::VtDawParameter*> (store.getHostParameter (LO_BOOST));
    // The step is read through the cast because the JUCE base class has no getRange.
    EXPECT_EQ (host->getRange().interval, 0.1);
}

TEST_F (ParamsProductStore, SwitchMapsAtTheirEdges)
{
    struct ToValue
    {
        int index, position;
        float value;
    };
    // A position outside the map, below or above, gives the last entry: both -1 and 7 give 100 for
    // LO Hz. The kHz switches answer in Hz, so position 4, labelled "8", is 8000. SNAPSHOT is
    // offset by one, and a knob such as GAIN has no map and gives 0.
    const ToValue toValue[] {
        { LO_HZ, 0, 20 },
        { LO_HZ, 2, 60 },
        { LO_HZ, 7, 100 },
        { LO_HZ, -1, 100 },
        { HI_BOOST_KHZ, 4, 8000 },
        { HI_BOOST_KHZ, -1, 28000 },
        { HI_BOOST_KHZ, 9, 28000 },
        { HI_CUT_KHZ, 0, 5000 },
        { HI_CUT_KHZ, 1, 10000 },
        { HI_CUT_KHZ, 5, 20000 },
        { ENGAGE, 1, 1 },
        { SNAPSHOT, 5, 4 },
        { GAIN, 3, 0 },
    };
    for (auto& c : toValue)
        EXPECT_EQ (KVQqParamsManager::switchIndexToValue (c.index, c.position), c.value) << c.index << " " << c.position;

    struct ToPosition
    {
        int index;
        float value;
        int position;
    };
    // The nearest entry wins, and a value exactly halfway goes to the higher one. Between 20 and
    // 30 the border is 25, so 24.99 stays at position 0 and 25 moves to 1. Between 20000 and 28000
    // it is 24000. NaN gives position 0, as do the indices 16 and -1.
    const ToPosition toPosition[] {
        { LO_HZ, 24.99f, 0 },
        { LO_HZ, 25.0f, 1 },
        { LO_HZ, 79.9f, 2 },
        { LO_HZ, 80.0f, 3 },
        { HI_BOOST_KHZ, 3499.0f, 0 },
        { HI_BOOST_KHZ, 23999.0f, 8 },
        { HI_BOOST_KHZ, 24000.0f, 9 },
        { HI_CUT_KHZ, 7499.0f, 0 },
        { HI_CUT_KHZ, 15000.0f, 2 },
        { HPF_ENGAGE, 0.4f, 0 },
        { HPF_ENGAGE, 0.6f, 1 },
        { ENGAGE, std::numeric_limits<float>::quiet_NaN(), 0 },
        { SNAPSHOT, 4.0f, 5 },
        { 16, 100.0f, 0 },
        { -1, 100.0f, 0 },
    };
    for (auto& c : toPosition)
        EXPECT_EQ (KVQqParamsManager::valueToSwitchIndex (c.index, c.value), c.position) << c.index << " " << c.value;

    // Position 4 is 8000 Hz. Rounding 4.9 would pick position 5 and give 10000.
    store.setAutomatableValue (nullptr, HI_BOOST_KHZ, 4.9f);
    EXPECT_EQ (store.getSwitchValue (HI_BOOST_KHZ), 8000.0f) << "position truncated toward zero";
    EXPECT_EQ (store.getSwitchValue (16), 0.0f);
    // The physical range of a switch is in Hz, although getParameterRange reports 0 to 1 for the
    // same index. For a knob such as THD it is the knob's own range.
    EXPECT_EQ (store.getPhysicalRange (HI_BOOST_KHZ).end, 28000.0);
    EXPECT_EQ (store.getPhysicalRange (THD).end, 100.0);
}

TEST_F (ParamsProductStore, NonAutomatableValuesHaveTheirTypesAndDefaults)
{
    // The 57 are covered by 50 rows in the table below, five coordinate arrays, the serial number
    // and the preset name. A new value needs its own check as well as a higher count here.
    ASSERT_EQ (store.getNumNonAutomatableParameters(), 57);

    // The type is checked apart from the value because juce::var compares numbers across types: an
    // int 8 equals a double 8.0, so equality alone would let a changed type through.
    auto isBool = [] (const juce::var& v) { return v.isBool(); };
    auto isInt = [] (const juce::var& v) { return v.isInt(); };
    auto isDouble = [] (const juce::var& v) { return v.isDouble(); };

    struct Case
    {
        int index;
        std::function<bool (const juce::var&)> type;
        juce::var value;
    };
    const Case cases[] {
        { IS_CONNECTED, isBool, false },
        { SHOULD_BE_CONNECTED, isBool, true },
        { SCALE_FACTOR, isDouble, 1.0 },
        { MOUSE_OVER_FILTER, isInt, 128 },
        { MOUSE_OVER_PARAM, isInt, 0x80000 },
        { SNAPSHOT_ENGAGE, isBool, true },
        { SNAPSHOT_HPF_ENGAGE, isBool, true },
        { ANALYSER_RESOLUTION, isInt, 8 },
        { ANALYSER_SPEED, isDouble, 0.75 },
        { ANALYSER_ZOOM, isDouble, -90.0 },
        { ANALYSER_ON_OFF, isBool, false },
        { ANALYSER_CHANNEL, isInt, 2 },
        { HARDWARE_OUT_LEVEL_R, isDouble, -100.0 },
        { ACCESSIBILITY_COMMAND, isInt, 0 },
        { FIRMWARE_VERSION, isDouble, 0.0 },
        { QUANTIZE_KNOBS, isBool, false },
        { HINTS_VISIBLE, isInt, -1 },
        { SNAPSHOTS_SETTINGS_WINDOW_OPEN, isInt, -1 },
        { FILTER_AUDITION, isInt, 0 },
        { HANDLE_X_DRAG_HPF, isDouble, 20.0 },
        { HANDLE_X_DRAG_LPF, isDouble, 20000.0 },
        { LIMITED_EDITION, isBool, false },
        // the rest, so that every value's type and default is pinned
        { SNAPSHOT_VISIBLE, isBool, false },
        { CAN_UNDO, isBool, false },
        { CAN_REDO, isBool, false },
        { CAN_PASTE, isBool, false },
        { MOUSE_OVER_EDITOR, isBool, false },
        { MOUSE_DRAG_FILTER, isInt, 128 },
        { MOUSE_OVER_CHART, isBool, false },
        { SNAPSHOT_LO_BOOST, isBool, true },
        { SNAPSHOT_LO_CUT, isBool, true },
        { SNAPSHOT_LO_HZ, isBool, true },
        { SNAPSHOT_BANDWIDTH, isBool, true },
        { SNAPSHOT_HI_BOOST, isBool, true },
        { SNAPSHOT_HI_BOOST_KHZ, isBool, true },
        { SNAPSHOT_HI_CUT, isBool, true },
        { SNAPSHOT_HI_CUT_KHZ, isBool, true },
        { SNAPSHOT_GAIN, isBool, true },
        { SNAPSHOT_HPF_FREQ, isBool, true },
        { ANALYSER_SLOPE, isDouble, 0.0 },
        { ANALYSER_FREEZE, isBool, false },
        { ANALYSER_HEIGHT, isInt, 0 },
        { HARDWARE_IN_LEVEL_L, isDouble, -100.0 },
        { HARDWARE_IN_LEVEL_R, isDouble, -100.0 },
        { HARDWARE_OUT_LEVEL_L, isDouble, -100.0 },
        { HINT_DESCRIPTION, isInt, -1 },
        { AUTOMATABLE_PARAM_ID, isInt, -1 },
        { NON_AUTOMATABLE_PARAM_ID, isInt, -1 },
        { ANALYSER_SETTINGS_WINDOW_OPEN, isBool, false },
        { AUDITING_OPTION, isBool, false },
    };
    for (auto& c : cases)
    {
        const auto v = store.getNonAutomatableValue (c.index);
        EXPECT_TRUE (c.type (v)) << NonAutomatableParamNames[c.index];
        EXPECT_EQ (v, c.value) << NonAutomatableParamNames[c.index];
    }

    // Kept out of the table because a 64-bit var answers false to isInt.
    EXPECT_TRUE (store.getNonAutomatableValue (CONNECTED_DEV_SN).isInt64());
    EXPECT_EQ (store.getNonAutomatableValue (SELECTED_PRESET), juce::var ("Default"));
    // Each coordinate array must hold doubles that start at zero. The handle that also carries a Q
    // has three elements, the others two.
    for (auto [index, size] : { std::pair { CHART_CURSOR_XY_COORD, 2 }, { HANDLE_XY_DRAG_LO_CUT, 2 }, { HANDLE_XY_DRAG_LO_BOOST, 2 }, { HANDLE_XY_DRAG_HI_CUT, 2 }, { HANDLE_XYQ_DRAG_HI_BOOST, 3 } })
    {
        const auto v = store.getNonAutomatableValue (index);
        ASSERT_TRUE (v.isArray()) << NonAutomatableParamNames[index];
        EXPECT_EQ (v.size(), size) << NonAutomatableParamNames[index];
        for (int e = 0; e < v.size(); ++e)
        {
            EXPECT_TRUE (v[e].isDouble()) << NonAutomatableParamNames[index];
            EXPECT_EQ ((double) v[e], 0.0) << NonAutomatableParamNames[index];
        }
    }
    EXPECT_EQ ((juce::int64) store.getNonAutomatableValue (CONNECTED_DEV_SN), 0);
    EXPECT_TRUE (store.getNonAutomatableValue (SELECTED_PRESET).isString());
    EXPECT_EQ (KVQqParamsManager::getNonAutomatableDefault (HANDLE_XY_DRAG_LO_CUT).size(), 2);
    const auto hiBoost = KVQqParamsManager::getNonAutomatableDefault (HANDLE_XYQ_DRAG_HI_BOOST);
    ASSERT_EQ (hiBoost.size(), 3);
    EXPECT_TRUE (hiBoost[0].isDouble());
    // 57 is one past the last index and gives -1 instead of failing.
    EXPECT_EQ (KVQqParamsManager::getNonAutomatableDefault (57), juce::var (-1));

    const auto scale = KVQqParamsManager::getNonAutomatableRange (SCALE_FACTOR);
    EXPECT_EQ (scale.start, 0.5);
    EXPECT_EQ (scale.end, 2.0);
    // This is 0.001f widened to double, compared exactly.
    EXPECT_EQ (scale.interval, 0.0010000000474974513);
    // HINTS VISIBLE shows the plain range, 0 to 1 without a step, even though its default of -1
    // lies outside it.
    EXPECT_EQ (KVQqParamsManager::getNonAutomatableRange (HINTS_VISIBLE).interval, 0.0);
    EXPECT_EQ (KVQqParamsManager::getNonAutomatableRange (HINTS_VISIBLE).end, 1.0);
}

TEST_F (ParamsProductStore, DisconnectResetsTheMetersAfterTheConnectionListeners)
{
    // One listener is registered for both values, so the order of the indices in seen is the order
    // in which the store told them.
    struct Order : juce::VtParamsManager::NonAutomatableParamListener
    {
        std::vector<int> seen;
        void nonAutomatableParamChanged (int index, const juce::var&) override { seen.push_back (index); }
    } order;
    store.addNonAutomatableListener (&order, IS_CONNECTED, true);
    store.addNonAutomatableListener (&order, HARDWARE_IN_LEVEL_L, true);
    // Moves the meter off its default of -100 so that the reset has something to change. The
    // notice of this write is then cleared from the record.
    store.setNonAutomatableValue (nullptr, HARDWARE_IN_LEVEL_L, -3.0);
    order.seen.clear();

    // IS_CONNECTED is already false in a new store, so the test relies on a write of an equal
    // value still being told.
    store.setNonAutomatableValue (nullptr, IS_CONNECTED, false);
    // The connection is told inside the call itself, and the meter has not been told yet.
    // Resetting it straight away would break this check.
    EXPECT_EQ (order.seen, (std::vector<int> { IS_CONNECTED }));
    // The reset arrives only when the message loop turns, so the loop is run for 30 ms before
    // looking again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (order.seen, (std::vector<int> { IS_CONNECTED, HARDWARE_IN_LEVEL_L }));
    EXPECT_EQ (store.getNonAutomatableValue (HARDWARE_IN_LEVEL_L), juce::var (-100.0));
}
