/*
 * Measures what a block of audio becomes inside the processor and how soon settings reach it. The
 * fixture's helpers prepare a bus layout, push a sine or a silent block through `processBlock`,
 * and return levels or expose the output stage's ramps. Settings arrive by three routes: edits,
 * direct store writes and normalised host writes, and the tests compare the resulting levels, ramp
 * targets, filter targets and listener events. The bus layout has to be set before
 * `prepareToPlay`, and a written value is looked for only after a block has run or after a new
 * prepare.
 */
#include "support/ProcessorFixture.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/ParamsRecorder.h"

namespace
{
// At 48 kHz a block of 480 samples lasts exactly 10 ms, so the half second and the 100 ms used in
// `run` divide into whole blocks.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

struct ProcessorAudioPath : ProcessorFixture
{
    juce::MidiBuffer midi;

    // Sets the layout first, because `prepareToPlay` sizes the processing for the layout in force.
    // It has to stay a void function: `ASSERT_TRUE` leaves it with a plain return, which ends this
    // helper but not the calling test.
    void prepare (int ins, int outs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (ins));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outs));
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->prepareToPlay (sampleRate, blockSize);
    }

    // Runs a sine of the given frequency through the input channels for half a
    // second; channels without an input start each block with junk in them.
    // Returns the RMS of each channel over the last 100 ms, and of the input.
    std::vector<double> run (double hz, float amplitude, double& inputRms)
    {
        const int ins = processor->getTotalNumInputChannels();
        const int outs = processor->getTotalNumOutputChannels();
        // The casts act on the products, then the division is done in integers: 24000 / 480 gives
        // 50 blocks and 4800 / 480 gives 10 measured ones. Measuring thus starts after 400 ms,
        // when the 100 ms ramps of the output stage and the filter glide are over.
        const int blocks = (int) (0.5 * sampleRate) / blockSize, measured = (int) (0.1 * sampleRate) / blockSize;

        // Processing happens in place, so the buffer needs the larger of the two channel counts.
        juce::AudioBuffer<float> buffer (juce::jmax (ins, outs), blockSize);
        std::vector<double> sums ((size_t) outs, 0.0);
        double inputSum = 0.0;
        // Counts samples across all blocks, which keeps the sine's phase continuous from one block
        // to the next. Restarting it per block would add clicks to the measured level.
        int64_t t = 0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++t)
            {
                const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) t / sampleRate);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, ch < ins ? x : 0.7f);
                // Summed while the block is filled, since `processBlock` overwrites it. Each
                // sample counts once whatever the number of channels, so the result compares with
                // a single output channel.
                if (b >= blocks - measured)
                    inputSum += (double) x * x;
            }

            processor->processBlock (buffer, midi);

            if (b >= blocks - measured)
                for (int ch = 0; ch < outs; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        sums[(size_t) ch] += juce::square ((double) buffer.getSample (ch, i));
        }

        // The 4800 measured samples hold 5 periods at 50 Hz and 100 at 1000 Hz. With whole periods
        // the RMS does not depend on where the window starts.
        const double n = measured * blockSize;
        inputRms = std::sqrt (inputSum / n);
        for (auto& s : sums)
            s = std::sqrt (s / n);
        return sums;
    }

    // The reference points into the current processor, so it must not be kept across a test's
    // replacement of `processor`.
    const SmoothedBuffer& ramp (OutputStage::RampId id) { return processor->getOutputStage().getRamp (id); }

    // One short silent block is enough for the stage to take over new targets. Its 32 samples are
    // far fewer than the 4800 of a ramp, so callers look at targets rather than at current values.
    void runOneBlock()
    {
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        processor->processBlock (buffer, midi);
    }
};
} // namespace

