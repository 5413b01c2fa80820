#include <gtest/gtest.h>
#include <thread>
#include <JuceHeader.h>
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/core/VKVQ_DspEqManager.h"
#include "support/AllocationCounter.h"

namespace
{
struct VKVQ_DspEqManagerTest : ::testing::Test
{
    KVQqParamsManager store { nullptr };
    juce::OwnedArray<juce::AudioProcessorParameter> hostParams; // a processor would own them
    std::unique_ptr<VKVQ_DspEqManager> dsp;

    void SetUp() override
    {
        for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
            hostParams.add (store.getHostParameter (i));

        dsp = std::make_unique<VKVQ_DspEqManager> (store);
        dsp->prepare (48000.0, 2, 512);
    }

    void TearDown() override
    {
        dsp.reset();
        hostParams.clear();
    }

    void set (int index, float v) { store.setAutomatableValue (nullptr, index, v); }
    // An audition, then a block that takes it.
    void audition (int band)
    {
        store.setNonAutomatableValue (nullptr, FILTER_AUDITION, band);
        dsp->update();
    }
    DigitalFilterBlock& block() { return dsp->getFilterBlock(); }

    void expectFilters (double hpHz, int hpMode, double lpHz, int lpMode, const char* what)
    {
        SCOPED_TRACE (what);
        dsp->update(); // what the next block takes
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_NEAR (block().getTargetCutoff (DigitalFilterBlock::highPass, c), hpHz, 0.05);
            EXPECT_EQ (block().getTargetMode (DigitalFilterBlock::highPass, c), hpMode);
            EXPECT_NEAR (block().getTargetCutoff (DigitalFilterBlock::lowPass, c), lpHz, 0.05);
            EXPECT_EQ (block().getTargetMode (DigitalFilterBlock::lowPass, c), lpMode);
        }
    }
};
}

TEST_F (VKVQ_DspEqManagerTest, FiltersFollowTheParameters)
{
    expectFilters (20.0, 0, 20000.0, 0, "the stored defaults, taken at prepare");

    set (HPF_FREQUENCY, 120.0f);
    set (HPF_ENGAGE, 1.0f);
    set (LPF_FREQUENCY, 8000.0f);
    set (LPF_ENGAGE, 1.0f);
    set (LPF_SLOPE, 0.0f);
    expectFilters (120.0, 2, 8000.0, 1, "engaged at 24 and 12 dB/oct");

    set (HPF_SLOPE, 0.0f);
    set (LO_HZ, 2.0f); // unit controls do nothing without an audition
    set (HI_CUT_KHZ, 1.0f);
    expectFilters (120.0, 1, 8000.0, 1, "slope to 12 dB/oct");

    dsp->prepare (44100.0, 2, 256); // again: values re-applied, nothing lost
    expectFilters (120.0, 1, 8000.0, 1, "after a second prepare");
}

TEST_F (VKVQ_DspEqManagerTest, AuditionIsolatesEachBandAndRestoresTheParameters)
{
    set (HPF_FREQUENCY, 100.0f);
    set (HPF_ENGAGE, 1.0f);
    set (LPF_FREQUENCY, 5000.0f);
    set (LO_HZ, 2.0f);        // 60 Hz
    set (HI_BOOST_KHZ, 0.0f); // 3 kHz
    set (HI_BOOST_CURVE, 10.0f);
    set (HI_CUT_KHZ, 1.0f); // 10 kHz

    struct Row
    {
        int band;
        double hp;
        int hpMode;
        double lp;
        int lpMode;
    };
    const Row rows[] = {
        // clang-format off
        { 1, 100.0,   0, 100.0,   2 },   // HPF heard through a low-pass at its cutoff
        { 2, 5000.0,  2, 100.0,   0 },   // LPF through a high-pass at its cutoff
        { 3, 5000.0,  0, 110.0,   1 },   // LO BOOST: 12 dB/oct low-pass 50 Hz above LO Hz
        { 4, 5000.0,  0, 110.0,   1 },   // LO CUT likewise
        { 5, 878.79,  2, 8011.36, 2 },   // HI BOOST: band-pass around 3 kHz, b = 2863.6 Hz
        { 6, 9800.0,  1, 8011.36, 0 },   // HI CUT: 12 dB/oct high-pass 200 Hz below
        { 0, 100.0,   2, 5000.0,  0 },   // none: back to the parameters
        // clang-format on
    };

    for (auto& r : rows)
    {
        audition (r.band);
        EXPECT_EQ (dsp->getAuditionBand(), r.band);
        expectFilters (r.hp, r.hpMode, r.lp, r.lpMode, juce::String ("band " + juce::String (r.band)).toRawUTF8());
    }
}

