#include "plugin/core/KVQqParamsManager.h"
#include "library/params/VtDawParameter.h"
#include "library/params/VtDawParameterChoice.h"
#include "library/params/VtDawParameterBool.h"
#include "library/params/VtSnapshotParameter.h"
#include "plugin/core/ValueTreeBlobCheck.h"
#include "plugin/shared/CommandIds.h"

using namespace juce;

namespace
{
const std::vector<int> knobDetents { 0, 8, 14, 20, 26, 32, 38, 44, 50, 56, 62, 68, 74, 80, 86, 92, 100 };
const std::vector<int> hiCutDetents { 0, 7, 14, 22, 29, 37, 44, 51, 59, 66, 74, 79, 83, 87, 90, 94, 100 };
const std::vector<int> hiCutFine { 0, 3, 7, 11, 14, 18, 22, 25, 29, 33, 37, 40, 44, 48, 51, 55, 59,
                                   62, 66, 70, 74, 77, 79, 81, 83, 85, 87, 88, 90, 92, 94, 96, 98, 100 };

// Nearest table entry; at equal distance the larger one wins.
int nearestEntry (const std::vector<int>& table, double scaled)
{
    // Bounded first, so no overflow or NaN reaches the integer rounding.
    const int n = std::isfinite (scaled) ? roundToInt (jlimit (-1.0e6, 1.0e6, scaled)) : table.front();

    auto upper = std::lower_bound (table.begin(), table.end(), n);

    if (upper == table.begin())
        return table.front();
    if (upper == table.end())
        return table.back();
    if (*upper == n)
        return n;

    const int above = *upper, below = *(upper - 1);
    return (n - below) < (above - n) ? below : above;
}

bool isKnob (int index)
{
    return index == LO_BOOST || index == LO_CUT || index == HI_BOOST_CURVE
        || index == HI_BOOST || index == HI_CUT || index == GAIN;
}

var floatAsDouble (double v)      { return var ((double) (float) v); }

var arrayOfDefaults (std::initializer_list<int> indices)
{
    Array<var> a;
    for (auto i : indices)
        a.add (floatAsDouble (KVQqParamsManager::getDefaultValue (i)));
    return var (a);
}
} // namespace

//==============================================================================
KVQqParamsManager::KVQqParamsManager (AudioProcessor* p)
    : VtParamsManager (p), processor (p)
{
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
    {
        const auto def = getDefaultValue (i);
        const String name (AutomatableParamNames[i]);
        VtDawParameter* param = nullptr;

        if (i == SNAPSHOT)
        {
            StringArray texts;
            for (int s = 1; s <= 32; ++s)
                texts.add (String (s));

            auto* snap = new VtSnapshotParameter (this, i, name, texts, 0, 1);
            snap->setMetaParameter (true);
            param = snap;
        }
        else if (getParameterKind (i) == choiceKind)
            param = new VtDawParameterChoice (this, i, name, getChoiceTexts (i), (int) def, getVersionHint (i));
        else if (getParameterKind (i) == boolKind)
            param = new VtDawParameterBool (this, i, name, def > 0.5, getVersionHint (i));
        else
            // The knobs' host ranges are the unquantised ones, so automation reaches every value.
            param = new VtDawParameter (this, i, name, isKnob (i) ? getKnobRange (i, false) : getParameterRange (i),
                                        (float) def, getVersionHint (i));

        addAutomatableParameter (param);

        snapshots.setInAllSnapshots (i, (float) def);
        undoHistory.automatableParamChanged (i, (float) def);
        addAutomatableListener (&undoHistory, i, true);
    }

    for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
    {
        addNonAutomatableParameter (getNonAutomatableDefault (j));
        setters.add (new ThreadBarierNonAutomatableParameter (this, j));
    }
}

KVQqParamsManager::~KVQqParamsManager()
{
    cancelPendingUpdate();

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        removeAutomatableListener (&undoHistory, i);

    setters.clear();
}

