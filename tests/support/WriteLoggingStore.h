#pragma once

#include "support/StoreFixture.h"
#include <vector>

// The product store, noting every write a view makes with the source it names.
struct WriteLoggingStore : KVQqParamsManager
{
    struct Write
    {
        int index;
        juce::var value;
        const void* source;
    };

    std::vector<Write> nonAutomatableWrites;

    WriteLoggingStore() : KVQqParamsManager (nullptr) {}

    void setNonAutomatableValue (NonAutomatableParamListener* source, int index, juce::var value) override
    {
        nonAutomatableWrites.push_back ({ index, value, source });
        KVQqParamsManager::setNonAutomatableValue (source, index, value);
    }

    /** The values written to one index, in order. */
    std::vector<int> written (int index) const
    {
        std::vector<int> values;
        for (auto& w : nonAutomatableWrites)
            if (w.index == index)
                values.push_back ((int) w.value);
        return values;
    }

    /** How many writes to the index named a source. */
    int writesWithSource (int index) const
    {
        int n = 0;
        for (auto& w : nonAutomatableWrites)
            n += (w.index == index && w.source != nullptr) ? 1 : 0;
        return n;
    }
};

// StoreFixture over the logging store.
struct LoggingStoreFixture : StoreFixture
{
    WriteLoggingStore* log = nullptr;

    void SetUp() override
    {
        auto s = std::make_unique<WriteLoggingStore>();
        for (int i = 0; i < s->getNumAutomatableParameters(); ++i)
            hostParams.add (s->getHostParameter (i));
        s->setClock (undoClock);
        log = s.get();
        store = std::move (s);
        attach (*store);
    }
};