TEST_F (VKVQ_DspEqManagerTest, ChangesDuringAnAuditionMoveTheIsolatingFilter)
{
    set (HI_CUT_KHZ, 1.0f);
    audition (6);
    set (HI_CUT_KHZ, 2.0f);
    expectFilters (18000.0, 1, 20000.0, 0, "HI CUT 20 kHz: 2000 Hz below");

    audition (1);
    set (HPF_SLOPE, 0.0f); // the isolating low-pass follows the band's slope
    set (HPF_FREQUENCY, 150.0f);
    expectFilters (18000.0, 0, 150.0, 1, "HPF audition at 12 dB/oct");

    set (LPF_FREQUENCY, 3000.0f); // another band's parameter: no change
    expectFilters (18000.0, 0, 150.0, 1, "LPF moved during HPF audition");

    audition (3);
    set (LO_HZ, 3.0f);
    expectFilters (18000.0, 0, 150.0, 1, "LO Hz 100");
}

TEST_F (VKVQ_DspEqManagerTest, UnknownOrRepeatedAuditionLeavesTheFilters)
{
    set (HPF_FREQUENCY, 90.0f);
    audition (7);
    EXPECT_EQ (dsp->getAuditionBand(), 7);
    expectFilters (90.0, 0, 20000.0, 0, "band 7");

    set (HPF_FREQUENCY, 95.0f); // no mapping for an unknown band
    expectFilters (90.0, 0, 20000.0, 0, "frequency during band 7");

    audition (0);
    expectFilters (95.0, 0, 20000.0, 0, "band 0 restores");

    audition (6);
    block().setHpfCutoff (500.0); // a value written behind the manager's back
    audition (6);                 // same band again: nothing is re-applied
    EXPECT_EQ (block().getTargetCutoff (DigitalFilterBlock::highPass, 0), 500.0);
}

TEST_F (VKVQ_DspEqManagerTest, OutOfRangeChoicesAreClampedBeforeUse)
{
    struct Row
    {
        float stored;
        double hp, lp;
    };
    // HI BOOST at curve 0: hp = k - m / 1.35, lp = 1.75 m + k, m = 0.5345 k + 32.7.
    const Row rows[] = { { 3000.0f, 28000.0 - 15000.0 / 1.35, 1.75 * 15000.0 + 28000.0 },
                         { 1.0e30f, 28000.0 - 15000.0 / 1.35, 1.75 * 15000.0 + 28000.0 },
                         { -5.0f, 3000.0 - 1636.36 / 1.35, 1.75 * 1636.36 + 3000.0 } };

    audition (5);
    for (auto& r : rows)
    {
        set (HI_BOOST_KHZ, r.stored);
        dsp->update();
        EXPECT_NEAR (block().getTargetCutoff (DigitalFilterBlock::highPass, 0), r.hp, 1.0) << r.stored;
        EXPECT_NEAR (block().getTargetCutoff (DigitalFilterBlock::lowPass, 0), r.lp, 2.0) << r.stored;
    }

    // The isolating low-pass lies far above half the sample rate; audio stays finite.
    juce::AudioBuffer<float> b (2, 512);
    juce::Random rng (8);
    float peak = 0.0f;
    for (int n = 0; n < 20; ++n)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                b.setSample (c, i, rng.nextFloat() - 0.5f);
        dsp->process (b);
        peak = juce::jmax (peak, b.getMagnitude (0, 512));
    }
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 4.0f);

    store.setNonAutomatableValue (nullptr, FILTER_AUDITION, 1.0e12);
    EXPECT_EQ (dsp->getAuditionBand(), 7); // kept as an unknown band
}

//==============================================================================
struct AuditionSwellCase
{
    int band;
    const char* name;
    double toneHz; // at the band's edge: both settled states are attenuated
    bool starting;

    friend std::ostream& operator<< (std::ostream& os, const AuditionSwellCase& c)
    {
        return os << (c.starting ? "starting " : "stopping ") << c.name << " (band " << c.band << "), " << c.toneHz << " Hz";
    }
};

