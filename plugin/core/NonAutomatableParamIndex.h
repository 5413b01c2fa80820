/*
 * Fixes the index, name, type, default, range and saving rule of the values the host never sees,
 * as one compile-time table. The enum gives each value its number, and the table holds the
 * matching row at that same position, so a lookup is a plain array access. The small factory
 * functions fill in a row's default, either a constant or a reference to the automatable
 * parameters it follows. Static assertions stop the build when the rows and the enum disagree, or
 * when a default has more elements than it can describe.
 */
#pragma once

#include <array>
#include "plugin/core/AutomatableParamIndex.h"
#include "plugin/core/RowPerIndex.h"

// Indices of the values the host never sees. The index is the PARAM_ID of the
// saved state, so it must never change.
enum NonAutomatableParamIndex : int
{
    // The later values count on from here, so an entry inserted or removed in the middle would
    // renumber those after it and make saved states load into the wrong values.
    IS_CONNECTED = 0,
    CONNECTED_DEV_SN,
    SHOULD_BE_CONNECTED,
    // Reads clamp into 0.5 to 2.0. The interval in its row is the float 0.001 widened to a double,
    // which is slightly more than the double 0.001.
    SCALE_FACTOR,
    SNAPSHOT_VISIBLE,
    CAN_UNDO,
    CAN_REDO,
    CAN_PASTE,
    MOUSE_OVER_EDITOR,
    MOUSE_OVER_FILTER,
    MOUSE_DRAG_FILTER,
    MOUSE_OVER_CHART,
    MOUSE_OVER_PARAM,
    // The flag of automatable i sits at SNAPSHOT_ENGAGE + i: for i = 3 that is 13 + 3 = 16,
    // SNAPSHOT_LO_HZ. Reordering either enum alone would break the match.
    SNAPSHOT_ENGAGE, // recall flags of automatable 0..11 follow in order
    SNAPSHOT_LO_BOOST,
    SNAPSHOT_LO_CUT,
    SNAPSHOT_LO_HZ,
    SNAPSHOT_BANDWIDTH,
    SNAPSHOT_HI_BOOST,
    SNAPSHOT_HI_BOOST_KHZ,
    SNAPSHOT_HI_CUT,
    SNAPSHOT_HI_CUT_KHZ,
    SNAPSHOT_GAIN,
    SNAPSHOT_HPF_FREQ,
    SNAPSHOT_HPF_ENGAGE,
    // Clamped to the whole numbers 6 to 10, with 8 as the default.
    ANALYSER_RESOLUTION,
    ANALYSER_SPEED,
    ANALYSER_SLOPE,
    ANALYSER_ZOOM,
    ANALYSER_FREEZE,
    ANALYSER_ON_OFF,
    // An integer without a range of its own, so its row sets no limits for a read.
    ANALYSER_CHANNEL,
    ANALYSER_HEIGHT,
    HARDWARE_IN_LEVEL_L,
    HARDWARE_IN_LEVEL_R,
    HARDWARE_OUT_LEVEL_L,
    HARDWARE_OUT_LEVEL_R,
    // MidiEventsGenerator keeps quiet about single values while this is not idle. A command taken
    // back from a saved state would silence it in the same way with no operation running, which is
    // why the row is written only.
    ACCESSIBILITY_COMMAND,
    FIRMWARE_VERSION,
    QUANTIZE_KNOBS,
    HINTS_VISIBLE,
    HINT_DESCRIPTION,
    AUTOMATABLE_PARAM_ID,
    NON_AUTOMATABLE_PARAM_ID,
    ANALYSER_SETTINGS_WINDOW_OPEN,
    SNAPSHOTS_SETTINGS_WINDOW_OPEN,
    CHART_CURSOR_XY_COORD,
    AUDITING_OPTION,
    FILTER_AUDITION,
    // From here to HANDLE_XYQ_DRAG_HI_BOOST the defaults are not numbers of their own but those of
    // the automatable parameters named in the row.
    HANDLE_X_DRAG_HPF,
    HANDLE_X_DRAG_LPF,
    // Two elements, the frequency choice LO_HZ first and the amount LO_CUT second; the other XY
    // handles keep the same order.
    HANDLE_XY_DRAG_LO_CUT,
    HANDLE_XY_DRAG_LO_BOOST,
    HANDLE_XY_DRAG_HI_CUT,
    // Three elements: HI_BOOST_KHZ, HI_BOOST and then HI_BOOST_CURVE.
    HANDLE_XYQ_DRAG_HI_BOOST,
    SELECTED_PRESET,
    LIMITED_EDITION,
    // Must stay last, since it is the number of values, now 57. A new value goes directly before
    // it, with its row at the end of the table.
    NUM_NON_AUTOMATABLE_PARAMS
};

