// Feeds arbitrary bytes to the product store's state reader, as a host or a
// preset file might. Whatever the bytes, reading must not crash, and every
// automatable value must stay finite and inside its range.

#include <JuceHeader.h>
#include "plugin/core/KVQqParamsManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<KVQqParamsManager> store = std::make_unique<KVQqParamsManager> (nullptr);
    juce::OwnedArray<juce::AudioProcessorParameter> hostParams; // a store without a processor doesn't own them

    Harness()
    {
        for (int i = 0; i < store->getNumAutomatableParameters(); ++i)
            hostParams.add (store->getHostParameter (i));
    }

    ~Harness()
    {
        store.reset();
        hostParams.clear();
    }

    void settle()
    {
        for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
            store->getSetter (j)->flush();
        store->runPendingRecall();
    }
};

Harness& harness()
{
    static Harness h;
    return h;
}

// Seeds: the store's own state, fresh and after a few edits, so that the
// mutations start from the real layout.
void writeSeeds (const char* dir)
{
    auto& h = harness();
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (dir));
    folder.createDirectory();

    auto save = [&] (const juce::String& name) {
        juce::MemoryBlock blob;
        {
            juce::MemoryOutputStream out (blob, false);
            h.store->writeState().writeToStream (out);
        }
        folder.getChildFile (name).replaceWithData (blob.getData(), blob.getSize());
    };

    save ("default.state");
    h.store->setAutomatableValue (nullptr, LO_BOOST, 3.5f);
    h.store->setAutomatableValue (nullptr, HI_BOOST_KHZ, 4.0f);
    h.store->setAutomatableValue (nullptr, SNAPSHOT, 3.0f);
    h.settle();
    save ("edited.state");
}
} // namespace

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
    {
        if (std::strncmp ((*argv)[i], "--write-seeds=", 14) == 0)
        {
            writeSeeds ((*argv)[i] + 14);
            std::exit (0);
        }
    }
    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();
    h.store->readState (data, size, (size & 1) != 0);
    h.settle();

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
    {
        const auto v = h.store->getAutomatableValue (i);
        const auto normalised = h.store->getHostParameter (i)->getValue();
        if (! std::isfinite (v) || ! (normalised >= 0.0f && normalised <= 1.0f))
        {
            std::fprintf (stderr, "value %d out of range: %g (%g)\n", i, (double) v, (double) normalised);
            std::abort();
        }
    }
    return 0;
}
