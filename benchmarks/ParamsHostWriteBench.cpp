#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include "library/params/VtDawParameter.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/core/StoreWriteLog.h"
#include <thread>

// A host automation storm as the audio thread sees it: 10,000 setValue calls
// on one parameter, beside a plain atomic float store of the same values;
// and 10,000 switches, each applied by its writer.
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

// The product store with its host parameters, owned as a processor owns them.
struct ProductStore
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    KVQqParamsManager store { nullptr };
    juce::OwnedArray<juce::AudioProcessorParameter> owned;

    ProductStore()
    {
        for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
            owned.add (store.getHostParameter (i));
    }
};

// The same storm into the product store, where each write also takes its
// place in the store's order (a slot of the log's open segment).
void BM_ProductStoreHostSetValueStorm (benchmark::State& state)
{
    ProductStore product;
    auto& store = product.store;
    auto* gain = store.getHostParameter (GAIN);
    runStorm (state, [gain] (float v) { gain->setValue (v); });
    store.deliverPendingHostWrites();
}

// The same storm of SNAPSHOT writes, switching between two snapshots: each
// switch's writer finds nobody holding the right, so it applies its switch
// (the recall included) before it returns.
void BM_ProductStoreSwitchStorm (benchmark::State& state)
{
    ProductStore product;
    auto& store = product.store;
    auto* snapshot = store.getHostParameter (SNAPSHOT);
    auto* gain = store.getHostParameter (GAIN);
    snapshot->setValue (2.0f / 31.0f);
    gain->setValue (0.75f);
    int n = 0;
    runStorm (state, [snapshot, &n] (float) { snapshot->setValue (++n % 2 == 0 ? 0.0f : 2.0f / 31.0f); });
    store.deliverPendingHostWrites();
}

void BM_PlainAtomicFloatStorm (benchmark::State& state)
{
    std::atomic<float> value { 0.0f };
    runStorm (state, [&value] (float v) { value.store (v); });
}

// The log alone, on one thread: a switch written and its segment taken,
// beside a plain write and its segment taken.
template <int index>
void BM_LogWriteAndTake (benchmark::State& state)
{
    StoreWriteLog log;
    int n = 0;
    for (auto _ : state)
    {
        log.append (index, (float) (++n % 4) / 31.0f);
        log.takeAll ([] (const StoreWriteLog::Record& r) { benchmark::DoNotOptimize (r.normalised); });
    }
}
} // namespace

BENCHMARK (BM_PlainAtomicFloatStorm)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HostSetValueStorm)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProductStoreHostSetValueStorm)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProductStoreSwitchStorm)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LogWriteAndTake<GAIN>);
BENCHMARK (BM_LogWriteAndTake<SNAPSHOT>);
