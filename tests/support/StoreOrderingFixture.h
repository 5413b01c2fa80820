#pragma once

#include "support/StoreFixture.h"
#include "plugin/core/ValueTreeBlobCheck.h"
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr bool storeTestsSanitized = true;
#else
constexpr bool storeTestsSanitized = false;
#endif
#else
constexpr bool storeTestsSanitized = false;
#endif

// Helpers for driving the store from host threads as hosts do, and the
// two-snapshot store that the ordering cases start from.
inline float hostRow (int row) { return (float) row / 31.0f; }
inline float hostGain (float db) { return (db + 8.0f) / 16.0f; }

// As JUCE's VST3 wrapper hands a host value over: skipped when the parameter reports it already.
inline void wrapperWrite (juce::AudioProcessorParameter& p, float normalised)
{
    if (p.getValue() != normalised)
        p.setValue (normalised);
}

inline std::string gainThdMakeup (const KVQqParamsManager& s)
{
    return (juce::String (s.getAutomatableValue (GAIN), 1) + " " + juce::String (s.getAutomatableValue (THD), 1) + " " + juce::String (s.getAutomatableValue (MAKEUP), 1))
        .toStdString();
}

inline bool commandOn (KVQqParamsManager& s, const char* id)
{
    juce::VtCommand c { juce::Identifier (id) };
    return s.handleCommand (&c);
}

// Starts a number of threads at once, so that their calls meet.
struct StartLine
{
    std::atomic<int> waiting { 0 };
    void arriveAndWait (int count)
    {
        ++waiting;
        while (waiting.load() < count)
            std::this_thread::yield();
    }
};

struct HostHears : juce::AudioProcessorParameter::Listener
{
    std::vector<float> values;
    void parameterValueChanged (int, float v) override { values.push_back (v); }
    void parameterGestureChanged (int, bool) override {}
};

inline void restoreOnAHostThread (KVQqParamsManager& s, const juce::MemoryBlock& blob, std::function<void()> after = {})
{
    std::thread host ([&] {
        s.readState (blob.getData(), blob.getSize(), false);
        if (after)
            after();
    });
    host.join();
}

// Runs `restore` when it first hears of anything: a change or a gesture's start.
struct RestoreWhenTold : juce::VtParamsManager::AutomatableParamListener
{
    std::function<void()> restore;
    void automatableParamChanged (int, float) override { run(); }
    void automatableParamGesture (int, bool starting) override
    {
        if (starting)
            run();
    }
    void run()
    {
        if (restore)
            std::exchange (restore, nullptr)();
    }
};
// Calls `once` from the first value the host is told, inside the host's call.
struct HostCallback : juce::AudioProcessorParameter::Listener
{
    std::function<void()> once;
    void parameterValueChanged (int, float) override
    {
        if (once)
            std::exchange (once, nullptr)();
    }
    void parameterGestureChanged (int, bool) override {}
};

inline juce::MemoryBlock saveOnAHostThread (KVQqParamsManager& s)
{
    juce::MemoryBlock saved;
    std::thread ([&] { saved = StoreFixture::blobOf (s.writeState()); }).join();
    return saved;
}

inline void onAHostThread (std::function<void()> hostCalls) { std::thread (std::move (hostCalls)).join(); }

// GAIN and THD as a state holds them in one row (std::string, so a failure prints both sides).
inline std::string gainAndThd (const juce::MemoryBlock& state, int row)
{
    const auto tree = ValueTreeBlobCheck::read (state.getData(), state.getSize());
    const auto snapshot = tree.getChild (row);
    return (juce::String ((double) snapshot.getChild (GAIN)["VALUE"], 1) + " " + juce::String ((double) snapshot.getChild (THD)["VALUE"], 1)).toStdString();
}

inline std::string gainAndThd (const KVQqParamsManager& s)
{
    return (juce::String (s.getAutomatableValue (GAIN), 1) + " " + juce::String (s.getAutomatableValue (THD), 1)).toStdString();
}

inline constexpr float snapshot3 = 2.0f; // SNAPSHOT's value for the third snapshot (row 2)
inline constexpr float hostSnapshot3 = 2.0f / 31.0f, hostGainMinus4 = 0.25f;

struct StoreOrdering : StoreFixture
{
    juce::MemoryBlock onRow2; // a state with snapshot 3 selected

    // Snapshot 1 (row 0) holds GAIN 2, THD 30 and is selected; snapshot 3
    // (row 2) holds GAIN -5, THD 70.
    std::unique_ptr<KVQqParamsManager> twoRows()
    {
        auto s = makeStore();
        drag (GAIN, 2.0f, s.get());
        drag (THD, 30.0f, s.get());
        drag (SNAPSHOT, snapshot3, s.get());
        settle (s.get());
        drag (GAIN, -5.0f, s.get());
        drag (THD, 70.0f, s.get());
        drag (SNAPSHOT, 0.0f, s.get());
        settle (s.get());
        return s;
    }

    // Recalls snapshot 3 as a drag does while the host, as it hears SNAPSHOT,
    // makes a call of its own: the GAIN values the host is told after it.
    std::vector<float> gainToldAfterRecallWith (KVQqParamsManager& s, std::function<void()> hostCall)
    {
        HostCallback atSnapshot;
        atSnapshot.once = std::move (hostCall);
        HostHears gain;
        s.getHostParameter (SNAPSHOT)->addListener (&atSnapshot);
        s.getHostParameter (GAIN)->addListener (&gain);

        drag (SNAPSHOT, snapshot3, &s);
        settle (&s);
        s.deliverPendingHostWrites();
        s.getHostParameter (SNAPSHOT)->removeListener (&atSnapshot);
        s.getHostParameter (GAIN)->removeListener (&gain);

        EXPECT_FALSE ((bool) atSnapshot.once) << "the host heard the switch to snapshot 3";
        return gain.values;
    }

    // GAIN 5, THD 50 and MAKEUP -5 on snapshot 1.
    juce::MemoryBlock thirdState()
    {
        auto other = makeStore();
        drag (GAIN, 5.0f, other.get());
        drag (THD, 50.0f, other.get());
        drag (MAKEUP, -5.0f, other.get());
        return blobOf (other->writeState());
    }

    // What a new instance shows after restoring a state as a host would.
    std::string reopened (const juce::MemoryBlock& state)
    {
        auto other = makeStore();
        other->readState (state.getData(), state.getSize(), false);
        settle (other.get());
        return gainAndThd (*other) + " row " + std::to_string (other->getSnapshots().getCurrentRow());
    }
};