/** The type and default of a non-automatable value. An element that follows an
    automatable parameter holds that parameter's default, rounded to a float as
    the host parameter holds it; the others hold `number`. */
struct NonAutomatableDefault
{
    // Tells a reader which of the fields below count: `chars` for a string, `size` and `followed`
    // for an array, `number` for the plain numeric types unless the value follows a parameter.
    enum Type
    {
        isBool,
        isInt,
        isInt64,
        isDouble,
        isString,
        isArray
    };

    Type type;
    // One double serves flags, integers and reals alike; it holds any 32-bit int exactly.
    double number = 0.0;
    // Only the pointer is kept, so the text must live as long as the table, as a string literal
    // does.
    const char* chars = nullptr;
    int size = 1;                               // elements of an array
    std::array<int, 3> followed { -1, -1, -1 }; // an automatable index per element, or -1

    // A flag is stored as 1.0 or 0.0.
    static constexpr NonAutomatableDefault flag (bool on) { return { isBool, on ? 1.0 : 0.0 }; }
    static constexpr NonAutomatableDefault integer (int n) { return { isInt, (double) n }; }
    // A 64-bit integer that starts at 0, since `number` keeps its own default.
    static constexpr NonAutomatableDefault serial() { return { isInt64 }; }
    static constexpr NonAutomatableDefault real (double v) { return { isDouble, v }; }
    static constexpr NonAutomatableDefault text (const char* t) { return { isString, 0.0, t }; }
    // With no parameter followed, each element holds `number`, which is 0. More than three
    // elements would not pass elementsFit().
    static constexpr NonAutomatableDefault zeros (int n) { return { isArray, 0.0, nullptr, n }; }

    // Following a single parameter gives a plain double, not an array of one element, so a reader
    // must look at `followed[0]` for a double as well.
    static constexpr NonAutomatableDefault following (AutomatableParamIndex a)
    {
        return { isDouble, 0.0, nullptr, 1, { a, -1, -1 } };
    }
    // The elements take the order of the arguments: following (LO_HZ, LO_CUT) puts the default of
    // LO_HZ in element 0 and that of LO_CUT in element 1.
    static constexpr NonAutomatableDefault following (AutomatableParamIndex a, AutomatableParamIndex b)
    {
        return { isArray, 0.0, nullptr, 2, { a, b, -1 } };
    }
    // Three is the most `followed` has room for; a longer one needs a larger array there.
    static constexpr NonAutomatableDefault following (AutomatableParamIndex a, AutomatableParamIndex b,
                                                      AutomatableParamIndex c)
    {
        return { isArray, 0.0, nullptr, 3, { a, b, c } };
    }
};

/** A linear range a read clamps into; the plain 0..1 one means the value has none. */
struct NonAutomatableRange
{
    double start = 0.0, end = 1.0, interval = 0.0;

    // The interval counts too: ANALYSER_SPEED runs from 0 to 1 like the plain range, but its step
    // of 0.01 makes the range its own. The exact comparisons are sound because the limits are
    // constants written in the rows, not computed results.
    constexpr bool isOwn() const { return ! (start == 0.0 && end == 1.0 && interval == 0.0); }
};

/** Whether a value travels with the saved state. The link state, the
    history's flags and the running command are written for whoever reads a
    tree but never taken back from one; meter readings, open windows, drags and
    the chart cursor are not written at all. */
enum class NonAutomatablePersistence
{
    notSaved,
    writtenOnly,
    savedAndRead
};

/** Everything fixed about one non-automatable value; the name is the one the
    saved state holds beside the index. */
struct NonAutomatableFacts
{
    // Repeats the row's position in the table, so that hasOneRowPerIndex() has something to check
    // the order against.
    NonAutomatableParamIndex index;
    // Goes into the saved state with the index, so changing the text changes what is written
    // there.
    const char* name;
    NonAutomatableDefault value;
    NonAutomatablePersistence persistence;
    // A row that leaves this out gets the plain 0..1 range, for which isOwn() is false. That is no
    // limit: MOUSE_OVER_FILTER has such a range and a default of 128.
    NonAutomatableRange range {};
};

