#pragma once

// What the editor benchmarks share: JUCE's GUI set up once per run, and a real
// product store without a processor.

#include "plugin/core/KVQqParamsManager.h"

#include <JuceHeader.h>

// Never shut down: at exit JUCE's list of objects deleted at shutdown, a
// static made after this one, is already gone, and shutting down walks it.
inline juce::ScopedJuceInitialiser_GUI& editorBenchGui()
{
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    return *initialiser;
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
