/*
 * Builds the plug-in's parameters from constant tables and turns edits to them into entries that
 * `order` applies in sequence. One row per automatable parameter holds its kind, default, ranges
 * and choices; the constructor and the static look-ups both read those rows, so the host's view
 * and the conversions agree. Value changes, gestures, snapshot edits and bulk commands are made by
 * `order.makeEntry` and then applied, while snapshots, clipboard, undo history and recall flags
 * live in the order's model and are read with an `Applying` in scope. Non-automatable values are
 * stored by the base class, and those that guard a recall are mirrored into the model.
 */
#include "plugin/core/KVQqParamsManager.h"
#include "library/params/VtDawParameter.h"
#include "library/params/VtDawParameterChoice.h"
#include "library/params/VtDawParameterBool.h"
#include "library/params/VtSnapshotParameter.h"
#include "plugin/shared/CommandIds.h"
#include "library/processor/VtMessageThread.h"

using namespace juce;

namespace
{
// Knob detents in tenths of a knob position.
constexpr int knobDetents[] { 0, 8, 14, 20, 26, 32, 38, 44, 50, 56, 62, 68, 74, 80, 86, 92, 100 };
// Each of these values also appears in hiCutFine, so a quantized HI_CUT position is one the host's
// range can hold unchanged. Keep that true when editing either table.
constexpr int hiCutDetents[] { 0, 7, 14, 22, 29, 37, 44, 51, 59, 66, 74, 79, 83, 87, 90, 94, 100 };
constexpr int hiCutFine[] { 0, 3, 7, 11, 14, 18, 22, 25, 29, 33, 37, 40, 44, 48, 51, 55, 59,
                            62, 66, 70, 74, 77, 79, 81, 83, 85, 87, 88, 90, 92, 94, 96, 98, 100 };

// A view of a constant array, which it does not own. The array must be in ascending order and not
// empty, because nearestEntry searches it by halves and falls back on its first and last elements.
struct DetentTable
{
    const int* tenths = nullptr;
    size_t size = 0;

    template <size_t n>
    constexpr DetentTable (const int (&t)[n]) : tenths (t), size (n)
    {}
    constexpr DetentTable() = default;
};

/** A range: linear with a step, or a table of detents when one is given. */
struct RangeFacts
{
    // These three are ignored when detents are given: a detent range runs from 0 to 10 and takes
    // its steps from the table.
    double start = 0.0, end = 1.0, interval = 0.0;
    DetentTable detents {};
};

constexpr float midpointToNext = 0.0f; // no position takes over at a physical value of 0

/** One position of a choice: its text, the physical value it stands for, and
    the value from which the next position takes over. */
struct ChoiceEntry
{
    const char* text;
    // Entries that give only a text, such as the slopes, keep 0 here; their rows use
    // SwitchMap::none, which does not read it.
    float value = 0.0f;
    float nextFrom = midpointToNext;
};

// A view of a constant array of entries. The empty form serves SNAPSHOT, whose texts are
// generated; a row mapped with SwitchMap::list needs at least one entry, with values in ascending
// order.
struct ChoiceList
{
    const ChoiceEntry* entries = nullptr;
    int size = 0;

