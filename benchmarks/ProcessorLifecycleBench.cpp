#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include "plugin/core/KVQqFactoryPresets.h"
#include "plugin/core/KVQqPluginInstance.h"
#include "benchmarks/BenchHome.h"

// What a host does when it scans plug-ins: build a processor and throw it away.
// Beside it, a bare juce::AudioProcessor with the same buses, in the same run.
// The factory presets are in place after the first instance, so later instances
// only check that they exist, which should cost less than listing the preset
// folder (measured beside it); the install itself is measured apart.
namespace
{
struct BareProcessor : juce::AudioProcessor
{
    BareProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override { return "bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

void BM_BareAudioProcessorLifecycle (benchmark::State& state)
{
    benchHome();
    for (auto _ : state)
    {
        auto p = std::make_unique<BareProcessor>();
        benchmark::DoNotOptimize (p.get());
    }
}

void BM_ProcessorLifecycle (benchmark::State& state)
{
    benchHome();
    KVQqPluginInstance first; // installs the presets once

    for (auto _ : state)
    {
        auto p = std::make_unique<KVQqPluginInstance>();
        benchmark::DoNotOptimize (p.get());
    }
}

void BM_PresetFolderListing (benchmark::State& state)
{
    benchHome();
    KVQqPluginInstance first;

    for (auto _ : state)
    {
        auto files = KVQqPluginInstance::getPresetFolder().findChildFiles (juce::File::findFiles, true, "*");
        benchmark::DoNotOptimize (files.size());
    }
}

void BM_FactoryPresetCheck (benchmark::State& state)
{
    benchHome();
    KVQqPluginInstance first;

    for (auto _ : state)
        benchmark::DoNotOptimize (KVQqFactoryPresets::getBuiltIn().installMissing (KVQqPluginInstance::getPresetFolder()));
}

void BM_ProcessorLifecycleInstallingPresets (benchmark::State& state)
{
    const auto folder = benchHome().presetFolder();

    for (auto _ : state)
    {
        state.PauseTiming();
        folder.deleteRecursively();
        state.ResumeTiming();

        auto p = std::make_unique<KVQqPluginInstance>();
        benchmark::DoNotOptimize (p.get());
    }
}
} // namespace

BENCHMARK (BM_BareAudioProcessorLifecycle)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessorLifecycle)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PresetFolderListing)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FactoryPresetCheck)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessorLifecycleInstallingPresets)->Unit (benchmark::kMicrosecond);
