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

    // Here, on the message thread, and once: prepare() may run on a host
    // thread, and the list is walked and changed on the message thread.
    store.addNonAutomatableListener (this, FILTER_AUDITION, false);
}

VKVQ_DspEqManager::~VKVQ_DspEqManager()
{
    store.removeNonAutomatableListener (this, FILTER_AUDITION);
}

void VKVQ_DspEqManager::prepare (double sampleRate, int channels, int blockSize)
{
    filters.prepare (sampleRate, channels, blockSize);

    // Everything anew: the filters start from the current values.
    current.fill (std::numeric_limits<float>::quiet_NaN());
    appliedBand = noBandApplied;
    update();
}

namespace
{
// HI BOOST's band width: a base width growing with the frequency, widened
// by up to 75 % as HI BOOST CURVE goes from 0 to 10.
constexpr float bandwidthPerHz = 0.5345455f;
constexpr float bandwidthAtZeroHz = 32.727264f;
constexpr float curveSpan = 10.0f;
constexpr float widestCurveWideningTimesTen = 7.5f;

// The high boost is isolated between its frequency less the width / 1.35
// and its frequency plus 1.75 widths: the boost's skirt is wider above.
constexpr double hiBoostWidthsBelowDivisor = 1.35;
constexpr double hiBoostWidthsAbove = 1.75;

// LO BOOST and LO CUT are heard through a low-pass a little above LO Hz.
constexpr double lowBandsMarginHz = 50.0;

// Intended differences between an audition that starts and a change of the
// band's own values while it runs:
// - a starting HPF or LPF audition isolates with 24 dB/oct; after a change
//   the isolating filter takes the band's own slope;
constexpr int isolationModeAtStart = DigitalFilterBlock::twoStages;
// - HI CUT's isolating high-pass sits 200 Hz below HI CUT KHz when the
//   audition starts and 2000 Hz below after a change of HI CUT KHz.
constexpr double hiCutMarginAtStartHz = 200.0;
constexpr double hiCutMarginOnChangeHz = 2000.0;
}

float VKVQ_DspEqManager::highBoostBandwidth (float k, float u) noexcept
{
    const float m = k * bandwidthPerHz + bandwidthAtZeroHz;
    // Evaluated in this order, so the width is the same to the last bit.
    return u / curveSpan * widestCurveWideningTimesTen / 10.0f * m + m;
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
    return KVQqParamsManager::switchIndexToValue (index, choicePosition (current[(size_t) index], numChoices[(size_t) index]));
}

//==============================================================================
void VKVQ_DspEqManager::auditionHighPass (AuditionMoment moment) noexcept
{
    // What the high-pass removes: a low-pass at its frequency.
    filters.setHpfMode (DigitalFilterBlock::off);
    filters.setLpfCutoff (current[HPF_FREQUENCY]);
    filters.setLpfMode (moment == AuditionMoment::start ? isolationModeAtStart : slopeMode (HPF_SLOPE));
}

void VKVQ_DspEqManager::auditionLowPass (AuditionMoment moment) noexcept
{
    // What the low-pass removes: a high-pass at its frequency.
    filters.setLpfMode (DigitalFilterBlock::off);
    filters.setHpfCutoff (current[LPF_FREQUENCY]);
    filters.setHpfMode (moment == AuditionMoment::start ? isolationModeAtStart : slopeMode (LPF_SLOPE));
}

void VKVQ_DspEqManager::auditionLowBands() noexcept
{
    filters.setHpfMode (DigitalFilterBlock::off);
    filters.setLpfMode (DigitalFilterBlock::oneStage);
    filters.setLpfCutoff (switchValue (LO_HZ) + lowBandsMarginHz);
}

void VKVQ_DspEqManager::auditionHighBoost() noexcept
{
    const double k = switchValue (HI_BOOST_KHZ);
    const double b = highBoostBandwidth ((float) k, current[HI_BOOST_CURVE]);
    filters.setHpfCutoff (k - b / hiBoostWidthsBelowDivisor);
    filters.setHpfMode (DigitalFilterBlock::twoStages);
    filters.setLpfCutoff (b * hiBoostWidthsAbove + k);
    filters.setLpfMode (DigitalFilterBlock::twoStages);
}

void VKVQ_DspEqManager::auditionHighCut (AuditionMoment moment) noexcept
{
    const double margin = moment == AuditionMoment::start ? hiCutMarginAtStartHz : hiCutMarginOnChangeHz;
    filters.setLpfMode (DigitalFilterBlock::off);
    filters.setHpfCutoff (switchValue (HI_CUT_KHZ) - margin);
    filters.setHpfMode (DigitalFilterBlock::oneStage);
}

bool VKVQ_DspEqManager::applyAudition (int band, AuditionMoment moment) noexcept
{
    switch (band)
    {
        case auditionHpf: auditionHighPass (moment); return true;
        case auditionLpf: auditionLowPass (moment); return true;
        case auditionLoBoost:
        case auditionLoCut: auditionLowBands(); return true;
        case auditionHiBoost: auditionHighBoost(); return true;
        case auditionHiCut: auditionHighCut (moment); return true;
        default: return false;
    }
}

bool VKVQ_DspEqManager::isHeardInAudition (int index, int band) noexcept
{
    switch (band)
    {
        case auditionHpf: return index == HPF_FREQUENCY || index == HPF_ENGAGE || index == HPF_SLOPE;
        case auditionLpf: return index == LPF_FREQUENCY || index == LPF_ENGAGE || index == LPF_SLOPE;
        case auditionLoBoost:
        case auditionLoCut: return index == LO_HZ;
        case auditionHiBoost: return index == HI_BOOST_CURVE || index == HI_BOOST_KHZ;
        case auditionHiCut: return index == HI_CUT_KHZ;
        default: return false;
    }
}

//==============================================================================
static_assert (NUM_AUTOMATABLE_PARAMS <= 32, "update() keeps one changed bit per parameter in a uint32");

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
    if (band != auditionNone)
        return isHeardInAudition (index, band) && applyAudition (band, AuditionMoment::change);

    switch (index)
    {
        case HPF_FREQUENCY: filters.setHpfCutoff (current[HPF_FREQUENCY]); return true;
        case HPF_ENGAGE:
        case HPF_SLOPE: filters.setHpfMode (hpfModeFromParameters()); return true;
        case LPF_FREQUENCY: filters.setLpfCutoff (current[LPF_FREQUENCY]); return true;
        case LPF_ENGAGE:
        case LPF_SLOPE: filters.setLpfMode (lpfModeFromParameters()); return true;
        default: return false;
    }
}

bool VKVQ_DspEqManager::applyBand (int band) noexcept
{
    if (band != auditionNone)
        return applyAudition (band, AuditionMoment::start); // an unknown band: remembered, the filters stay

    filters.setHpfCutoff (current[HPF_FREQUENCY]);
    filters.setHpfMode (hpfModeFromParameters());
    filters.setLpfCutoff (current[LPF_FREQUENCY]);
    filters.setLpfMode (lpfModeFromParameters());
    return true;
}

void VKVQ_DspEqManager::nonAutomatableParamChanged (int index, const juce::var& value)
{
    // The audio thread applies the band at the start of its next block.
    if (index == FILTER_AUDITION)
        auditionBand.store (auditionCode (value));
}