TEST_F (ProcessorAudioPath, EveryLayoutFiltersItsFirstTwoChannelsAndRunsTheOutputStage)
{
    struct Layout
    {
        int ins, outs;
    };
    const Layout layouts[] { { 1, 1 }, { 1, 2 }, { 2, 2 } };

    for (auto l : layouts)
    {
        SCOPED_TRACE (juce::String (l.ins) + " -> " + juce::String (l.outs));
        // A new instance for each layout, because the steps below leave THD, MAKEUP and ENGAGE
        // changed.
        processor = makeProcessor (&dialogs);
        prepare (l.ins, l.outs);
        double in = 0.0;

        // Makeup alone: +10 dB on every channel with an input, silence on the others.
        edit (*processor, MAKEUP, 10.0f);
        auto out = run (50.0, 0.1f, in);
        for (int ch = 0; ch < l.outs; ++ch)
        {
            // 10 dB is a factor of 10^(10/20), about 3.162. For 1 -> 2 the second channel went in
            // filled with 0.7, so an exact zero shows that it was cleared.
            if (ch < l.ins)
                EXPECT_NEAR (out[(size_t) ch] / in, std::pow (10.0, 0.5), 0.01) << "channel " << ch;
            else
                EXPECT_EQ (out[(size_t) ch], 0.0) << "channel " << ch;
        }

        // HPF at 250 Hz, 24 dB/oct: a 50 Hz sine all but goes.
        edit (*processor, HPF_FREQUENCY, 250.0f);
        // MAKEUP still adds 10 dB here, so a ratio under 0.01 (-40 dB) means that the filter
        // removes more than 50 dB.
        edit (*processor, HPF_ENGAGE, 1.0f);
        out = run (50.0, 0.1f, in);
        for (int ch = 0; ch < l.ins; ++ch)
            EXPECT_LT (out[(size_t) ch] / in, 0.01) << "channel " << ch;

        // THD changes the sound of a mono track too.
        edit (*processor, HPF_ENGAGE, 0.0f);
        // MAKEUP returns to 0 dB so that the gain measured next comes from THD alone.
        edit (*processor, MAKEUP, 0.0f);
        edit (*processor, THD, 100.0f);
        out = run (1000.0, 0.05f, in);
        EXPECT_GT (out[0] / in, 1.3); // the saturator's small-signal gain

        // ENGAGE off passes the filtered signal as it is, THD and MAKEUP or not.
        edit (*processor, MAKEUP, 10.0f);
        // THD is still at 100 and MAKEUP at +10 dB, so a ratio of 1 shows that both are bypassed.
        edit (*processor, ENGAGE, 0.0f);
        out = run (1000.0, 0.5f, in);
        EXPECT_NEAR (out[0] / in, 1.0, 1.0e-6);
    }
}

TEST_F (ProcessorAudioPath, TheFiltersKeepAtMostTwoChannels)
{
    // The same instance is prepared again and again, so the filter block has to shrink and grow
    // with the layout: 2 channels, then 1, then 2 of the 4.
    prepare (1, 2);
    EXPECT_EQ (processor->getSignalPath().getFilterBlock().getNumChannels(), 2);

    prepare (1, 1);
    EXPECT_EQ (processor->getSignalPath().getFilterBlock().getNumChannels(), 1);

    // Four channels: a 50 Hz sine goes on the first two only, the others pass
    // through the output stage (0 dB here) untouched by the filters.
    prepare (4, 4);
    EXPECT_EQ (processor->getSignalPath().getFilterBlock().getNumChannels(), 2);
    edit (*processor, HPF_FREQUENCY, 250.0f);
    edit (*processor, HPF_ENGAGE, 1.0f);

    double in = 0.0;
    const auto out = run (50.0, 0.1f, in);
    ASSERT_EQ (out.size(), 4u);
    for (size_t ch = 0; ch < 4; ++ch)
    {
        if (ch < 2)
            EXPECT_LT (out[ch] / in, 0.01) << "channel " << ch;
        else
            EXPECT_NEAR (out[ch] / in, 1.0, 1.0e-6) << "channel " << ch;
    }
}

namespace
{
// One write to the store and the ramp target it should lead to. When `target` is NaN the `ramp`
// field only appears in the trace, since the test then compares every ramp.
struct OutputStageCase
{
    int index;
    float value;
    OutputStage::RampId ramp;
    double target; // NaN: every ramp keeps its target

    // `PrintToString` picks this up, so a failing case is named by its parameter, value and ramp.
    friend std::ostream& operator<< (std::ostream& os, const OutputStageCase& c)
    {
        return os << AutomatableParamNames[c.index] << " = " << c.value << ", ramp " << (int) c.ramp << " -> " << c.target;
    }
};
} // namespace

