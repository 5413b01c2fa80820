#include "plugin/core/VKVQ_DspEqManager.h"
#include "plugin/core/KVQqParamsManager.h"

namespace
{
    const int filterParameters[] { HPF_FREQUENCY, HPF_ENGAGE, HPF_SLOPE, LPF_FREQUENCY, LPF_ENGAGE,
                                   LPF_SLOPE, LO_HZ, HI_BOOST_CURVE, HI_BOOST_KHZ, HI_CUT_KHZ };

    // A choice value as a position in its list, clamped first: stored state may
    // hold anything, and a float far out of range has no int.
    int choicePosition (float value, int numChoices) noexcept
    {
        if (! (value > 0.0f))
            return 0;

        return value < (float) (numChoices - 1) ? (int) value : numChoices - 1;
    }

    int auditionCode (const juce::var& v) noexcept
    {
        const auto d = (double) v;

        // Every code outside 0..6 leaves the filters alone; keep it int-sized.
        if (! (d > -1.0))
            return -1;

        return d < 7.0 ? (int) d : 7;
    }
}

VKVQ_DspEqManager::VKVQ_DspEqManager (KVQqParamsManager& s) : store (s) {}

VKVQ_DspEqManager::~VKVQ_DspEqManager()
{
    store.removeNonAutomatableListener (this, FILTER_AUDITION);

    for (auto index : filterParameters)
        store.removeAutomatableListener (this, index);
}

void VKVQ_DspEqManager::prepare (double sampleRate, int channels, int blockSize)
{
    filters.prepare (sampleRate, channels, blockSize);

    store.addNonAutomatableListener (this, FILTER_AUDITION, false);

    for (auto index : filterParameters)
        store.addAutomatableListener (this, index, false);
}

float VKVQ_DspEqManager::highBoostBandwidth (float k, float u) noexcept
{
    const float m = k * 0.5345455f + 32.727264f;
    return u / 10.0f * 7.5f / 10.0f * m + m;
}

int VKVQ_DspEqManager::slopeMode (int slopeIndex) const
{
    return store.getAutomatableValue (slopeIndex) < 0.5f ? DigitalFilterBlock::oneStage : DigitalFilterBlock::twoStages;
}

int VKVQ_DspEqManager::hpfModeFromParameters() const
{
    return store.getAutomatableValue (HPF_ENGAGE) < 0.5f ? DigitalFilterBlock::off : slopeMode (HPF_SLOPE);
}

int VKVQ_DspEqManager::lpfModeFromParameters() const
{
    return store.getAutomatableValue (LPF_ENGAGE) < 0.5f ? DigitalFilterBlock::off : slopeMode (LPF_SLOPE);
}

float VKVQ_DspEqManager::switchValue (int index, float value) const
{
    return KVQqParamsManager::switchIndexToValue (choicePosition (value, KVQqParamsManager::getChoiceTexts (index).size()), index);
}

void VKVQ_DspEqManager::isolateHighBoost (float curve, float k)
{
    const double b = highBoostBandwidth (k, curve);
    filters.setHpfCutoff (k - b / 1.35);
    filters.setHpfMode (DigitalFilterBlock::twoStages);
    filters.setLpfCutoff (b * 1.75 + k);
    filters.setLpfMode (DigitalFilterBlock::twoStages);
}

void VKVQ_DspEqManager::isolateLowBands (float loHz)
{
    filters.setHpfMode (DigitalFilterBlock::off);
    filters.setLpfMode (DigitalFilterBlock::oneStage);
    filters.setLpfCutoff (loHz + 50.0);
}

