#include "plugin/core/VKVQ_DspEqManager.h"
#include "plugin/core/KVQqParamsManager.h"
#include "library/params/VtDawParameter.h"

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

VKVQ_DspEqManager::VKVQ_DspEqManager (KVQqParamsManager& s) : store (s)
{
    for (auto index : filterParameters)
    {
        hostParameters[(size_t) index] = dynamic_cast<juce::VtDawParameter*> (store.getHostParameter (index));
        numChoices[(size_t) index] = KVQqParamsManager::getChoiceTexts (index).size();
    }
}

VKVQ_DspEqManager::~VKVQ_DspEqManager()
{
    store.removeNonAutomatableListener (this, FILTER_AUDITION);
}

void VKVQ_DspEqManager::prepare (double sampleRate, int channels, int blockSize)
{
    filters.prepare (sampleRate, channels, blockSize);
    store.addNonAutomatableListener (this, FILTER_AUDITION, false);

    // Everything anew: the filters start from the current values.
    current.fill (std::numeric_limits<float>::quiet_NaN());
    appliedBand = noBandApplied;
    update();
}

float VKVQ_DspEqManager::highBoostBandwidth (float k, float u) noexcept
{
    const float m = k * 0.5345455f + 32.727264f;
    return u / 10.0f * 7.5f / 10.0f * m + m;
}

int VKVQ_DspEqManager::slopeMode (int slopeIndex) const noexcept
{
    return current[(size_t) slopeIndex] < 0.5f ? DigitalFilterBlock::oneStage : DigitalFilterBlock::twoStages;
}

int VKVQ_DspEqManager::hpfModeFromParameters() const noexcept
{
    return current[HPF_ENGAGE] < 0.5f ? DigitalFilterBlock::off : slopeMode (HPF_SLOPE);
}

int VKVQ_DspEqManager::lpfModeFromParameters() const noexcept
{
    return current[LPF_ENGAGE] < 0.5f ? DigitalFilterBlock::off : slopeMode (LPF_SLOPE);
}

float VKVQ_DspEqManager::switchValue (int index) const noexcept
{
    return KVQqParamsManager::switchIndexToValue (choicePosition (current[(size_t) index], numChoices[(size_t) index]), index);
}

void VKVQ_DspEqManager::isolateHighBoost() noexcept
{
    const double k = switchValue (HI_BOOST_KHZ);
    const double b = highBoostBandwidth ((float) k, current[HI_BOOST_CURVE]);
    filters.setHpfCutoff (k - b / 1.35);
    filters.setHpfMode (DigitalFilterBlock::twoStages);
    filters.setLpfCutoff (b * 1.75 + k);
    filters.setLpfMode (DigitalFilterBlock::twoStages);
}

void VKVQ_DspEqManager::isolateLowBands() noexcept
{
    filters.setHpfMode (DigitalFilterBlock::off);
    filters.setLpfMode (DigitalFilterBlock::oneStage);
    filters.setLpfCutoff (switchValue (LO_HZ) + 50.0);
}

void VKVQ_DspEqManager::update() noexcept
{
    const int band = auditionBand.load();
    std::uint32_t changed = 0;

    for (auto index : filterParameters)
    {
        auto* p = hostParameters[(size_t) index];
        const float v = p != nullptr ? p->getRealValue() : store.getAutomatableValue (index);

        if (! (v == current[(size_t) index]))
        {
            current[(size_t) index] = v;
            changed |= 1u << index;
        }
    }

    bool touched = false;

    // Changes first under the band they were made in, then a new band, which
    // re-tunes from every current value: both orders of a value change and
    // an audition within one block end in the same settings.
    if (appliedBand != noBandApplied)
        for (auto index : filterParameters)
            if ((changed & (1u << index)) != 0)
                touched = applyChange (index, appliedBand) || touched;

    if (band != appliedBand)
    {
        appliedBand = band;
        touched = applyBand (band) || touched;
    }

    if (touched)
        filters.markChanged();
}