    template <size_t n>
    constexpr ChoiceList (const ChoiceEntry (&e)[n]) : entries (e), size ((int) n)
    {}
    constexpr ChoiceList() = default;
};

/** How a choice's position turns into the physical value the signal path reads. */
enum class SwitchMap
{
    none,    // no physical value: 0
    onOff,   // the position itself
    list,    // the entry's value
    snapshot // the snapshot number, position - 1
};

constexpr ChoiceEntry onOff[] { { "OFF", 0.0f }, { "ON", 1.0f } };
constexpr ChoiceEntry loHz[] { { "20", 20.0f }, { "30", 30.0f }, { "60", 60.0f }, { "100", 100.0f } };
constexpr ChoiceEntry hiBoostKhz[] {
    // clang-format off
    { "3", 3000.0f }, { "4", 4000.0f }, { "5", 5000.0f },
    { "6", 6000.0f, 6500.0f },   // the unit's own threshold, not the midpoint
    { "8", 8000.0f, 9000.0f },   // the unit's own threshold
    { "10", 10000.0f }, { "12", 12000.0f }, { "16", 16000.0f }, { "20", 20000.0f }, { "28", 28000.0f }
    // clang-format on
};
constexpr ChoiceEntry hiCutKhz[] { { "5", 5000.0f }, { "10", 10000.0f }, { "20", 20000.0f } };
// The position alone tells the slopes apart, so no physical values are given. The default of 1 in
// both slope rows picks 24db/oct.
constexpr ChoiceEntry slopes[] { { "12db/oct" }, { "24db/oct" } };
constexpr ChoiceEntry placeholder[] { { "CHOICE 1" }, { "CHOICE 2" } };

constexpr int numSnapshots = 32;

// Nearest table entry; at equal distance the larger one wins.
int nearestEntry (const std::vector<int>& table, double scaled)
{
    // Bounded first, so no overflow or NaN reaches the integer rounding.
    const int n = std::isfinite (scaled) ? roundToInt (jlimit (-1.0e6, 1.0e6, scaled)) : table.front();

    // Finds the first entry not below n, which relies on the ascending order of the table.
    auto upper = std::lower_bound (table.begin(), table.end(), n);

    if (upper == table.begin())
        return table.front();
    if (upper == table.end())
        return table.back();
    if (*upper == n)
        return n;

    // Both neighbours exist, since the two ends were dealt with above. With knobDetents, 11 lies 3
    // from both 8 and 14 and gives 14, while 10 gives 8.
    const int above = *upper, below = *(upper - 1);
    return (n - below) < (above - n) ? below : above;
}

/** The facts of one automatable parameter. `fine` is the unquantised range
    (the host's); `quantized` the one QUANTIZE KNOBS selects for the unit's knobs. */
struct ParamFacts
{
    // Repeats the row's position in paramFacts, so that the order of the table can be checked at
    // compile time.
    AutomatableParamIndex index;
    KVQqParamsManager::ParameterKind kind;
    // In the parameter's own units; for a choice it is the zero-based position in the list.
    double defaultValue;
    int versionHint;
    bool isUnitKnob;
    RangeFacts fine, quantized;
    ChoiceList choices;
    SwitchMap map;
};

using PM = KVQqParamsManager;
constexpr RangeFacts unitRange { 0.0, 1.0, 0.0 };
constexpr RangeFacts knobFine { 0.0, 10.0, 0.1 };
constexpr RangeFacts knobQuantized { 0.0, 10.0, 0.0, knobDetents };

// factsOf indexes this table directly, so a row's place matters. The filter cutoffs' steps are
// float constants widened to double: (double) 0.1f is about 0.1000000015, so writing 0.1 instead
// would slightly shift the values that snapping yields.
constexpr ParamFacts paramFacts[] {
    // clang-format off
    { ENGAGE,         PM::boolKind,       1.0,     1, false, unitRange, unitRange, onOff, SwitchMap::onOff },
    { LO_BOOST,       PM::continuousKind, 0.0,     1, true,  knobFine, knobQuantized, placeholder, SwitchMap::none },
    { LO_CUT,         PM::continuousKind, 0.0,     1, true,  knobFine, knobQuantized, placeholder, SwitchMap::none },
    { LO_HZ,          PM::choiceKind,     0.0,     1, false, unitRange, unitRange, loHz, SwitchMap::list },
    { HI_BOOST_CURVE, PM::continuousKind, 0.0,     1, true,  knobFine, knobQuantized, placeholder, SwitchMap::none },
    { HI_BOOST,       PM::continuousKind, 0.0,     1, true,  knobFine, knobQuantized, placeholder, SwitchMap::none },
    { HI_BOOST_KHZ,   PM::choiceKind,     0.0,     1, false, unitRange, unitRange, hiBoostKhz, SwitchMap::list },
    { HI_CUT,         PM::continuousKind, 0.0,     1, true,  { 0.0, 10.0, 0.0, hiCutFine }, { 0.0, 10.0, 0.0, hiCutDetents },
      // clang-format on
      placeholder,
      SwitchMap::none },
    // clang-format off
    { HI_CUT_KHZ,     PM::choiceKind,     0.0,     1, false, unitRange, unitRange, hiCutKhz, SwitchMap::list },
    { GAIN,           PM::continuousKind, 0.0,     1, true,  { -8.0, 8.0, 0.1 }, { -8.0, 8.0, 1.0 }, placeholder, SwitchMap::none },
    { HPF_FREQUENCY,  PM::continuousKind, 20.0,    1, false, { 20.0, 250.0, (double) 0.1f }, { 20.0, 250.0, (double) 0.1f },
      // clang-format on
      placeholder,
      SwitchMap::none },
    // clang-format off
    { HPF_ENGAGE,     PM::boolKind,       0.0,     1, false, unitRange, unitRange, onOff, SwitchMap::onOff },
    { SNAPSHOT,       PM::choiceKind,     0.0,     1, false, unitRange, unitRange, {}, SwitchMap::snapshot },
    { HPF_SLOPE,      PM::choiceKind,     1.0,     2, false, unitRange, unitRange, slopes, SwitchMap::none },
    { LPF_FREQUENCY,  PM::continuousKind, 20000.0, 2, false, { 1000.0, 20000.0, (double) 0.01f }, { 1000.0, 20000.0, (double) 0.01f },
      // clang-format on
      placeholder,
      SwitchMap::none },
    // clang-format off
    { LPF_ENGAGE,     PM::boolKind,       0.0,     2, false, unitRange, unitRange, onOff, SwitchMap::onOff },
    { LPF_SLOPE,      PM::choiceKind,     1.0,     2, false, unitRange, unitRange, slopes, SwitchMap::none },
    { THD,            PM::continuousKind, 0.0,     2, false, { 0.0, 100.0, 0.1 }, { 0.0, 100.0, 0.1 }, placeholder, SwitchMap::none },
    { MAKEUP,         PM::continuousKind, 0.0,     2, false, { -10.0, 10.0, 0.1 }, { -10.0, 10.0, 0.1 }, placeholder, SwitchMap::none },
    // clang-format on
};

static_assert (hasOneRowPerIndex (paramFacts, NUM_AUTOMATABLE_PARAMS), "one row per automatable parameter, in index order");

/** The row of an index. Only our own code names an index here (a stored
    state's are checked first); one outside the set reads as a plain 0..1 value. */
const ParamFacts& factsOf (int index)
{
    // Static, because factsOf returns a reference that has to outlive the call.
    static constexpr ParamFacts outside { NUM_AUTOMATABLE_PARAMS, PM::continuousKind, 0.0, 1, false,
                                          unitRange, unitRange, placeholder, SwitchMap::none };
    jassert (isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS));
    return isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS) ? paramFacts[index] : outside;
}