//==============================================================================
void KVQqParamsManager::setAutomatableValue (AutomatableParamListener* source, int index, float value)
{
    if (! isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS))
        return;

    VtParamsManager::setAutomatableValue (source, index, value);

    if (index == SNAPSHOT)
    {
        snapshots.selectRow (SnapshotStore::rowForSnapshotValue (value, snapshots.getCurrentRow()));
        snapshots.setInAllSnapshots (SNAPSHOT, value);
        triggerAsyncUpdate(); // the recall; merged with one already pending
    }
    else
    {
        // The selected snapshot always holds the live values.
        snapshots.setSnapshotValue (index, value, snapshots.getCurrentRow());
    }
}

void KVQqParamsManager::setNonAutomatableValue (NonAutomatableParamListener* source, int index, var value)
{
    if (index == IS_CONNECTED && ! (bool) value)
        for (int m = HARDWARE_IN_LEVEL_L; m <= HARDWARE_OUT_LEVEL_R; ++m)
            setters[m]->set (-100.0);

    VtParamsManager::setNonAutomatableValue (source, index, std::move (value));
}

//==============================================================================
int KVQqParamsManager::getParameterKind (int index)
{
    switch (index)
    {
        case LO_HZ: case HI_BOOST_KHZ: case HI_CUT_KHZ: case SNAPSHOT: case HPF_SLOPE: case LPF_SLOPE:
            return choiceKind;
        case ENGAGE: case HPF_ENGAGE: case LPF_ENGAGE:
            return boolKind;
        default:
            return continuousKind;
    }
}

int KVQqParamsManager::getVersionHint (int index)
{
    return index >= HPF_SLOPE && index <= MAKEUP ? 2 : 1;
}

double KVQqParamsManager::getDefaultValue (int index)
{
    switch (index)
    {
        case ENGAGE: case HPF_SLOPE: case LPF_SLOPE:  return 1.0;
        case HPF_FREQUENCY:                           return 20.0;
        case LPF_FREQUENCY:                           return 20000.0;
        default:                                      return 0.0;
    }
}

StringArray KVQqParamsManager::getChoiceTexts (int index)
{
    switch (index)
    {
        case ENGAGE: case HPF_ENGAGE: case LPF_ENGAGE:  return { "OFF", "ON" };
        case LO_HZ:         return { "20", "30", "60", "100" };
        case HI_BOOST_KHZ:  return { "3", "4", "5", "6", "8", "10", "12", "16", "20", "28" };
        case HI_CUT_KHZ:    return { "5", "10", "20" };
        case HPF_SLOPE: case LPF_SLOPE:  return { "12db/oct", "24db/oct" };
        case SNAPSHOT:
        {
            StringArray texts;
            for (int s = 1; s <= 32; ++s)
                texts.add (String (s));
            return texts;
        }
        default:            return { "CHOICE 1", "CHOICE 2" };
    }
}

NormalisableRange<double> KVQqParamsManager::makeDetentRange (std::vector<int> tenths)
{
    auto fromProportion = [tenths] (double, double, double p) { return nearestEntry (tenths, p * 100.0) / 10.0; };
    auto toProportion   = [tenths] (double, double, double v) { return nearestEntry (tenths, v * 10.0) / 100.0; };
    auto snap           = [tenths] (double, double, double v) { return nearestEntry (tenths, v * 10.0) / 10.0; };
    return { 0.0, 10.0, fromProportion, toProportion, snap };
}

NormalisableRange<double> KVQqParamsManager::getKnobRange (int index, bool quantized)
{
    switch (index)
    {
        case LO_BOOST: case LO_CUT: case HI_BOOST_CURVE: case HI_BOOST:
            return quantized ? makeDetentRange (knobDetents) : NormalisableRange<double> (0.0, 10.0, 0.1);
        case HI_CUT:
            return makeDetentRange (quantized ? hiCutDetents : hiCutFine);
        case GAIN:
            return { -8.0, 8.0, quantized ? 1.0 : 0.1 };
        case HPF_FREQUENCY:  return { 20.0, 250.0, (double) 0.1f };
        case LPF_FREQUENCY:  return { 1000.0, 20000.0, (double) 0.01f };
        case THD:            return { 0.0, 100.0, 0.1 };
        case MAKEUP:         return { -10.0, 10.0, 0.1 };
        default:             return { 0.0, 1.0, 0.0 };
    }
}

