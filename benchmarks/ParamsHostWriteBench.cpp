#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include "library/params/VtDawParameter.h"
#include "plugin/core/KVQqParamsManager.h"
#include <thread>

// A host automation storm as the audio thread sees it: 10,000 setValue calls
// on one parameter, beside a plain atomic float store of the same values.
namespace
{
constexpr int stormSize = 10000;

template <typename Write>
void runStorm (benchmark::State& state, Write&& write)
{
    double total = 0.0;

    for (auto _ : state)
    {
        double seconds = 0.0;
        std::thread audio ([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < stormSize; ++i)
                write ((float) (i % 1000) / 1000.0f);
            seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        });
        audio.join();
        state.SetIterationTime (seconds);
        total += seconds;
    }

    if (state.iterations() > 0)
        state.counters["ns_per_change"] = total * 1.0e9 / ((double) stormSize * (double) state.iterations());
}

void BM_HostSetValueStorm (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::VtParamsManager store (nullptr);
    auto* param = new juce::VtDawParameter (&store, 0, "P", { 0.0, 10.0, 0.1 }, 0.0f, 1);
    std::unique_ptr<juce::AudioProcessorParameter> owner (param);
    store.addAutomatableParameter (param);

    runStorm (state, [param] (float v) { param->setValue (v); });
    store.deliverPendingHostWrites();
}

// The same storm into the product store, where each write also takes its
// place in the store's order (a slot of the log's open segment).
void BM_ProductStoreHostSetValueStorm (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    KVQqParamsManager store (nullptr);
    juce::OwnedArray<juce::AudioProcessorParameter> owned;
    for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
        owned.add (store.getHostParameter (i));

    auto* gain = store.getHostParameter (GAIN);
    runStorm (state, [gain] (float v) { gain->setValue (v); });
    store.deliverPendingHostWrites();
}

void BM_PlainAtomicFloatStorm (benchmark::State& state)
{
    std::atomic<float> value { 0.0f };
    runStorm (state, [&value] (float v) { value.store (v); });
}
} // namespace

BENCHMARK (BM_PlainAtomicFloatStorm)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HostSetValueStorm)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProductStoreHostSetValueStorm)->UseManualTime()->Unit (benchmark::kMicrosecond);