/** The row of a non-automatable index, or nullptr; as with factsOf, only our
    own code names one here. */
const NonAutomatableFacts* nonAutomatableRow (int index)
{
    jassert (isPositiveAndBelow (index, (int) NUM_NON_AUTOMATABLE_PARAMS));
    return isPositiveAndBelow (index, (int) NUM_NON_AUTOMATABLE_PARAMS) ? &NonAutomatableRows::table[index] : nullptr;
}

NormalisableRange<double> makeRange (const RangeFacts& r)
{
    // The pair of pointers builds a vector holding a copy of the table's elements.
    if (r.detents.tenths != nullptr)
        return KVQqParamsManager::makeDetentRange ({ r.detents.tenths, r.detents.tenths + r.detents.size });

    return { r.start, r.end, r.interval };
}

// The value from which a list position gives way to the next one.
float nextFrom (const ChoiceList& list, int position)
{
    // Without an explicit threshold the midpoint is used: 20 Hz gives way to 30 Hz at 25. The
    // entry after `position` is then read, so the last position must not be passed in. The
    // explicit 6500 makes 6 kHz give way to 8 kHz earlier than the midpoint of 7000 would.
    const auto& e = list.entries[position];
    return e.nextFrom != midpointToNext ? e.nextFrom : (e.value + list.entries[position + 1].value) / 2.0f;
}

bool isKnob (int index) { return factsOf (index).isUnitKnob; }

// One element of a non-automatable default: a followed parameter's default as
// the host parameter holds it (a float), or the row's number.
var defaultElement (const NonAutomatableDefault& d, int element)
{
    // A followed index of 0 or more names an automatable parameter; a negative one means the row's
    // own number counts. The cast through float matters, as a double default could otherwise
    // differ from the host parameter's value in its last digits.
    const auto followed = d.followed[(size_t) element];
    return followed >= 0 ? var ((double) (float) KVQqParamsManager::getDefaultValue (followed)) : var (d.number);
}
} // namespace