class VKVQ_DspEqManagerAuditionSwell : public VKVQ_DspEqManagerTest,
                                       public ::testing::WithParamInterface<AuditionSwellCase>
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    int64_t sample = 0;

    // The largest output sample over the next milliseconds of a full-scale sine.
    float peakOver (double ms, double hz)
    {
        float peak = 0.0f;
        for (int n = 0; n < (int) std::ceil (ms * rate / 1000.0 / blockSize); ++n)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) sample / rate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            dsp->process (buffer);
            peak = juce::jmax (peak, buffer.getMagnitude (0, blockSize));
        }
        return peak;
    }
};

// The isolating filters differ from the parameters' in cutoff and slope, and
// each section moves on its own: the change between them must be no louder
// than the louder of the settled states on either side of it.
TEST_P (VKVQ_DspEqManagerAuditionSwell, NeverLouderThanTheLouderSettledState)
{
    const auto p = GetParam();
    dsp->prepare (rate, 2, blockSize);
    set (HPF_FREQUENCY, 120.0f);
    set (LPF_FREQUENCY, 5000.0f);
    set (HPF_ENGAGE, 1.0f);
    set (LPF_ENGAGE, 1.0f);
    set (LO_HZ, 2.0f); // 60 Hz: heard through a low-pass at 110 Hz

    audition (p.starting ? 0 : p.band);
    peakOver (1000.0, p.toneHz);
    const auto before = peakOver (100.0, p.toneHz);

    audition (p.starting ? p.band : 0);
    const auto during = peakOver (250.0, p.toneHz);
    peakOver (1000.0, p.toneHz);
    const auto after = peakOver (100.0, p.toneHz);

    const auto louder = juce::jmax (before, after);
    EXPECT_LE (during, louder * juce::Decibels::decibelsToGain (1.0f))
        << "settled " << before << " before and " << after << " after; " << during << " ("
        << juce::Decibels::gainToDecibels (during / louder) << " dB over the louder) in the 250 ms after the change";
}

INSTANTIATE_TEST_SUITE_P (Table, VKVQ_DspEqManagerAuditionSwell, ::testing::ValuesIn ([] {
                              // HI BOOST kHz 3 kHz and HI CUT kHz 5 kHz: the stored defaults.
                              const AuditionSwellCase bands[] {
                                  { 1, "HPF", 120.0 },
                                  { 2, "LPF", 5000.0 },
                                  { 3, "LO BOOST", 110.0 },
                                  { 4, "LO CUT", 110.0 },
                                  { 5, "HI BOOST", 3000.0 },
                                  { 6, "HI CUT", 5000.0 },
                              };
                              std::vector<AuditionSwellCase> cases;
                              for (auto c : bands)
                                  for (bool starting : { true, false })
                                  {
                                      c.starting = starting;
                                      cases.push_back (c);
                                  }
                              return cases;
                          }()));

TEST_F (VKVQ_DspEqManagerTest, AudioCallbackNeverAllocatesAcrossChanges)
{
    juce::AudioBuffer<float> b (2, 512);
    std::size_t allocations = 0;

    for (int n = 0; n < 50; ++n)
    {
        switch (n % 10)
        {
            case 1: set (HPF_ENGAGE, (float) ((n / 10) % 2)); break;
            case 3: set (HPF_SLOPE, (float) ((n / 20) % 2)); break;
            case 5:
                set (LPF_FREQUENCY, 2000.0f + (float) n * 100.0f);
                set (LPF_ENGAGE, 1.0f);
                break;
            case 7: audition ((n / 10) % 7); break;
            default: break;
        }

        b.clear();
        b.setSample (0, 0, 1.0f);
        ScopedAllocationCounter counter;
        dsp->process (b);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
}

TEST (VKVQ_DspEqManagerRegistration, ListensToTheAuditionFromConstructionOn)
{
    KVQqParamsManager store { nullptr };
    juce::OwnedArray<juce::AudioProcessorParameter> hostParams;
    for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
        hostParams.add (store.getHostParameter (i));

    // Built on the message thread; a host thread prepares it afterwards, and
    // the message thread's audition region may change the list meanwhile, so
    // prepare must not be the one to register.
    VKVQ_DspEqManager dsp (store);
    store.setNonAutomatableValue (nullptr, FILTER_AUDITION, 3);
    EXPECT_EQ (dsp.getAuditionBand(), 3) << "not listening before the first prepare";

    std::thread host ([&] { dsp.prepare (48000.0, 2, 512); dsp.prepare (44100.0, 2, 256); });
    host.join();
    store.setNonAutomatableValue (nullptr, FILTER_AUDITION, 5);
    EXPECT_EQ (dsp.getAuditionBand(), 5);
    hostParams.clear();
}
