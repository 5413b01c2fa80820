#include "plugin/core/KVQqParamsManager.h"
#include "library/params/VtDawParameter.h"
#include "library/params/VtDawParameterChoice.h"
#include "library/params/VtDawParameterBool.h"
#include "library/params/VtSnapshotParameter.h"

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
    }

    for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
    {
        addNonAutomatableParameter (getNonAutomatableDefault (j));
        setters.add (new ThreadBarierNonAutomatableParameter (this, j));
    }
}

KVQqParamsManager::~KVQqParamsManager()
{
    setters.clear();
}

//==============================================================================
void KVQqParamsManager::setAutomatableValue (AutomatableParamListener* source, int index, float value)
{
    if (! isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS))
        return;

    VtParamsManager::setAutomatableValue (source, index, value);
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
