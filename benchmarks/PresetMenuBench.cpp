// Building the preset menu (the rescan and the menu, what a click on the preset
// name costs before the popup shows) over the factory presets and over 2,000
// files in 50 folders, beside one recursive findChildFiles of the same tree.

#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/MenuBar.h"
#include "plugin/editor/ProcessorMenuBarLink.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include "BenchHome.h"

namespace
{
struct PresetTree
{
    std::unique_ptr<KVQqPluginInstance> processor;
    KVQq_LAF laf;
    std::unique_ptr<ProcessorMenuBarLink> link;
    std::unique_ptr<MenuBar> bar;

    explicit PresetTree (bool large)
    {
        auto folder = benchHome().presetFolder();
        folder.deleteRecursively();
        processor = std::make_unique<KVQqPluginInstance>(); // installs the factory presets

        if (large)
        {
            folder.deleteRecursively();
            for (int f = 0; f < 50; ++f)
                for (int i = 0; i < 40; ++i)
                    folder.getChildFile ("Folder " + juce::String (f)).getChildFile ("Preset " + juce::String (i) + ".vtrp").create();
        }

        link = std::make_unique<ProcessorMenuBarLink> (*processor);
        bar = std::make_unique<MenuBar> (nullptr, *link, &processor->getProductParams(), &laf);
    }
};

void PresetMenu_Build (benchmark::State& st)
{
    PresetTree tree (st.range (0) != 0);

    for (auto _ : st)
    {
        tree.bar->getPresetMenu().rescan();
        auto menu = tree.bar->getPresetMenu().build();
        benchmark::DoNotOptimize (menu.getNumItems());
    }
    st.counters["files"] = (double) tree.bar->getPresetMenu().getFiles().size();
}
BENCHMARK (PresetMenu_Build)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void Baseline_FindChildFiles (benchmark::State& st)
{
    PresetTree tree (st.range (0) != 0);
    const auto folder = benchHome().presetFolder();

    for (auto _ : st)
        benchmark::DoNotOptimize (folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size());
}
BENCHMARK (Baseline_FindChildFiles)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
}