//==============================================================================
KVQqParamsManager::KVQqParamsManager (AudioProcessor* p, int logSegments, std::uint64_t logSegmentsTaken)
    : VtParamsManager (p), processor (p), order (*this, logSegments, logSegmentsTaken)
{
    // The check captures `this` and reads both `order` and `stateTree`, so the destructor has to
    // stop it before those members go.
    setPendingHostWritesCheck ([this] { return order.hasUntold() || stateTree.hasUntoldSettings(); });

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
    {
        const auto def = getDefaultValue (i);
        const String name (AutomatableParamNames[i]);
        VtDawParameter* param = nullptr;

        // SNAPSHOT is tested first because its row is also of choiceKind and would otherwise
        // become a plain VtDawParameterChoice.
        if (i == SNAPSHOT)
            param = new VtSnapshotParameter (this, i, name, getChoiceTexts (i), 0, getVersionHint (i));
        else if (getParameterKind (i) == choiceKind)
            param = new VtDawParameterChoice (this, i, name, getChoiceTexts (i), (int) def, getVersionHint (i));
        else if (getParameterKind (i) == boolKind)
            param = new VtDawParameterBool (this, i, name, def > 0.5, getVersionHint (i));
        else
            // The knobs' host ranges are the unquantised ones, so automation reaches every value.
            param = new VtDawParameter (this, i, name, getKnobRange (i, false), (float) def, getVersionHint (i));

        addAutomatableParameter (param);
        param->setHostTellsClaimed();
    }

    // One setter is added per index, in index order, so setters[j] belongs to parameter j.
    // resetMetersOnDisconnect relies on this.
    for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
    {
        addNonAutomatableParameter (getNonAutomatableDefault (j));
        setters.add (new ThreadBarierNonAutomatableParameter (this, j));
    }

    // Starting the order comes last, once the parameters and setters exist.
    setClock (VtClock::monotonic());
}

KVQqParamsManager::~KVQqParamsManager()
{
    stopWatchingHostWrites(); // its check reads this store's members
    // Done in this destructor's body, while the members and the base class are still whole: a
    // pending update is cancelled first, then the setters, which were given a pointer to this
    // store, are cleared.
    cancelPendingUpdate();
    setters.clear();
}

void KVQqParamsManager::setClock (const VtClock& newClock)
{
    // The constructor has already started the order with the monotonic clock; a later call starts
    // it again with the given one.
    order.start (newClock);
}

//==============================================================================
void KVQqParamsManager::setAutomatableValue (AutomatableParamListener* source, int index, float value)
{
    // An index with no automatable record is ignored, so no entry is made for it.
    if (getAutomatableRecord (index) != nullptr)
        order.applyOwn (order.makeEntry (Entry::setValue, index, value), source);
}

void KVQqParamsManager::beginGesture (AutomatableParamListener* source, int index)
{
    if (getAutomatableRecord (index) == nullptr)
        return;

    // The gesture enters the order before the base class opens it, so values set during the
    // gesture come after its start. endGesture keeps the same sequence.
    auto entry = order.makeEntry (Entry::gesture, index);
    entry.starting = true;
    order.applyOwn (entry);
    VtParamsManager::beginGesture (source, index);
}

void KVQqParamsManager::endGesture (AutomatableParamListener* source, int index)
{
    // A stray end with no gesture open is dropped, so it cannot swallow the next gesture.
    if (getGestureCount (index) <= 0)
        return;

    // The closing entry is of the same kind as the opening one, but `starting` is not set on it.
    order.applyOwn (order.makeEntry (Entry::gesture, index));
    VtParamsManager::endGesture (source, index);
}

//==============================================================================
float KVQqParamsManager::Snapshots::getSnapshotValue (int index, int row) const
{
    // Declared before the model is touched and kept until the return, so the whole read takes
    // place within it. The other snapshot reads do the same.
    const Applying applying (store.order);
    return store.order.getModel().getSnapshots().getSnapshotValue (index, row);
}

float KVQqParamsManager::Snapshots::getClipboardValue (int index) const
{
    const Applying applying (store.order);
    return store.order.getModel().getSnapshots().getClipboardValue (index);
}

bool KVQqParamsManager::Snapshots::hasClipboard() const
{
    const Applying applying (store.order);
    return store.order.getModel().getSnapshots().hasClipboard();
}

