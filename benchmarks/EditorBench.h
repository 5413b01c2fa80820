#pragma once

// What the editor benchmarks share: JUCE's GUI set up once per run, and a real
// product store without a processor.

#include "plugin/core/KVQqParamsManager.h"

#include <JuceHeader.h>

inline juce::ScopedJuceInitialiser_GUI& editorBenchGui()
{
    static juce::ScopedJuceInitialiser_GUI initialiser;
    return initialiser;
}

struct EditorBenchStore
{
    KVQqParamsManager store { nullptr };
    juce::OwnedArray<juce::AudioProcessorParameter> hostParams; // the store leaves them to a processor

    EditorBenchStore()
    {
        for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
            hostParams.add (store.getHostParameter (i));
    }
};