NormalisableRange<double> KVQqParamsManager::getParameterRange (int index) const
{
    if (isKnob (index))
        return getKnobRange (index, (bool) getNonAutomatableValue (QUANTIZE_KNOBS));

    switch (index)
    {
        case HPF_FREQUENCY: case LPF_FREQUENCY: case THD: case MAKEUP:
            return getKnobRange (index, false);
        default:
            return { 0.0, 1.0, 0.0 };
    }
}

NormalisableRange<double> KVQqParamsManager::getPhysicalRange (int index) const
{
    switch (index)
    {
        case LO_HZ:         return { 20.0, 100.0, 0.0 };
        case HI_BOOST_KHZ:  return { 3000.0, 28000.0, 0.0 };
        case HI_CUT_KHZ:    return { 5000.0, 20000.0, 0.0 };
        default:            return getParameterRange (index);
    }
}

float KVQqParamsManager::switchIndexToValue (int position, int index)
{
    switch (index)
    {
        case ENGAGE: case HPF_ENGAGE: case LPF_ENGAGE:
            return (float) position;
        case LO_HZ:
        {
            static const float v[] { 20.0f, 30.0f, 60.0f };
            return isPositiveAndBelow (position, 3) ? v[position] : 100.0f;
        }
        case HI_BOOST_KHZ:
        {
            static const float v[] { 3000.0f, 4000.0f, 5000.0f, 6000.0f, 8000.0f, 10000.0f, 12000.0f, 16000.0f, 20000.0f };
            return isPositiveAndBelow (position, 9) ? v[position] : 28000.0f;
        }
        case HI_CUT_KHZ:
            return position == 0 ? 5000.0f : (position == 1 ? 10000.0f : 20000.0f);
        case SNAPSHOT:
            return (float) (position - 1);
        default:
            return 0.0f;
    }
}

int KVQqParamsManager::valueToSwitchIndex (int index, float value)
{
    if (std::isnan (value))
        value = 0.0f;

    auto positionBelow = [value] (std::initializer_list<float> limits)
    {
        int p = 0;
        for (auto l : limits)
        {
            if (value < l)
                return p;
            ++p;
        }
        return p;
    };

    switch (index)
    {
        case ENGAGE: case HPF_ENGAGE: case LPF_ENGAGE:
            return roundToInt (jlimit (-1.0e6f, 1.0e6f, value)) != 0 ? 1 : 0;
        case LO_HZ:         return positionBelow ({ 25.0f, 45.0f, 80.0f });
        case HI_BOOST_KHZ:  return positionBelow ({ 3500.0f, 4500.0f, 5500.0f, 6500.0f, 9000.0f, 11000.0f, 14000.0f, 18000.0f, 24000.0f });
        case HI_CUT_KHZ:    return positionBelow ({ 7500.0f, 15000.0f });
        case SNAPSHOT:      return roundToInt (jlimit (-1.0e6f, 1.0e6f, value)) + 1;
        default:            return 0;
    }
}

float KVQqParamsManager::getSwitchValue (int index) const
{
    if (index < 0 || index > 15)
        return 0.0f;

    const auto v = getAutomatableValue (index);
    const auto position = std::isfinite (v) ? (int) jlimit (-1.0e6f, 1.0e6f, v) : 0;
    return switchIndexToValue (position, index);
}