void KVQqParamsManager::Snapshots::setSnapshotValue (int index, float value, int row)
{
    // A row outside the store is dropped before an entry is made, so a bad row never enters the
    // order.
    if (! isPositiveAndBelow (row, SnapshotStore::numRows))
        return;

    auto entry = store.order.makeEntry (Entry::setCell, index, value);
    entry.row = row;
    store.order.applyOwn (entry);
}

void KVQqParamsManager::Snapshots::setInAllSnapshots (int index, float value)
{
    // No row is assigned here, in contrast to setSnapshotValue, which names the one it writes.
    store.order.applyOwn (store.order.makeEntry (Entry::setCell, index, value));
}

//==============================================================================
void KVQqParamsManager::setNonAutomatableValue (NonAutomatableParamListener* source, int index, var value)
{
    static_assert (HARDWARE_OUT_LEVEL_R - HARDWARE_IN_LEVEL_L == 3, "the four meter readings are in one run");

    // The order of these three calls matters. The meter check needs `value` before it is moved
    // from, and syncRecallFlag reads the stored value back, so it has to follow the store.
    resetMetersOnDisconnect (index, value);
    VtParamsManager::setNonAutomatableValue (source, index, std::move (value));
    syncRecallFlag (index);
}

void KVQqParamsManager::announceNonAutomatableValue (int index)
{
    // The value is already stored at this point, so it is read back rather than passed in. The
    // recall flag is brought up to date before the base class announces the value.
    resetMetersOnDisconnect (index, getNonAutomatableValue (index));
    syncRecallFlag (index);
    VtParamsManager::announceNonAutomatableValue (index);
}

// The recall flags follow the automatable parameters they guard, in order,
// from ENGAGE to HPF ENGAGE; SNAPSHOT comes right after them.
static_assert (SNAPSHOT_HPF_ENGAGE - SNAPSHOT_ENGAGE == HPF_ENGAGE - ENGAGE, "one recall flag per parameter");
static_assert (SNAPSHOT == HPF_ENGAGE + 1, "the parameters with recall flags come before SNAPSHOT");

void KVQqParamsManager::syncRecallFlag (int index)
{
    // SNAPSHOT_ENGAGE gives flag 0 and SNAPSHOT_HPF_ENGAGE gives 11, the same distances as ENGAGE
    // and HPF_ENGAGE have from ENGAGE. Other non-automatable parameters fall outside the range and
    // are left alone.
    const int flag = index - SNAPSHOT_ENGAGE;
    if (! isPositiveAndBelow (flag, StoreModel::numRecallFlags))
        return;

    // The recall reads the flags in the store's order: a switch applied after
    // this change follows it.
    const Applying applying (order);
    // Read after `applying` is constructed, so that the value, the comparison and the new entry
    // belong to one step.
    const bool on = (bool) getNonAutomatableValue (index);

    // Nothing is entered when the model already agrees, so announcing an unchanged value adds no
    // entry.
    if (order.getModel().getRecallFlag (flag) != on)
    {
        auto entry = order.makeEntry (Entry::recallFlag, flag);
        entry.starting = on;
        order.apply (entry);
    }
}

void KVQqParamsManager::resetMetersOnDisconnect (int index, const var& value)
{
    // Only a false IS_CONNECTED acts: the four meter readings drop to -100 so that the last levels
    // do not stay on display. The loop needs their indices to be consecutive.
    if (index == IS_CONNECTED && ! (bool) value)
        for (int m = HARDWARE_IN_LEVEL_L; m <= HARDWARE_OUT_LEVEL_R; ++m)
            setters[m]->set (-100.0);
}

//==============================================================================
KVQqParamsManager::ParameterKind KVQqParamsManager::getParameterKind (int index)
{
    return factsOf (index).kind;
}

int KVQqParamsManager::getVersionHint (int index)
{
    return factsOf (index).versionHint;
}

double KVQqParamsManager::getDefaultValue (int index)
{
    return factsOf (index).defaultValue;
}

StringArray KVQqParamsManager::getChoiceTexts (int index)
{
    // A continuous parameter is not refused: it returns the two placeholder texts from its row.
    const auto& facts = factsOf (index);
    StringArray texts;

    if (facts.map == SwitchMap::snapshot)
        for (int s = 1; s <= numSnapshots; ++s)
            texts.add (String (s));
    else
        for (int p = 0; p < facts.choices.size; ++p)
            texts.add (facts.choices.entries[p].text);

    return texts;
}