// clang-format off
namespace NonAutomatableRows
{
using D = NonAutomatableDefault;
constexpr auto notSaved = NonAutomatablePersistence::notSaved;
constexpr auto writtenOnly = NonAutomatablePersistence::writtenOnly;
// Short for savedAndRead: such a value is written and also taken back.
constexpr auto saved = NonAutomatablePersistence::savedAndRead;

// Row i must describe index i, because readers use table[index] without searching. Being inline,
// it is one object for the whole program however many sources include it.
inline constexpr NonAutomatableFacts table[] {
    { IS_CONNECTED,                   "IS CONNECTED",                   D::flag (false),                                       writtenOnly },
    // Read only while no unit is linked, and never from a preset.
    { CONNECTED_DEV_SN,               "CONNECTED DEV SN",               D::serial(),                                           saved },
    { SHOULD_BE_CONNECTED,            "SHOULD BE CONNECTED",            D::flag (true),                                        saved },
    { SCALE_FACTOR,                   "SCALE FACTOR",                   D::real (1.0),                                         saved,      { 0.5, 2.0, (double) 0.001f } },
    { SNAPSHOT_VISIBLE,               "SNAPSHOT VISIBLE",               D::flag (false),                                       saved },
    { CAN_UNDO,                       "CAN UNDO",                       D::flag (false),                                       writtenOnly },
    { CAN_REDO,                       "CAN REDO",                       D::flag (false),                                       writtenOnly },
    { CAN_PASTE,                      "CAN PASTE",                      D::flag (false),                                       writtenOnly },
    { MOUSE_OVER_EDITOR,              "MOUSE OVER EDITOR",              D::flag (false),                                       saved },
    { MOUSE_OVER_FILTER,              "MOUSE OVER FILTER",              D::integer (128),                                      saved },
    { MOUSE_DRAG_FILTER,              "MOUSE DRAG FILTER",              D::integer (128),                                      saved },
    { MOUSE_OVER_CHART,               "MOUSE OVER CHART",               D::flag (false),                                       saved },
    { MOUSE_OVER_PARAM,               "MOUSE OVER PARAM",               D::integer (0x80000),                                  saved },
    { SNAPSHOT_ENGAGE,                "SNAPSHOT ENGAGE",                D::flag (true),                                        saved },
    { SNAPSHOT_LO_BOOST,              "SNAPSHOT LO BOOST",              D::flag (true),                                        saved },
    { SNAPSHOT_LO_CUT,                "SNAPSHOT LO CUT",                D::flag (true),                                        saved },
    { SNAPSHOT_LO_HZ,                 "SNAPSHOT LO HZ",                 D::flag (true),                                        saved },
    { SNAPSHOT_BANDWIDTH,             "SNAPSHOT BANDWIDTH",             D::flag (true),                                        saved },
    { SNAPSHOT_HI_BOOST,              "SNAPSHOT HI BOOST",              D::flag (true),                                        saved },
    { SNAPSHOT_HI_BOOST_KHZ,          "SNAPSHOT HI BOOST KHZ",          D::flag (true),                                        saved },
    { SNAPSHOT_HI_CUT,                "SNAPSHOT HI CUT",                D::flag (true),                                        saved },
    { SNAPSHOT_HI_CUT_KHZ,            "SNAPSHOT HI CUT KHZ",            D::flag (true),                                        saved },
    { SNAPSHOT_GAIN,                  "SNAPSHOT GAIN",                  D::flag (true),                                        saved },
    { SNAPSHOT_HPF_FREQ,              "SNAPSHOT HPF FREQ",              D::flag (true),                                        saved },
    { SNAPSHOT_HPF_ENGAGE,            "SNAPSHOT HPF ENGAGE",            D::flag (true),                                        saved },
    { ANALYSER_RESOLUTION,            "ANALYSER RESOLUTION",            D::integer (8),                                        saved,      { 6.0, 10.0, 1.0 } },
    { ANALYSER_SPEED,                 "ANALYSER SPEED",                 D::real (0.75),                                        saved,      { 0.0, 1.0, 0.01 } },
    { ANALYSER_SLOPE,                 "ANALYSER SLOPE",                 D::real (0.0),                                         saved,      { -6.0, 6.0, 0.1 } },
    { ANALYSER_ZOOM,                  "ANALYSER ZOOM",                  D::real (-90.0),                                       saved,      { -120.0, -30.0, 0.1 } },
    { ANALYSER_FREEZE,                "ANALYSER FREEZE",                D::flag (false),                                       saved },
    { ANALYSER_ON_OFF,                "ANALYSER ON/OFF",                D::flag (false),                                       saved },
    { ANALYSER_CHANNEL,               "ANALYSER CHANNEL",               D::integer (2),                                        saved },
    { ANALYSER_HEIGHT,                "ANALYSER HEIGHT",                D::integer (0),                                        saved },
    { HARDWARE_IN_LEVEL_L,            "HARDWARE IN LEVEL L",            D::real (-100.0),                                      notSaved },
    { HARDWARE_IN_LEVEL_R,            "HARDWARE IN LEVEL R",            D::real (-100.0),                                      notSaved },
    { HARDWARE_OUT_LEVEL_L,           "HARDWARE OUT LEVEL L",           D::real (-100.0),                                      notSaved },
    { HARDWARE_OUT_LEVEL_R,           "HARDWARE OUT LEVEL R",           D::real (-100.0),                                      notSaved },
    { ACCESSIBILITY_COMMAND,          "ACCESSIBILITY COMMAND",          D::integer (0),                                        writtenOnly },
    { FIRMWARE_VERSION,               "FIRMWARE VERSION",               D::real (0.0),                                         saved },
    { QUANTIZE_KNOBS,                 "QUANTIZE KNOBS",                 D::flag (false),                                       saved },
    { HINTS_VISIBLE,                  "HINTS VISIBLE",                  D::integer (-1),                                       saved },
    { HINT_DESCRIPTION,               "HINT DESCRIPTION",               D::integer (-1),                                       saved },
    { AUTOMATABLE_PARAM_ID,           "AUTOMATABLE PARAM ID",           D::integer (-1),                                       saved },
    { NON_AUTOMATABLE_PARAM_ID,       "NON AUTOMATABLE PARAM ID",       D::integer (-1),                                       saved },
    { ANALYSER_SETTINGS_WINDOW_OPEN,  "ANALYSER SETTINGS WINDOW OPEN",  D::flag (false),                                       notSaved },
    { SNAPSHOTS_SETTINGS_WINDOW_OPEN, "SNAPSHOTS SETTINGS WINDOW OPEN", D::integer (-1),                                       saved },
    { CHART_CURSOR_XY_COORD,          "CHART CURSOR XY COORD",          D::zeros (2),                                          notSaved },
    { AUDITING_OPTION,                "AUDITING OPTION",                D::flag (false),                                       saved },
    { FILTER_AUDITION,                "FILTER AUDITION",                D::integer (0),                                        notSaved,   { 0.0, 6.0, 1.0 } },
    { HANDLE_X_DRAG_HPF,              "HANDLE X DRAG HPF",              D::following (HPF_FREQUENCY),                          notSaved },
    { HANDLE_X_DRAG_LPF,              "HANDLE X DRAG LPF",              D::following (LPF_FREQUENCY),                          notSaved },
    { HANDLE_XY_DRAG_LO_CUT,          "HANDLE XY DRAG LO CUT",          D::following (LO_HZ, LO_CUT),                          notSaved },
    { HANDLE_XY_DRAG_LO_BOOST,        "HANDLE XY DRAG LO BOOST",        D::following (LO_HZ, LO_BOOST),                        notSaved },
    { HANDLE_XY_DRAG_HI_CUT,          "HANDLE XY DRAG HI CUT",          D::following (HI_CUT_KHZ, HI_CUT),                     notSaved },
    { HANDLE_XYQ_DRAG_HI_BOOST,       "HANDLE XYQ DRAG HI BOOST",       D::following (HI_BOOST_KHZ, HI_BOOST, HI_BOOST_CURVE), notSaved },
    { SELECTED_PRESET,                "SELECTED PRESET",                D::text ("Default"),                                   saved },
    { LIMITED_EDITION,                "LIMITED EDITION",                D::flag (false),                                       saved },
};
// clang-format on

static_assert (hasOneRowPerIndex (table, NUM_NON_AUTOMATABLE_PARAMS), "one row per non-automatable value, in index order");

// Runs at compile time over the whole table. A reader may go through `followed` up to `size`, so a
// size above 3 would run past the array, and one below 1 would leave a value with no element.
constexpr bool elementsFit()
{
    for (const auto& row : table)
        if (row.value.size < 1 || row.value.size > (int) row.value.followed.size())
            return false;
    return true;
}
static_assert (elementsFit(), "a default has as many elements as it can follow parameters");
} // namespace NonAutomatableRows

/** The names by index, read from the rows. */
struct NonAutomatableNameList
{
    // The index is not checked: it must be from 0 to NUM_NON_AUTOMATABLE_PARAMS - 1, so a number
    // read from a saved state has to be tested before it is used here.
    constexpr const char* operator[] (int index) const { return NonAutomatableRows::table[index].name; }
};
// Lets callers write NonAutomatableParamNames[index] as if it were an array, while the names exist
// only in the rows and cannot drift from them.
inline constexpr NonAutomatableNameList NonAutomatableParamNames {};
