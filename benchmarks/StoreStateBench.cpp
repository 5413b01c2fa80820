/*
 * Times a full save and reload of the parameter store against copying, writing and reading a plain
 * ValueTree holding the same state. Both benchmarks share one store, built on first use and
 * fetched before their loops, so its construction isn't timed.
 */
#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include "plugin/core/KVQqParamsManager.h"

// Writing and reading a full state, beside a plain ValueTree round trip of the same tree.
namespace
{
struct FullStore
{
    // Declared first so that JUCE is up before the store is built and goes down after it.
    juce::ScopedJuceInitialiser_GUI juceInit;
    KVQqParamsManager store { nullptr };
    juce::OwnedArray<juce::AudioProcessorParameter> hostParams;

    FullStore()
    {
        for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
            hostParams.add (store.getHostParameter (i));
    }
    ~FullStore() { hostParams.clear(); }
};

FullStore& fullStore()
{
    static FullStore s;
    return s;
}

juce::MemoryBlock toBlob (const juce::ValueTree& t)
{
    juce::MemoryBlock mb;
    juce::MemoryOutputStream out (mb, false);
    t.writeToStream (out);
    // The stream may allocate more than it writes; flushing trims the block to the written size
    // before it is returned.
    out.flush();
    return mb;
}

void BM_StoreWriteAndReadState (benchmark::State& state)
{
    auto& s = fullStore().store;
    for (auto _ : state)
    {
        const auto blob = toBlob (s.writeState());
        benchmark::DoNotOptimize (s.readState (blob.getData(), blob.getSize(), false));
    }
}

void BM_PlainValueTreeRoundTrip (benchmark::State& state)
{
    // Taken once outside the loop, so the store's own work isn't in the baseline.
    const auto tree = fullStore().store.writeState();
    for (auto _ : state)
    {
        const auto blob = toBlob (tree.createCopy());
        juce::MemoryInputStream in (blob, false);
        benchmark::DoNotOptimize (juce::ValueTree::readFromStream (in));
    }
}
} // namespace

BENCHMARK (BM_PlainValueTreeRoundTrip)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StoreWriteAndReadState)->Unit (benchmark::kMicrosecond);