void VKVQ_DspEqManager::automatableParamChanged (int index, float value)
{
    const int band = auditionBand.load();

    switch (index)
    {
        case HPF_FREQUENCY:
            if (band == auditionNone)
                filters.setHpfCutoff (value);
            else if (band == auditionHpf)
            {
                filters.setHpfMode (DigitalFilterBlock::off);
                filters.setLpfCutoff (value);
                filters.setLpfMode (slopeMode (HPF_SLOPE));
            }
            else
                return;
            break;

        case HPF_ENGAGE:
        case HPF_SLOPE:
            if (band == auditionNone)
                filters.setHpfMode (hpfModeFromParameters());
            else if (band == auditionHpf)
            {
                filters.setHpfMode (DigitalFilterBlock::off);
                filters.setLpfMode (slopeMode (HPF_SLOPE));
                filters.setLpfCutoff (store.getAutomatableValue (HPF_FREQUENCY));
            }
            else
                return;
            break;

        case LPF_FREQUENCY:
            if (band == auditionNone)
                filters.setLpfCutoff (value);
            else if (band == auditionLpf)
            {
                filters.setLpfMode (DigitalFilterBlock::off);
                filters.setHpfCutoff (value);
                filters.setHpfMode (slopeMode (LPF_SLOPE));
            }
            else
                return;
            break;

        case LPF_ENGAGE:
        case LPF_SLOPE:
            if (band == auditionNone)
                filters.setLpfMode (lpfModeFromParameters());
            else if (band == auditionLpf)
            {
                filters.setLpfMode (DigitalFilterBlock::off);
                filters.setHpfMode (slopeMode (LPF_SLOPE));
                filters.setHpfCutoff (store.getAutomatableValue (LPF_FREQUENCY));
            }
            else
                return;
            break;

        case LO_HZ:
            if (band != auditionLoBoost && band != auditionLoCut)
                return;
            isolateLowBands (switchValue (LO_HZ, value));
            break;

        case HI_BOOST_CURVE:
            if (band != auditionHiBoost)
                return;
            isolateHighBoost (value, switchValue (HI_BOOST_KHZ, store.getAutomatableValue (HI_BOOST_KHZ)));
            break;

        case HI_BOOST_KHZ:
            if (band != auditionHiBoost)
                return;
            isolateHighBoost (store.getAutomatableValue (HI_BOOST_CURVE), switchValue (HI_BOOST_KHZ, value));
            break;

        case HI_CUT_KHZ:
            if (band != auditionHiCut)
                return;
            filters.setLpfMode (DigitalFilterBlock::off);
            filters.setHpfCutoff (switchValue (HI_CUT_KHZ, value) - 2000.0);
            filters.setHpfMode (DigitalFilterBlock::oneStage);
            break;

        default:
            return;
    }

    filters.markChanged();
}

void VKVQ_DspEqManager::nonAutomatableParamChanged (int index, const juce::var& value)
{
    if (index != FILTER_AUDITION)
        return;

    const int a = auditionCode (value);

    if (a == auditionBand.load())
        return;

    auditionBand = a;

    switch (a)
    {
        case auditionNone:
            filters.setHpfCutoff (store.getAutomatableValue (HPF_FREQUENCY));
            filters.setHpfMode (hpfModeFromParameters());
            filters.setLpfCutoff (store.getAutomatableValue (LPF_FREQUENCY));
            filters.setLpfMode (lpfModeFromParameters());
            break;

        case auditionHpf:
            filters.setHpfMode (DigitalFilterBlock::off);
            filters.setLpfCutoff (store.getAutomatableValue (HPF_FREQUENCY));
            filters.setLpfMode (DigitalFilterBlock::twoStages);
            break;

        case auditionLpf:
            filters.setLpfMode (DigitalFilterBlock::off);
            filters.setHpfCutoff (store.getAutomatableValue (LPF_FREQUENCY));
            filters.setHpfMode (DigitalFilterBlock::twoStages);
            break;

        case auditionLoBoost:
        case auditionLoCut:
            isolateLowBands (switchValue (LO_HZ, store.getAutomatableValue (LO_HZ)));
            break;

        case auditionHiBoost:
            isolateHighBoost (store.getAutomatableValue (HI_BOOST_CURVE),
                              switchValue (HI_BOOST_KHZ, store.getAutomatableValue (HI_BOOST_KHZ)));
            break;

        case auditionHiCut:
            filters.setLpfMode (DigitalFilterBlock::off);
            filters.setHpfCutoff (switchValue (HI_CUT_KHZ, store.getAutomatableValue (HI_CUT_KHZ)) - 200.0);
            filters.setHpfMode (DigitalFilterBlock::oneStage);
            break;

        default:
            return;   // an unknown band is remembered, the filters stay as they are
    }

    filters.markChanged();
}