//==============================================================================
var KVQqParamsManager::getNonAutomatableDefault (int index)
{
    switch (index)
    {
        case IS_CONNECTED:            return false;
        case CONNECTED_DEV_SN:        return var ((int64) 0);
        case SHOULD_BE_CONNECTED:     return true;
        case SCALE_FACTOR:            return 1.0;
        case MOUSE_OVER_FILTER:
        case MOUSE_DRAG_FILTER:       return 128;
        case MOUSE_OVER_PARAM:        return 0x80000;
        case ANALYSER_RESOLUTION:     return 8;
        case ANALYSER_SPEED:          return 0.75;
        case ANALYSER_SLOPE:          return 0.0;
        case ANALYSER_ZOOM:           return -90.0;
        case ANALYSER_CHANNEL:        return 2;
        case ANALYSER_HEIGHT:         return 0;
        case HARDWARE_IN_LEVEL_L: case HARDWARE_IN_LEVEL_R:
        case HARDWARE_OUT_LEVEL_L: case HARDWARE_OUT_LEVEL_R:
                                      return -100.0;
        case ACCESSIBILITY_COMMAND:   return 0;
        case FIRMWARE_VERSION:        return 0.0;
        case HINTS_VISIBLE: case HINT_DESCRIPTION: case AUTOMATABLE_PARAM_ID:
        case NON_AUTOMATABLE_PARAM_ID: case SNAPSHOTS_SETTINGS_WINDOW_OPEN:
                                      return -1;
        case CHART_CURSOR_XY_COORD:   return var (Array<var> { 0.0, 0.0 });
        case FILTER_AUDITION:         return 0;
        case HANDLE_X_DRAG_HPF:       return floatAsDouble (getDefaultValue (HPF_FREQUENCY));
        case HANDLE_X_DRAG_LPF:       return floatAsDouble (getDefaultValue (LPF_FREQUENCY));
        case HANDLE_XY_DRAG_LO_CUT:   return arrayOfDefaults ({ LO_HZ, LO_CUT });
        case HANDLE_XY_DRAG_LO_BOOST: return arrayOfDefaults ({ LO_HZ, LO_BOOST });
        case HANDLE_XY_DRAG_HI_CUT:   return arrayOfDefaults ({ HI_CUT_KHZ, HI_CUT });
        case HANDLE_XYQ_DRAG_HI_BOOST: return arrayOfDefaults ({ HI_BOOST_KHZ, HI_BOOST, HI_BOOST_CURVE });
        case SELECTED_PRESET:         return "Default";
        default: break;
    }

    if (index >= SNAPSHOT_ENGAGE && index <= SNAPSHOT_HPF_ENGAGE)
        return true;

    if (isPositiveAndBelow (index, (int) NUM_NON_AUTOMATABLE_PARAMS))
        return false; // the remaining flags

    return -1;
}

NormalisableRange<double> KVQqParamsManager::getNonAutomatableRange (int index)
{
    switch (index)
    {
        case SCALE_FACTOR:         return { 0.5, 2.0, (double) 0.001f };
        case ANALYSER_RESOLUTION:  return { 6.0, 10.0, 1.0 };
        case ANALYSER_SPEED:       return { 0.0, 1.0, 0.01 };
        case ANALYSER_SLOPE:       return { -6.0, 6.0, 0.1 };
        case ANALYSER_ZOOM:        return { -120.0, -30.0, 0.1 };
        case FILTER_AUDITION:      return { 0.0, 6.0, 1.0 };
        default:                   return { 0.0, 1.0, 0.0 };
    }
}

//==============================================================================
namespace
{
bool differs (float a, float b)    { return ! (a == b); } // NaN on either side counts as different
} // namespace

void KVQqParamsManager::setCode (AccessibilityCommandCode code)
{
    VtParamsManager::setNonAutomatableValue (nullptr, ACCESSIBILITY_COMMAND, (int) code);
}

void KVQqParamsManager::setBulk (int index, float value)
{
    beginGesture (nullptr, index);
    setAutomatableValue (nullptr, index, value);
    endGesture (nullptr, index);
}