bool VKVQ_DspEqManager::applyChange (int index, int band) noexcept
{
    switch (index)
    {
        case HPF_FREQUENCY:
            if (band == auditionNone)
                filters.setHpfCutoff (current[HPF_FREQUENCY]);
            else if (band == auditionHpf)
            {
                filters.setHpfMode (DigitalFilterBlock::off);
                filters.setLpfCutoff (current[HPF_FREQUENCY]);
                filters.setLpfMode (slopeMode (HPF_SLOPE));
            }
            else
                return false;
            return true;

        case HPF_ENGAGE:
        case HPF_SLOPE:
            if (band == auditionNone)
                filters.setHpfMode (hpfModeFromParameters());
            else if (band == auditionHpf)
            {
                filters.setHpfMode (DigitalFilterBlock::off);
                filters.setLpfMode (slopeMode (HPF_SLOPE));
                filters.setLpfCutoff (current[HPF_FREQUENCY]);
            }
            else
                return false;
            return true;

        case LPF_FREQUENCY:
            if (band == auditionNone)
                filters.setLpfCutoff (current[LPF_FREQUENCY]);
            else if (band == auditionLpf)
            {
                filters.setLpfMode (DigitalFilterBlock::off);
                filters.setHpfCutoff (current[LPF_FREQUENCY]);
                filters.setHpfMode (slopeMode (LPF_SLOPE));
            }
            else
                return false;
            return true;

        case LPF_ENGAGE:
        case LPF_SLOPE:
            if (band == auditionNone)
                filters.setLpfMode (lpfModeFromParameters());
            else if (band == auditionLpf)
            {
                filters.setLpfMode (DigitalFilterBlock::off);
                filters.setHpfMode (slopeMode (LPF_SLOPE));
                filters.setHpfCutoff (current[LPF_FREQUENCY]);
            }
            else
                return false;
            return true;

        case LO_HZ:
            if (band != auditionLoBoost && band != auditionLoCut)
                return false;
            isolateLowBands();
            return true;

        case HI_BOOST_CURVE:
        case HI_BOOST_KHZ:
            if (band != auditionHiBoost)
                return false;
            isolateHighBoost();
            return true;

        case HI_CUT_KHZ:
            if (band != auditionHiCut)
                return false;
            filters.setLpfMode (DigitalFilterBlock::off);
            filters.setHpfCutoff (switchValue (HI_CUT_KHZ) - 2000.0);
            filters.setHpfMode (DigitalFilterBlock::oneStage);
            return true;

        default:
            return false;
    }
}

bool VKVQ_DspEqManager::applyBand (int band) noexcept
{
    switch (band)
    {
        case auditionNone:
            filters.setHpfCutoff (current[HPF_FREQUENCY]);
            filters.setHpfMode (hpfModeFromParameters());
            filters.setLpfCutoff (current[LPF_FREQUENCY]);
            filters.setLpfMode (lpfModeFromParameters());
            return true;

        case auditionHpf:
            filters.setHpfMode (DigitalFilterBlock::off);
            filters.setLpfCutoff (current[HPF_FREQUENCY]);
            filters.setLpfMode (DigitalFilterBlock::twoStages);
            return true;

        case auditionLpf:
            filters.setLpfMode (DigitalFilterBlock::off);
            filters.setHpfCutoff (current[LPF_FREQUENCY]);
            filters.setHpfMode (DigitalFilterBlock::twoStages);
            return true;

        case auditionLoBoost:
        case auditionLoCut:
            isolateLowBands();
            return true;

        case auditionHiBoost:
            isolateHighBoost();
            return true;

        case auditionHiCut:
            filters.setLpfMode (DigitalFilterBlock::off);
            filters.setHpfCutoff (switchValue (HI_CUT_KHZ) - 200.0);
            filters.setHpfMode (DigitalFilterBlock::oneStage);
            return true;

        default:
            return false;   // an unknown band is remembered, the filters stay as they are
    }
}

void VKVQ_DspEqManager::nonAutomatableParamChanged (int index, const juce::var& value)
{
    // The audio thread applies the band at the start of its next block.
    if (index == FILTER_AUDITION)
        auditionBand.store (auditionCode (value));
}