TEST_F (ProcessorAudioPath, TheOutputStageFollowsEngageThdAndMakeupWithinRange)
{
    prepare (2, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const double unchanged = std::numeric_limits<double>::quiet_NaN();

    // The cases run in order on one processor, so each starts from the targets its predecessors
    // left: -inf for MAKEUP has to keep the 10 that 40 was clamped to. THD maps 0 to 100 onto wet
    // 0 to 1, with dry as the remainder. ENGAGE switches on only above 0.5, as 0.5 and 0.51 show.
    const OutputStageCase cases[] {
        // clang-format off
        { THD, 100.0f, OutputStage::thdWet, 1.0 },   { THD, 100.0f, OutputStage::thdDry, 0.0 },
        { THD, 0.0f, OutputStage::thdWet, 0.0 },     { THD, 0.0f, OutputStage::thdDry, 1.0 },
        { THD, 250.0f, OutputStage::thdWet, 1.0 },   { THD, -20.0f, OutputStage::thdDry, 1.0 },
        { THD, 30.0f, OutputStage::thdWet, 0.3 },    { THD, nan, OutputStage::thdWet, unchanged },
        { MAKEUP, 6.0f, OutputStage::makeupLevel, 6.0 },    { MAKEUP, 40.0f, OutputStage::makeupLevel, 10.0 },
        { MAKEUP, -inf, OutputStage::makeupLevel, unchanged }, { MAKEUP, -40.0f, OutputStage::makeupLevel, -10.0 },
        { ENGAGE, 0.5f, OutputStage::engageOn, 0.0 },       { ENGAGE, 0.5f, OutputStage::engageOff, 1.0 },
        { ENGAGE, 0.51f, OutputStage::engageOn, 1.0 },      { ENGAGE, nan, OutputStage::engageOn, unchanged },
        { ENGAGE, 0.0f, OutputStage::engageOn, 0.0 },       { GAIN, 5.0f, OutputStage::engageOn, unchanged },
        // clang-format on
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c));
        // Taken before the write, as the reference for the cases that must change nothing.
        double before[OutputStage::numRamps];
        for (int r = 0; r < OutputStage::numRamps; ++r)
            before[r] = ramp ((OutputStage::RampId) r).getTarget();

        store().setAutomatableValue (nullptr, c.index, c.value);
        runOneBlock();

        // NaN compares unequal even to itself, so the marker has to be tested with `isnan`.
        if (std::isnan (c.target))
        {
            for (int r = 0; r < OutputStage::numRamps; ++r)
                EXPECT_EQ (ramp ((OutputStage::RampId) r).getTarget(), before[r]) << "ramp " << r;
        }
        else
        {
            EXPECT_NEAR (ramp (c.ramp).getTarget(), c.target, 1.0e-6);
        }
    }
}

TEST_F (ProcessorAudioPath, PreparingSettlesTheRampsAtTheStoredValues)
{
    // A restored state reaches the stage before any audio runs.
    edit (*processor, THD, 40.0f);
    edit (*processor, MAKEUP, -3.0f);
    edit (*processor, ENGAGE, 0.0f);
    auto restored = makeProcessor();
    restored->setStateInformation (stateOf (*processor).getData(), (int) stateOf (*processor).getSize());

    // One instance was edited and the other had its state restored; both must start alike.
    for (auto* p : { processor.get(), restored.get() })
    {
        p->prepareToPlay (sampleRate, blockSize);
        const auto& stage = p->getOutputStage();

        // 4800 samples are 100 ms at 48 kHz. Being settled at once matters because the first block
        // would otherwise fade from other values to the stored ones.
        EXPECT_EQ (stage.getRamp (OutputStage::thdWet).getLength(), 4800);
        EXPECT_TRUE (stage.getRamp (OutputStage::thdWet).isSettled());
        EXPECT_NEAR (stage.getRamp (OutputStage::thdWet).getCurrent(), 0.4, 1.0e-6);
        EXPECT_NEAR (stage.getRamp (OutputStage::makeupLevel).getCurrent(), -3.0, 1.0e-6);
        EXPECT_NEAR (stage.getRamp (OutputStage::engageOff).getCurrent(), 1.0, 1.0e-6);
    }
}

