#pragma once

#include <JuceHeader.h>
#include <cstdlib>
#include "plugin/core/KVQqPluginInstance.h"

// A processor installs the factory presets under the user's home: benchmarks
// that build one give it a home folder of its own, made once per run.
struct BenchHome
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::File folder;

    BenchHome()
    {
        folder = juce::File::createTempFile ("kvq-bench-home");
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~BenchHome() { folder.deleteRecursively (false); }

    juce::File presetFolder() const { return KVQqPluginInstance::getPresetFolder(); }
};

inline BenchHome& benchHome()
{
    static BenchHome home;
    return home;
}