NormalisableRange<double> KVQqParamsManager::makeDetentRange (std::vector<int> tenths)
{
    // Each function captures its own copy of the table, so the range stays valid after the
    // argument is gone. The start and end passed in are ignored. With knobDetents a proportion of
    // 0.27 is scaled to 27, snaps to 26 and gives 2.6; converting 2.6 back gives 0.26, so a round
    // trip lands on the detent and not on the original proportion.
    auto fromProportion = [tenths] (double, double, double p) { return nearestEntry (tenths, p * 100.0) / 10.0; };
    auto toProportion = [tenths] (double, double, double v) { return nearestEntry (tenths, v * 10.0) / 100.0; };
    auto snap = [tenths] (double, double, double v) { return nearestEntry (tenths, v * 10.0) / 10.0; };
    return { 0.0, 10.0, fromProportion, toProportion, snap };
}

NormalisableRange<double> KVQqParamsManager::getKnobRange (int index, bool quantized)
{
    const auto& facts = factsOf (index);
    return makeRange (quantized ? facts.quantized : facts.fine);
}

NormalisableRange<double> KVQqParamsManager::getParameterRange (int index) const
{
    // Only the unit's knobs follow QUANTIZE_KNOBS. The setting is read at each call, so a range
    // fetched earlier does not follow a later switch.
    return getKnobRange (index, isKnob (index) && (bool) getNonAutomatableValue (QUANTIZE_KNOBS));
}

NormalisableRange<double> KVQqParamsManager::getPhysicalRange (int index) const
{
    const auto& facts = factsOf (index);

    // A listed choice spans its first to its last physical value, so LO_HZ gives 20 to 100. Other
    // parameters, on/off switches and SNAPSHOT included, use their parameter range.
    if (facts.map == SwitchMap::list)
        return { facts.choices.entries[0].value, facts.choices.entries[facts.choices.size - 1].value, 0.0 };

    return getParameterRange (index);
}

float KVQqParamsManager::switchIndexToValue (int index, int position)
{
    const auto& facts = factsOf (index);

    switch (facts.map)
    {
        case SwitchMap::onOff:
            return (float) position;
        case SwitchMap::list:
        {
            // Any position past the first ones reads as the last.
            const auto& list = facts.choices;
            // Negative positions also count as the last: for LO_HZ, position 1 gives 30, while 3,
            // 9 and -1 all give 100.
            return list.entries[isPositiveAndBelow (position, list.size - 1) ? position : list.size - 1].value;
        }
        case SwitchMap::snapshot:
            // Positions count from 1 and values from 0, so position 1 gives 0. valueToSwitchIndex
            // adds the 1 back.
            return (float) (position - 1);
        case SwitchMap::none:
        default:
            return 0.0f;
    }
}

int KVQqParamsManager::valueToSwitchIndex (int index, float value)
{
    // A NaN compares false with every threshold and would run to the last list position; as 0 it
    // selects the first one, or OFF for a switch.
    if (std::isnan (value))
        value = 0.0f;

    const auto& facts = factsOf (index);

    switch (facts.map)
    {
        case SwitchMap::onOff:
            // A value that rounds to anything but 0 is on, negative ones included. The bounds keep
            // huge or infinite values within what an int can hold before rounding.
            return roundToInt (jlimit (-1.0e6f, 1.0e6f, value)) != 0 ? 1 : 0;
        case SwitchMap::list:
        {
            int position = 0;
            // A value equal to a threshold belongs to the next position: for LO_HZ, 24.9 gives
            // position 0 and 25 gives 1. The loop stops before the last entry, which has no
            // successor to form a midpoint with, so larger values stay there.
            while (position < facts.choices.size - 1 && ! (value < nextFrom (facts.choices, position)))
                ++position;
            return position;
        }
        case SwitchMap::snapshot:
            return roundToInt (jlimit (-1.0e6f, 1.0e6f, value)) + 1;
        case SwitchMap::none:
        default:
            return 0;
    }
}

float KVQqParamsManager::getSwitchValue (int index) const
{
    // Indices after LPF_ENGAGE, such as LPF_SLOPE and THD, read as 0 without a look at their
    // value.
    if (index < 0 || index > LPF_ENGAGE)
        return 0.0f;

    const auto v = getAutomatableValue (index);
    // The cast drops the fraction instead of rounding. The bounds and the finite check come first
    // because converting an out-of-range float or a NaN to int is undefined.
    const auto position = std::isfinite (v) ? (int) jlimit (-1.0e6f, 1.0e6f, v) : 0;
    return switchIndexToValue (index, position);
}