TEST_F (ProcessorAudioPath, ProcessingNeitherAllocatesNorLocks)
{
    struct Change
    {
        int index;
        float value;
    };
    const Change changes[] {
        { HPF_ENGAGE, 1.0f },
        { HPF_FREQUENCY, 180.0f },
        { HPF_SLOPE, 0.0f },
        { LPF_ENGAGE, 1.0f },
        { LPF_FREQUENCY, 5000.0f },
        { LPF_SLOPE, 0.0f },
        { THD, 70.0f },
        { MAKEUP, 4.0f },
        { ENGAGE, 0.0f },
        { ENGAGE, 1.0f },
        { HI_BOOST_KHZ, 5.0f },
        { HI_BOOST_CURVE, 7.0f },
    };

    // Stereo and mono each get a fresh instance, so no change is already in force when its turn
    // comes.
    for (int outs : { 2, 1 })
    {
        processor = makeProcessor (&dialogs);
        prepare (outs, outs);
        juce::AudioBuffer<float> buffer (outs, blockSize);
        std::size_t allocations = 0, locks = 0;

        const auto block = [&] {
            for (int ch = 0; ch < outs; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin (0.07f * (float) i));

            // The counters start after the buffer is filled and are read straight after
            // `processBlock`, so neither the test signal nor the edits made between blocks are
            // counted.
            ScopedLockCounter lockCounter;
            ScopedAllocationCounter counter;
            processor->processBlock (buffer, midi);
            allocations += counter.getCount();
            locks += lockCounter.getCount();
        };

        for (auto& c : changes)
        {
            edit (*processor, c.index, c.value);
            // The first block takes the change over, and the second runs while a 100 ms ramp is
            // still moving.
            block();
            block();
        }

        for (int band = 1; band <= 6; ++band)
        {
            store().setNonAutomatableValue (nullptr, FILTER_AUDITION, band);
            block();
        }
        // Going back to 0 gets a block of its own, so leaving the audition is counted too.
        store().setNonAutomatableValue (nullptr, FILTER_AUDITION, 0);
        block();

        EXPECT_EQ (allocations, 0u) << outs << " channel(s)";
        // Lock counting does not work everywhere; where it is unavailable only the allocations are
        // checked.
        if (ScopedLockCounter::isAvailable())
            EXPECT_EQ (locks, 0u) << outs << " channel(s)";
    }
}

TEST_F (ProcessorAudioPath, AHostWriteIsHeardInTheNextBlockBeforeTheStoreHearsIt)
{
    prepare (2, 2);
    ParamsRecorder recorder;
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        store().addAutomatableListener (&recorder, i, true);
    double in = 0.0;

    // Host values are normalised. MAKEUP spans -10 to +10 dB, so 1.0 is +10 dB and 0.5 is 0 dB;
    // HPF FREQUENCY spans 20 to 250 Hz, so (100 - 20) / 230 is 100 Hz.
    hostWrite (*processor, MAKEUP, 1.0f); // +10 dB
    auto out = run (1000.0, 0.1f, in);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (out[0] / in), 10.0, 0.05);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (out[1] / in), 10.0, 0.05);

    hostWrite (*processor, MAKEUP, 0.5f); // 0 dB
    hostWrite (*processor, HPF_FREQUENCY, (100.0f - 20.0f) / 230.0f);
    hostWrite (*processor, HPF_SLOPE, 1.0f);
    hostWrite (*processor, HPF_ENGAGE, 1.0f);
    out = run (50.0, 0.1f, in); // the 20 ms glide is long over
    // 50 Hz lies one octave below the 100 Hz cutoff, which costs about 24 dB at this slope.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (out[0] / in), -24.6, 0.3);

    // An auditioned band keeps its isolating filters: the HPF band is heard
    // through a low-pass at HPF FREQUENCY, and a host write moves that one.
    store().setNonAutomatableValue (nullptr, FILTER_AUDITION, 1);
    hostWrite (*processor, HPF_FREQUENCY, 1.0f); // 250 Hz
    runOneBlock();
    const auto& filters = processor->getSignalPath().getFilterBlock();
    EXPECT_EQ (filters.getTargetMode (DigitalFilterBlock::highPass, 0), DigitalFilterBlock::off);
    EXPECT_NEAR (filters.getTargetCutoff (DigitalFilterBlock::lowPass, 0), 250.0, 0.01);

    EXPECT_TRUE (recorder.events.empty()) << "the store hears nothing until the message thread runs";
    EXPECT_EQ (store().getAutomatableValue (MAKEUP), 0.0f);

    // The message thread then delivers each host write once.
    store().deliverPendingHostWrites();
    // The second call has nothing left to deliver; an event told twice would show in the
    // comparison below.
    store().deliverPendingHostWrites();
    // Two writes to one parameter become one event with the last value: HPF FREQUENCY went to 100
    // Hz and then to 250 Hz. The events do not follow the order of writing, as MAKEUP was written
    // first and is told last.
    const std::vector<ParamsEvent> expected {
        { ParamsEvent::change, HPF_FREQUENCY, 250.0f },
        { ParamsEvent::change, HPF_ENGAGE, 1.0f },
        { ParamsEvent::change, MAKEUP, 0.0f },
    };
    EXPECT_EQ (recorder.events, expected) << "each written index is told the value it holds now, once; HPF SLOPE was there already";

    // The recorder is a local and the store outlives it, so it has to be taken off before the test
    // returns.
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        store().removeAutomatableListener (&recorder, i);
}
