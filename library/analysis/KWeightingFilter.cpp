/*
 * Weights audio in place for loudness measurement, one filter per channel, through a shelf and
 * then a high-pass section. Coefficients are fixed numbers at 48 kHz and are derived from analogue
 * prototypes at other rates. State carries over between blocks, so each filter has to stay with
 * its channel.
 */
#include "library/analysis/KWeightingFilter.h"

#include <cmath>
#include <initializer_list>
#include <tuple>

namespace juce
{

namespace
{
// The analogue prototypes behind the 48 kHz coefficients: squared centre
// frequencies (relative to 48 kHz), bandwidths and gains.
constexpr double highPassW2 = 6.229845850545357e-6;
constexpr double highPassBw = 0.004988668868837758;
constexpr double highPassGain = 1.0049948987146884;
constexpr double shelfW2 = 0.012217285945072697;
constexpr double shelfBw = 0.15630048465266372;
constexpr double shelfVh = 1.5848647011308554;
constexpr double shelfVb = 1.2587209302325613;
constexpr double shelfC = 1.000000000000008;

// Maps a squared 48 kHz frequency to another rate: atan undoes the tangent warping, the angle
// scales by the rate ratio, and tan warps it again. At 96 kHz the high-pass angle halves, taking
// 0.002496 to about 0.001248. The rate must be above zero.
double prewarped (double w2, double sampleRate)
{
    return std::tan (std::atan (std::sqrt (w2)) * 48000.0 / sampleRate);
}

void setRounded (BiquadSection& s, double b0, double b1, double b2, double a1, double a2)
{
    s.setCoefficients ((float) b0, (float) b1, (float) b2, (float) a1, (float) a2);
}
}

void KWeightingFilter::setSampleRate (double sampleRate) noexcept
{
    // Rounding lets a rate such as 48000.3 take the fixed coefficients too.
    if (std::nearbyint (sampleRate) == 48000.0)
    {
        highPass.setCoefficients (1.0f, -2.0f, 1.0f, -1.9900474548339844f, 0.9900722503662109f);
        shelf.setCoefficients (1.5351248979568481f, -2.6916961669921875f, 1.1983928680419922f,
                               -1.6906592845916748f, 0.7324807643890381f);
        return;
    }

    {
        const auto K = prewarped (highPassW2, sampleRate);
        // Centre over bandwidth gives about 0.5 here and 0.707 for the shelf, independent of the
        // sample rate.
        const auto Q = std::sqrt (highPassW2) / highPassBw;
        const auto n = highPassGain;
        const auto a0 = 1.0 + K / Q + K * K;
        setRounded (highPass, n / a0, -2.0 * n / a0, n / a0,
                    2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0);
    }
    {
        const auto K = prewarped (shelfW2, sampleRate);
        const auto Q = std::sqrt (shelfW2) / shelfBw;
        const auto a0 = 1.0 + K / Q + K * K;
        // The gain works out as shelfC (about 1) at DC and shelfVh (about 1.585, or 4 dB) at
        // Nyquist.
        setRounded (shelf,
                    (shelfVh + shelfVb * K / Q + shelfC * K * K) / a0,
                    2.0 * (shelfC * K * K - shelfVh) / a0,
                    (shelfVh - shelfVb * K / Q + shelfC * K * K) / a0,
                    2.0 * (K * K - 1.0) / a0,
                    (1.0 - K / Q + K * K) / a0);
    }
}

void KWeightingFilter::processBlock (float* samples, int count) noexcept
{
    // Both stages in one pass: their recursions overlap in the pipeline, and
    // each stage's output is rounded to single precision as between blocks.
    auto s = shelf, h = highPass;

    for (int i = 0; i < count; ++i)
        samples[i] = (float) h.step ((float) s.step (samples[i]));

    shelf = s;
    highPass = h;
    // Done once per block, so a NaN can spoil the rest of its block but not the next one.
    shelf.flushState();
    highPass.flushState();
}

// Gives the same samples as processBlock on each channel, interleaving two independent recursions.
// The filters must be distinct, or the second write-back would replace the first's state.
void KWeightingFilter::processPair (KWeightingFilter& f1, float* x1, KWeightingFilter& f2, float* x2, int count) noexcept
{
    auto s1 = f1.shelf, h1 = f1.highPass, s2 = f2.shelf, h2 = f2.highPass;

    for (int i = 0; i < count; ++i)
    {
        x1[i] = (float) h1.step ((float) s1.step (x1[i]));
        x2[i] = (float) h2.step ((float) s2.step (x2[i]));
    }

    for (auto [f, s, h] : { std::tuple<KWeightingFilter*, BiquadSection*, BiquadSection*> { &f1, &s1, &h1 },
                            std::tuple<KWeightingFilter*, BiquadSection*, BiquadSection*> { &f2, &s2, &h2 } })
    {
        f->shelf = *s;
        f->highPass = *h;
        f->shelf.flushState();
        f->highPass.flushState();
    }
}

void KWeightingFilter::processChannels (KWeightingFilter* filters, float* const* channels, int numChannels, int count) noexcept
{
    int ch = 0;

    for (; ch + 1 < numChannels; ch += 2)
        processPair (filters[ch], channels[ch], filters[ch + 1], channels[ch + 1], count);

    // An odd channel count leaves one over: with 5, pairs 0-1 and 2-3 are done and channel 4 runs
    // alone.
    if (ch < numChannels)
        filters[ch].processBlock (channels[ch], count);
}

void KWeightingFilter::reset() noexcept
{
    highPass.reset();
    shelf.reset();
}

} // namespace juce
