#include <benchmark/benchmark.h>
#include <JuceHeader.h>
#include "plugin/core/DigitalFilterBlock.h"
#include "plugin/core/OutputStage.h"
#include "benchmarks/BenchHome.h"
#include "library/params/VtDawParameter.h"

// The per-block signal path for a stereo 512-sample block at 48 kHz, both
// filters at 24 dB/oct, THD 50 and makeup on, against a plain JUCE IIR biquad
// cascade of the same order (two high-pass and two low-pass sections per
// channel). Compare the time_per_sample counters of the two.
//
// Beside them, for the share of a whole block that is not signal: the
// signal path's per-block reading of the host values (all unchanged, the
// usual case) and a whole processBlock of the processor with the same settings
// (its analyser feed as a fresh processor has it).

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

juce::AudioBuffer<float> makeSource()
{
    juce::AudioBuffer<float> b (2, blockSize);
    juce::Random rng (42);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (rng.nextFloat() * 2.0f - 1.0f) * 0.5f);
    return b;
}

void setPerSample (benchmark::State& state)
{
    state.counters["time_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runSignalPath (benchmark::State& state, bool glide)
{
    juce::ScopedNoDenormals noDenormals;
    const auto source = makeSource();
    juce::AudioBuffer<float> buffer (2, blockSize);

    DigitalFilterBlock filters;
    filters.prepare (rate, 2, blockSize);
    filters.setHpfCutoff (80.0);
    filters.setHpfMode (DigitalFilterBlock::twoStages);
    filters.setLpfCutoff (12000.0);
    filters.setLpfMode (DigitalFilterBlock::twoStages);
    filters.markChanged();

    OutputStage output;
    output.setEngage (true);
    output.setThd (50.0f);
    output.setMakeupDb (3.0f);
    output.prepare (rate);

    for (int i = 0; i < 8; ++i) // past the first glide
    {
        buffer.makeCopyOf (source, true);
        filters.process (buffer);
        output.process (buffer);
    }

    int64_t block = 0;
    for (auto _ : state)
    {
        if (glide && (++block % 8) == 0) // a new cutoff every 85 ms, so a third of the time gliding
        {
            filters.setHpfCutoff ((block / 8) % 2 == 0 ? 80.0 : 160.0);
            filters.markChanged();
        }

        buffer.makeCopyOf (source, true);
        filters.process (buffer);
        output.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    setPerSample (state);
}

void SignalPath_Steady (benchmark::State& state) { runSignalPath (state, false); }
void SignalPath_Gliding (benchmark::State& state) { runSignalPath (state, true); }

void SignalPath_BaselineIirCascade (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto source = makeSource();
    juce::AudioBuffer<float> buffer (2, blockSize);

    using Filter = juce::dsp::IIR::Filter<float>;
    using Coeffs = juce::dsp::IIR::Coefficients<float>;
    const juce::dsp::ProcessSpec mono { rate, (juce::uint32) blockSize, 1 };
    std::vector<Filter> cascade[2];

    for (auto& chain : cascade)
    {
        for (int k = 0; k < 4; ++k)
        {
            chain.emplace_back (k < 2 ? Coeffs::makeHighPass (rate, 80.0f) : Coeffs::makeLowPass (rate, 12000.0f));
            chain.back().prepare (mono);
        }
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (buffer);

        for (size_t c = 0; c < 2; ++c)
        {
            auto channel = block.getSingleChannelBlock (c);
            juce::dsp::ProcessContextReplacing<float> context (channel);
            for (auto& f : cascade[c])
                f.process (context);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    setPerSample (state);
}

void SignalPath_HostValueRead (benchmark::State& state)
{
    benchHome();
    KVQqPluginInstance processor;
    processor.prepareToPlay (rate, blockSize);

    for (auto _ : state)
        processor.getSignalPath().update();

    setPerSample (state);
}

void SignalPath_ProcessorBlock (benchmark::State& state)
{
    benchHome();
    KVQqPluginInstance processor;
    auto& store = processor.getProductParams();

    for (auto [index, value] : { std::pair { HPF_FREQUENCY, 80.0f }, { HPF_ENGAGE, 1.0f }, { HPF_SLOPE, 1.0f }, { LPF_FREQUENCY, 12000.0f }, { LPF_ENGAGE, 1.0f }, { LPF_SLOPE, 1.0f }, { ENGAGE, 1.0f }, { THD, 50.0f }, { MAKEUP, 3.0f } })
        store.setAutomatableValue (nullptr, index, value);

    processor.prepareToPlay (rate, blockSize);
    juce::ScopedNoDenormals noDenormals;
    const auto source = makeSource();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < 8; ++i)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    setPerSample (state);
}

// A block of 64 samples as an automating host hands it over: every parameter
// written, SNAPSHOT switching rows, then the block. Beside it the same block
// with the values put straight where the block reads them, outside the
// store's order (no log, no recall).
template <typename Write>
void blockWithWrites (benchmark::State& state, Write&& write)
{
    constexpr int samples = 64;
    benchHome();
    KVQqPluginInstance processor;
    processor.prepareToPlay (rate, samples);
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> buffer (2, samples);
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        ++block;
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            write (processor, i, i == SNAPSHOT ? (float) (block % 2) / 31.0f : (float) ((block + i) % 8) / 8.0f);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, samples);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    processor.getProductParams().deliverPendingHostWrites();
}

void SignalPath_BlockWithHostWritesAndASwitch (benchmark::State& state)
{
    blockWithWrites (state, [] (KVQqPluginInstance& p, int index, float v) { p.getProductParams().getHostParameter (index)->setValue (v); });
}

void SignalPath_BlockWithPlainWrites (benchmark::State& state)
{
    blockWithWrites (state, [] (KVQqPluginInstance& p, int index, float v) {
        auto& param = dynamic_cast<juce::VtDawParameter&> (*p.getProductParams().getHostParameter (index));
        param.publishHostValue (v, (float) param.getRange().convertFrom0to1 (v));
    });
}
}

BENCHMARK (SignalPath_BlockWithPlainWrites);
BENCHMARK (SignalPath_BlockWithHostWritesAndASwitch);
BENCHMARK (SignalPath_BaselineIirCascade);
BENCHMARK (SignalPath_Steady);
BENCHMARK (SignalPath_Gliding);
BENCHMARK (SignalPath_HostValueRead);
BENCHMARK (SignalPath_ProcessorBlock);