//==============================================================================
var KVQqParamsManager::getNonAutomatableDefault (int index)
{
    const auto* row = nonAutomatableRow (index);
    if (row == nullptr)
        return -1;

    const auto& d = row->value;

    switch (d.type)
    {
        case NonAutomatableDefault::isBool: return d.number != 0.0;
        case NonAutomatableDefault::isInt: return (int) d.number;
        case NonAutomatableDefault::isInt64: return var ((int64) d.number);
        // A single number may follow an automatable parameter's default, just as an array element
        // may.
        case NonAutomatableDefault::isDouble: return defaultElement (d, 0);
        case NonAutomatableDefault::isString: return d.chars;
        case NonAutomatableDefault::isArray:
        {
            Array<var> elements;
            for (int e = 0; e < d.size; ++e)
                elements.add (defaultElement (d, e));
            return var (elements);
        }
    }

    // Reached only for a type that none of the cases names; it matches the answer for an index
    // without a row.
    return -1;
}

NormalisableRange<double> KVQqParamsManager::getNonAutomatableRange (int index)
{
    const auto* row = nonAutomatableRow (index);
    // An index without a row gets the default-constructed range.
    const auto range = row != nullptr ? row->range : NonAutomatableRange {};
    return { range.start, range.end, range.interval };
}

//==============================================================================
void KVQqParamsManager::setCode (AccessibilityCommandCode code)
{
    // Calls the base class directly, so the code is stored without this class's meter and
    // recall-flag steps.
    VtParamsManager::setNonAutomatableValue (nullptr, ACCESSIBILITY_COMMAND, (int) code);
}

void KVQqParamsManager::runBulk (AccessibilityCommandCode code, Entry::Kind kind)
{
    // Applied as one entry; the listeners and the host hear the values
    // afterwards, without gestures: nobody touched these controls.
    setCode (code);
    // The command code is set before this and returned to idle after it, so code that reads
    // ACCESSIBILITY_COMMAND while the entry is applied can tell which bulk command is running.
    order.applyOwn (order.makeEntry (kind));
    setCode (accessibilityIdle);
}

bool KVQqParamsManager::handleCommand (VtCommand* command)
{
    if (command == nullptr)
        return false;

    const auto& id = command->getCommandID();

    if (id == CommandIds::copy)
    {
        runBulk (accessibilityCopy, Entry::copy);
        // Set after the copy has been applied, so pasting is not offered before the clipboard is
        // filled.
        VtParamsManager::setNonAutomatableValue (nullptr, CAN_PASTE, true);
        return true;
    }

    if (id == CommandIds::paste || id == CommandIds::pasteToAll)
    {
        // With an empty clipboard nothing is applied, yet the command still counts as handled.
        if (snapshots.hasClipboard())
            runBulk (id == CommandIds::pasteToAll ? accessibilityPasteToAll : accessibilityPaste,
                     id == CommandIds::pasteToAll ? Entry::pasteToAll : Entry::paste);
        return true;
    }

    if (id == CommandIds::undo || id == CommandIds::redo)
    {
        const bool isUndo = id == CommandIds::undo;
        bool possible = false;

        {
            // The inner block ends this `Applying` before runBulk applies an entry of its own;
            // only the answer is carried out of it.
            const Applying applying (order);
            const auto& history = order.getModel().getUndoHistory();
            possible = isUndo ? history.canUndo() : history.canRedo();
        }

        // With nothing to undo or redo, no entry is made and the command code stays untouched, but
        // the command is still reported as handled.
        if (possible)
            runBulk (isUndo ? accessibilityUndo : accessibilityRedo, isUndo ? Entry::undo : Entry::redo);
        return true;
    }

    return false;
}

void KVQqParamsManager::resetToDefaults()
{
    // The whole reset is a single entry, not one per parameter, and goes through the same path as
    // the bulk commands.
    runBulk (accessibilityResetPreset, Entry::reset);
}

//==============================================================================
juce::ValueTree KVQqParamsManager::writeState() const
{
    return stateTree.write();
}

bool KVQqParamsManager::readState (const void* data, size_t size, bool isPresetLoad)
{
    return stateTree.read (data, size, isPresetLoad);
}