void KVQqParamsManager::recallSnapshot (bool writeCode)
{
    const int row = snapshots.getCurrentRow();

    if (writeCode)
        setCode (accessibilitySnapshotRecall);

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
    {
        if (i == SNAPSHOT)
            continue;

        // 0..11 follow their recall flags; the digital section always travels with the snapshot.
        if (i < SNAPSHOT && ! (bool) getNonAutomatableValue (SNAPSHOT_ENGAGE + i))
            continue;

        setBulk (i, snapshots.getSnapshotValue (i, row));
    }

    undoHistory.snapshotRecalled();

    if (writeCode)
        setCode (accessibilityIdle);
}

void KVQqParamsManager::applyUndoEntry()
{
    const auto target = undoHistory.getCurrentEntry();

    // SNAPSHOT first, so the values below land in the row they belong to; its
    // recall runs now, inside the apply, so it cannot open a new history entry.
    if (differs (getAutomatableValue (SNAPSHOT), target[SNAPSHOT]))
    {
        setBulk (SNAPSHOT, target[SNAPSHOT]);
        cancelPendingUpdate();
        recallSnapshot (false);
    }

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (i != SNAPSHOT && differs (getAutomatableValue (i), target[(size_t) i]))
            setBulk (i, target[(size_t) i]);
}

bool KVQqParamsManager::handleCommand (VtCommand* command)
{
    if (command == nullptr)
        return false;

    const auto& id = command->getCommandID();

    if (id == CommandIds::copy)
    {
        setCode (accessibilityCopy);
        snapshots.copyToClipboard();
        VtParamsManager::setNonAutomatableValue (nullptr, CAN_PASTE, true);
        setCode (accessibilityIdle);
        return true;
    }

    if (id == CommandIds::paste || id == CommandIds::pasteToAll)
    {
        if (! snapshots.hasClipboard())
            return true;

        const bool toAll = id == CommandIds::pasteToAll;
        setCode (toAll ? accessibilityPasteToAll : accessibilityPaste);

        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            if (i == SNAPSHOT)
                continue;

            const auto v = snapshots.getClipboardValue (i);
            beginGesture (nullptr, i);
            if (toAll)
                snapshots.setInAllSnapshots (i, v);
            setAutomatableValue (nullptr, i, v);
            endGesture (nullptr, i);
        }

        setCode (accessibilityIdle);
        return true;
    }

    if (id == CommandIds::undo || id == CommandIds::redo)
    {
        // A recall still waiting completes the current step first, so that
        // step pairs the new SNAPSHOT with its own row's values.
        handleUpdateNowIfNeeded();

        const bool isUndo = id == CommandIds::undo;
        if (isUndo ? ! undoHistory.canUndo() : ! undoHistory.canRedo())
            return true;

        setCode (isUndo ? accessibilityUndo : accessibilityRedo);
        if (isUndo)
            undoHistory.stepBack();
        else
            undoHistory.stepForward();
        applyUndoEntry();
        undoHistory.finishApply();
        setCode (accessibilityIdle);
        return true;
    }

    return false;
}

void KVQqParamsManager::resetToDefaults()
{
    setCode (accessibilityResetPreset);

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (i != SNAPSHOT)
            setBulk (i, (float) getDefaultValue (i));

    setCode (accessibilityIdle);
}

//==============================================================================
bool KVQqParamsManager::isWrittenToState (int index)
{
    if (! isPositiveAndBelow (index, (int) NUM_NON_AUTOMATABLE_PARAMS))
        return false;

    return ! ((index >= HARDWARE_IN_LEVEL_L && index <= HARDWARE_OUT_LEVEL_R)
              || index == ANALYSER_SETTINGS_WINDOW_OPEN || index == CHART_CURSOR_XY_COORD
              || (index >= FILTER_AUDITION && index <= HANDLE_XYQ_DRAG_HI_BOOST));
}

float KVQqParamsManager::latestValueForState (int index, int row) const
{
    // A host write still waiting for the message thread is the newest value:
    // SNAPSHOT's column is the same in every row, the others are live in the
    // selected row only.
    if (index == SNAPSHOT || row == snapshots.getCurrentRow())
        if (auto* host = dynamic_cast<VtDawParameter*> (getHostParameter (index)); host != nullptr && host->hasPendingHostWrite())
            return host->getRealValue();

    return snapshots.getSnapshotValue (index, row);
}

bool KVQqParamsManager::isReadFromState (int index)
{
    return isWrittenToState (index) && index != IS_CONNECTED && index != ACCESSIBILITY_COMMAND
        && index != CAN_UNDO && index != CAN_REDO && index != CAN_PASTE;
}

ValueTree KVQqParamsManager::writeState() const
{
    static const Identifier snapshotType ("SNAPSHOT"), paramType ("PARAM"), settingsType ("SETTINGS"),
                            naParamType ("NA_PARAM"), nameId ("NAME"), paramId ("PARAM_ID"),
                            valueId ("VALUE"), snapNo ("SNAP_NO");

    ValueTree root (stateRootType);

    for (int s = 0; s < SnapshotStore::numRows; ++s)
    {
        ValueTree snapshot (snapshotType);
        snapshot.setProperty (snapNo, s, nullptr);

        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            ValueTree param (paramType);
            param.setProperty (nameId, AutomatableParamNames[i], nullptr);
            param.setProperty (paramId, i, nullptr);
            param.setProperty (valueId, (double) latestValueForState (i, s), nullptr);
            snapshot.appendChild (param, nullptr);
        }

        root.appendChild (snapshot, nullptr);
    }

    ValueTree settings (settingsType);

    for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
    {
        if (! isWrittenToState (j))
            continue;

        ValueTree na (naParamType);
        na.setProperty (nameId, NonAutomatableParamNames[j], nullptr);
        na.setProperty (paramId, j, nullptr);
        var value;
        if (! setters[j]->getUndelivered (value))
            value = getNonAutomatableValue (j); // a copy under the store's guard

        na.setProperty (valueId, value, nullptr);
        settings.appendChild (na, nullptr);
    }

    root.appendChild (settings, nullptr);
    return root;
}

namespace
{
bool isNumber (const var& v)    { return v.isInt() || v.isInt64() || v.isDouble() || v.isBool(); }

// An integer id or row from the tree; -1 when it is missing or not a sane number.
int readIndex (const ValueTree& t, const Identifier& id, int whenMissing)
{
    if (! t.hasProperty (id))
        return whenMissing;

    const auto& v = t.getProperty (id);
    if (! isNumber (v))
        return -1;

    const auto d = (double) v;
    if (! std::isfinite (d) || d < -1.0e6 || d > 1.0e6)
        return -1;

    return v.isInt64() ? (int) (int64) v : (int) d;
}
} // namespace

bool KVQqParamsManager::readSnapshot (const ValueTree& snapshot)
{
    static const Identifier paramType ("PARAM"), paramId ("PARAM_ID"), valueId ("VALUE"), snapNo ("SNAP_NO");

    const int row = readIndex (snapshot, snapNo, 0);
    if (! isPositiveAndBelow (row, SnapshotStore::numRows))
        return false;

    for (const auto& param : snapshot)
    {
        if (! param.hasType (paramType) || ! param.hasProperty (paramId))
            continue;

        const int id = readIndex (param, paramId, -1);
        if (! isPositiveAndBelow (id, (int) NUM_AUTOMATABLE_PARAMS))
            continue;

        double value = getDefaultValue (id);

        if (param.hasProperty (valueId))
        {
            const auto& v = param.getProperty (valueId);
            if (! isNumber (v) || ! std::isfinite ((double) v))
                continue; // the stored value stays

            value = (double) v;
        }

        // Clamped into the host range, never snapped: off-detent values survive.
        if (auto* host = dynamic_cast<VtDawParameter*> (getHostParameter (id)))
            value = jlimit (host->getRange().start, host->getRange().end, value);

        snapshots.setSnapshotValue (id, (float) value, row);
    }

    return true;
}

void KVQqParamsManager::readSetting (const ValueTree& setting, bool isPresetLoad)
{
    static const Identifier paramId ("PARAM_ID"), valueId ("VALUE");

    if (! setting.hasProperty (paramId))
        return;

    const int id = readIndex (setting, paramId, -1);

    if (! isReadFromState (id))
        return;

    if (id == CONNECTED_DEV_SN && (isPresetLoad || getNonAutomatableValue (CONNECTED_DEV_SN) != var ((int64) 0)))
        return;

    if (! setting.hasProperty (valueId))
    {
        setters[id]->set (getNonAutomatableValue (id));
        return;
    }

    const auto& raw = setting.getProperty (valueId);
    const auto def = getNonAutomatableDefault (id);
    var value;

    if (def.isString())
    {
        if (! raw.isString())
            return;
        value = raw;
    }
    else
    {
        if (! isNumber (raw))
            return;

        if (def.isInt64())
        {
            if (raw.isInt64() || raw.isInt() || raw.isBool())
                value = (int64) raw;
            else if (std::isfinite ((double) raw) && std::abs ((double) raw) < 9.0e18)
                value = (int64) (double) raw;
            else
                return;
        }
        else
        {
            auto d = (double) raw;
            if (! std::isfinite (d))
                return;

            const auto range = getNonAutomatableRange (id);
            const bool hasRange = ! (range.start == 0.0 && range.end == 1.0 && range.interval == 0.0);
            if (hasRange)
                d = jlimit (range.start, range.end, d);

            if (def.isBool())
                value = raw.isBool() ? (bool) raw : d != 0.0;
            else if (def.isInt())
                value = roundToInt (jlimit (-1.0e9, 1.0e9, d));
            else
                value = d;
        }
    }

    setters[id]->set (value);
}

bool KVQqParamsManager::readState (const void* data, size_t size, bool isPresetLoad)
{
    static const Identifier snapshotType ("SNAPSHOT"), settingsType ("SETTINGS");

    const auto tree = ValueTreeBlobCheck::read (data, size);
    if (! tree.isValid() || ! (tree.hasType (stateRootType) || tree.hasType (olderStateRootType)))
        return false;

    for (const auto& child : tree)
    {
        if (child.hasType (snapshotType))
            readSnapshot (child);
        else if (child.hasType (settingsType))
            for (const auto& setting : child)
                readSetting (setting, isPresetLoad);
    }

    // Select the row that snapshot 0 names, and make SNAPSHOT say that very row,
    // so a tree that disagrees with itself cannot leave them apart.
    const auto stored = snapshots.getSnapshotValue (SNAPSHOT, 0);
    const int row = std::isfinite (stored) && stored >= 0.0f && stored < (float) SnapshotStore::numRows
                        ? (int) stored : snapshots.getCurrentRow();

    if (MessageManager::existsAndIsCurrentThread())
    {
        restoreAnnouncer.cancelPendingUpdate(); // this restore announces every value itself
        setBulk (SNAPSHOT, (float) row);

        for (int j = 0; j < NUM_AUTOMATABLE_PARAMS; ++j)
            if (j != SNAPSHOT)
                setBulk (j, snapshots.getSnapshotValue (j, row));

        return true;
    }

    // Off the message thread: only the atomic values move here.
    snapshots.selectRow (row);
    snapshots.setInAllSnapshots (SNAPSHOT, (float) row);

    for (int j = 0; j < NUM_AUTOMATABLE_PARAMS; ++j)
        setAutomatableValueQuietly (j, snapshots.getSnapshotValue (j, row));

    restoreAnnouncer.triggerAsyncUpdate();
    return true;
}

void KVQqParamsManager::announceRestoredValues()
{
    // The values are in place already (or newer ones replaced them since);
    // SNAPSHOT first, so its recall and the undo history see the row change.
    setBulk (SNAPSHOT, getAutomatableValue (SNAPSHOT));

    for (int j = 0; j < NUM_AUTOMATABLE_PARAMS; ++j)
        if (j != SNAPSHOT)
            setBulk (j, getAutomatableValue (j));
}
