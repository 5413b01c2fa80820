/*
 * Tests how host parameters of several kinds and their store keep one value in step between a
 * host, which writes normalised 0..1 from any thread, and listeners, which hear real values on the
 * message thread. A host write changes the value at once and marks it pending; a delivery, called
 * directly or posted by the watch, then tells the listeners once. A store change goes the other
 * way, clears a pending host write and must not come back as a new one. The remaining tests cover
 * text parsing, odd input, the meta flag and a state restore that races with a delivery.
 */
#include "support/MessagePump.h"
#include "support/ParamsRecorder.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "library/params/VtDawParameter.h"
#include "library/params/VtDawParameterChoice.h"
#include "library/params/VtDawParameterBool.h"
#include "library/params/VtSnapshotParameter.h"
#include "library/params/VtDawParameterRangedChoice.h"
#include "library/processor/VtPluginInstance.h"
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using Ev = ParamsEvent;

namespace
{
// These serve both as store indices and as positions in the fixture's params array, so SetUp() has
// to add the parameters in exactly this order. numParams stays last because it is the count.
enum
{
    knob,
    choice,
    toggle,
    freq,
    ranged,
    numParams
};

struct ParamsTestInstance : juce::VtPluginInstance
{
    explicit ParamsTestInstance (std::unique_ptr<juce::VtParamsManager> s)
        : VtPluginInstance (std::move (s), BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
};

// A processor whose store has one host parameter of each kind.
struct ParamsDawFixture : ::testing::Test
{
    std::unique_ptr<ParamsTestInstance> processor;
    // The processor takes over the store in SetUp(); this pointer and those in params only refer
    // to objects held elsewhere.
    juce::VtParamsManager* store = nullptr;
    juce::Array<juce::VtDawParameter*> params;
    ParamsRecorder recorder;

    void SetUp() override
    {
        auto s = std::make_unique<juce::VtParamsManager> (nullptr);
        store = s.get();
        params.add (new juce::VtDawParameter (store, knob, "KNOB", { 0.0, 10.0, 0.1 }, 0.0f, 1));
        params.add (new juce::VtDawParameterChoice (store, choice, "SWITCH", { "20", "30", "60", "100" }, 0, 1));
        params.add (new juce::VtDawParameterBool (store, toggle, "ON", true, 2));
        // The one range here that does not start at 0, which lets a test parse text that lies
        // below the minimum.
        params.add (new juce::VtDawParameter (store, freq, "FREQ", { 20.0, 250.0, (double) 0.1f }, 20.0f, 1));
        params.add (new juce::VtDawParameterRangedChoice (store, ranged, "RANGED", { "a", "b", "c" }, 1, 1));

        for (auto* p : params)
            store->addAutomatableParameter (p);
        for (int i = 0; i < numParams; ++i)
            store->addAutomatableListener (&recorder, i, true);

        // Parameters are added before the store moves into the processor, so the processor
        // receives a store that is already complete.
        processor = std::make_unique<ParamsTestInstance> (std::move (s));
    }

    // Host-side view of a parameter: value changes and gestures.
    struct HostSide : juce::AudioProcessorParameter::Listener
    {
        std::vector<std::string> log;
        void parameterValueChanged (int, float v) override { log.push_back ("value " + juce::String (v).toStdString()); }
        void parameterGestureChanged (int, bool s) override { log.push_back (s ? "begin" : "end"); }
    };
};
} // namespace

TEST_F (ParamsDawFixture, RecordTakesTheDefaultAndTheParameterListensFirst)
{
    EXPECT_EQ (store->getAutomatableValue (toggle), 1.0f);
    EXPECT_EQ (store->getAutomatableValue (freq), 20.0f);
    EXPECT_EQ (store->getAutomatableValue (ranged), 1.0f);
    // The store holds the choice index, 1, while the host sees its place among three choices: 1 /
    // 2 = 0.5.
    EXPECT_FLOAT_EQ (params[ranged]->getDefaultValue(), 0.5f);
}

TEST_F (ParamsDawFixture, HostWritesReachTheStoreOnceWithTheLatestValue)
{
    params[knob]->setValue (0.3f);
    params[knob]->setValue (0.55f);
    params[knob]->setValue (0.55f);
    EXPECT_TRUE (recorder.events.empty()) << "no store write before the message thread runs";

    store->deliverPendingHostWrites(); // what the message thread runs
    // The second call shows that the first one cleared the pending mark; otherwise the same value
    // would be reported again.
    store->deliverPendingHostWrites();
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_FLOAT_EQ (recorder.events[0].value, 5.5f);

    // Writing what the parameter already holds posts nothing.
    params[knob]->setValue (0.55f);
    EXPECT_FALSE (params[knob]->hasPendingHostWrite());
}

TEST_F (ParamsDawFixture, HostWritesFromAnotherThreadArriveThroughTheWatch)
{
    std::thread audio ([this] { for (int i = 1; i <= 100; ++i) params[knob]->setValue ((float) i / 100.0f); });
    audio.join();

    // The watch's look posts the delivery; the watching thread may have posted it already.
    juce::VtHostWriteWatch::lookNow();
    // The posted delivery needs a running message loop. Messages are pumped only after the join,
    // so no delivery can run midway through the ramp, and 100 writes end as one event with the
    // last value, 1.0 * 10.
    ASSERT_TRUE (kvqtest::pumpMessagesUntil ([this] { return ! recorder.events.empty(); }));

    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_FLOAT_EQ (recorder.events[0].value, 10.0f);
    EXPECT_FALSE (params[knob]->hasPendingHostWrite());
}

TEST_F (ParamsDawFixture, AHostWriteCountsAtOnceAndReachesTheStoreOnceWithoutEcho)
{
    // Every reader sees the value at once, before any delivery: there is one value.
    std::thread host ([this] { params[knob]->setValue (0.42f); });
    host.join();
    EXPECT_FLOAT_EQ (params[knob]->getRealValue(), 4.2f);
    EXPECT_TRUE (params[knob]->hasPendingHostWrite());
    EXPECT_FLOAT_EQ (store->getAutomatableValue (knob), 4.2f);
    EXPECT_TRUE (recorder.events.empty()) << "listeners hear of it on the message thread";

    store->deliverPendingHostWrites();
    store->deliverPendingHostWrites();
    EXPECT_EQ (recorder.events, (std::vector<Ev> { { Ev::change, knob, 4.2f } }));
    EXPECT_FALSE (params[knob]->hasPendingHostWrite());

    // A store change that overtakes an undelivered host write wins, and is not
    // sent back to the store as if the host had written it.
    recorder.events.clear();
    std::thread late ([this] { params[knob]->setValue (0.9f); });
    late.join();
    // At this point 9.0 is pending. The store write of 3.0 replaces it and clears the mark, so the
    // delivery below has nothing to add and the recorder sees 3.0 alone.
    store->setAutomatableValue (nullptr, knob, 3.0f);
    EXPECT_FALSE (params[knob]->hasPendingHostWrite());
    EXPECT_FLOAT_EQ (params[knob]->getRealValue(), 3.0f);
    store->deliverPendingHostWrites();
    EXPECT_EQ (recorder.events, (std::vector<Ev> { { Ev::change, knob, 3.0f } }));

    // A store value between two host steps survives a host write of the step it rounds to.
    store->setAutomatableValue (nullptr, toggle, 0.5f);
    // The host writes back what it has just read. That must not snap the stored 0.5 to either
    // switch position.
    params[toggle]->setValue (params[toggle]->getValue());
    EXPECT_EQ (params[toggle]->getRealValue(), 0.5f);
}

TEST_F (ParamsDawFixture, HostWritesOnTheAudioThreadNeitherLockNorAllocate)
{
    if (! ScopedLockCounter::isAvailable())
        GTEST_SKIP() << "locks cannot be counted in this build";

    // The start values would fail the checks below, so a measurement that was never taken cannot
    // pass as a result of zero.
    std::size_t locks = 99, allocations = 99, probeLocks = 0;
    std::thread audio ([&] {
        std::mutex probe; // shows the counter sees a plain lock on this thread
        {
            // This counter lives in its own scope, so the probe's lock is not part of the count
            // taken for the host writes.
            ScopedLockCounter c;
            probe.lock();
            probe.unlock();
            probeLocks = c.getCount();
        }

        // Both counts are read inside the thread, right after the 500 writes, and checked after
        // the join, which keeps the test framework's own work out of them.
        ScopedLockCounter lockCount;
        ScopedAllocationCounter allocationCount;
        for (int i = 1; i <= 100; ++i)
            for (int p = 0; p < numParams; ++p)
                params[p]->setValue ((float) i / 100.0f);
        locks = lockCount.getCount();
        allocations = allocationCount.getCount();
    });
    audio.join();

    EXPECT_EQ (probeLocks, 1u);
    EXPECT_EQ (locks, 0u);
    EXPECT_EQ (allocations, 0u);
}

TEST_F (ParamsDawFixture, HostValuesAreSanitisedBeforeTheStore)
{
    struct Case
    {
        int param;
        float normalised;
        float expectStored;
    };
    // Four choices span 0..3, so 0.5 becomes 1.5 and rounds to 2, while 0.4 becomes 1.2 and rounds
    // to 1. The knob's 0.123 becomes 1.23 and stays there despite the 0.1 step.
    const Case cases[] {
        // clang-format off
        { choice, 0.5f,   2.0f },   // a ramp between switch positions lands on a position
        { choice, 0.4f,   1.0f },
        { toggle, 0.3f,   0.0f },
        { knob,   1.7f,  10.0f },   // out of 0..1 is clamped
        { knob,  -0.2f,   0.0f },
        { knob,   0.123f, 1.23f },  // continuous values are not snapped
        // clang-format on
    };

    for (auto& c : cases)
    {
        params[c.param]->setValue (c.normalised);
        store->deliverPendingHostWrites();
        EXPECT_FLOAT_EQ (store->getAutomatableValue (c.param), c.expectStored) << c.param << " " << c.normalised;
    }

    // The last case above left 1.23 here. Unlike 1.7, infinity is not clamped to the maximum: a
    // value that is not finite is dropped, with no event and no change.
    const auto before = store->getAutomatableValue (knob);
    recorder.events.clear();
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        params[knob]->setValue (bad);
    store->deliverPendingHostWrites();
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (store->getAutomatableValue (knob), before);
    EXPECT_TRUE (std::isfinite (params[knob]->getValue()));
}

TEST_F (ParamsDawFixture, StoreChangesReachTheHostOnceWithGesturesAndDoNotEcho)
{
    HostSide host;
    params[knob]->addListener (&host);

    store->beginGesture (&recorder, knob);
    store->setAutomatableValue (&recorder, knob, 2.5f);
    store->endGesture (&recorder, knob);
    // Running the loop for 30 ms gives a late or repeated notification the chance to arrive before
    // the log is compared.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    EXPECT_EQ (host.log, (std::vector<std::string> { "begin", "value 0.25", "end" }));
    EXPECT_FLOAT_EQ (params[knob]->getValue(), 0.25f);
    EXPECT_FALSE (params[knob]->hasPendingHostWrite()) << "the host must not get it back as a new write";
    params[knob]->removeListener (&host);
}

TEST_F (ParamsDawFixture, TextsAndParsing)
{
    auto* k = params[knob];
    EXPECT_EQ (k->getText (0.55f, 100), "5.50");
    EXPECT_EQ (params[freq]->getText (0.0f, 100), "20.00");

    struct Case
    {
        const char* text;
        float expectReal;
    };
    // Numbers too large for the range, even 1e400, clamp to 10, but the words nan and inf count as
    // text without a number and give 0.
    const Case cases[] {
        { "+5.5 dB", 5.5f },
        { "++5.5", 5.5f },
        { "5,5", 5.5f },
        { "abc", 0.0f },
        { "99", 10.0f },
        { "-4", 0.0f },
        { "nan", 0.0f },
        { "inf", 0.0f },
        { "1e400", 10.0f },
        { "99999999999999999999999999999999999999999999999999", 10.0f },
    };
    for (auto& c : cases)
    {
        const auto p = k->getValueForText (c.text);
        // Checked apart from the expected value, since a NaN fails both comparisons and so cannot
        // slip through as a proportion.
        EXPECT_TRUE (p >= 0.0f && p <= 1.0f) << c.text;
        EXPECT_NEAR (p, c.expectReal / 10.0f, 1.0e-6f) << c.text;
    }
    // Below the range start: clamped into range, so the proportion is 0, not negative.
    EXPECT_EQ (params[freq]->getValueForText ("5"), 0.0f);

    auto* sw = params[choice];
    EXPECT_EQ (sw->getText (0.0f, 10), "20");
    EXPECT_EQ (sw->getText (1.0f, 10), "100");
    EXPECT_EQ (sw->getText (std::numeric_limits<float>::quiet_NaN(), 10), "20");
    // Position 2 of 0..3 gives 2 / 3. Choices are matched as text, not by size: 45 lies between 30
    // and 60 but equals no entry.
    EXPECT_FLOAT_EQ (sw->getValueForText ("60"), 2.0f / 3.0f);
    EXPECT_EQ (sw->getValueForText ("45"), 0.0f) << "unknown text gives the first choice";
    EXPECT_EQ (params[toggle]->getText (1.0f, 10), "ON");
    EXPECT_TRUE (params[toggle]->isBoolean());
    EXPECT_EQ (sw->getNumSteps(), 4);

    auto* r = params[ranged];
    // With three choices 0.74 * 2 = 1.48 rounds to 1 and 0.76 * 2 = 1.52 rounds to 2, so the
    // switch from b to c lies at 0.75.
    EXPECT_EQ (r->getText (0.74f, 10), "b");
    EXPECT_EQ (r->getText (0.76f, 10), "c");
    EXPECT_EQ (r->getValueForText ("c"), 1.0f);
    EXPECT_EQ (r->getValueForText ("zzz"), 0.0f);

    // With one choice the index range has no width, so normalising must not divide by it; the
    // proportion is 0 and any position shows the one entry. The object is not added to the store.
    juce::VtDawParameterRangedChoice single (store, 99, "ONE", { "only" }, 0, 1);
    EXPECT_EQ (single.getValueForText ("only"), 0.0f);
    EXPECT_EQ (single.getText (0.5f, 10), "only");
}

TEST_F (ParamsDawFixture, MetaFlagIsFrozenOnceHandedToTheHost)
{
    juce::VtSnapshotParameter snap (store, 99, "SNAPSHOT", { "1", "2" }, 0, 1);
    EXPECT_TRUE (snap.isMetaParameter());

    juce::VtDawParameter loose (store, 99, "LOOSE", { 0.0, 1.0 }, 0.0f, 1);
    loose.setMetaParameter (true);
    EXPECT_TRUE (loose.isMetaParameter());
    // From here on the flag is fixed: the change before this call took effect, the one after it is
    // ignored.
    loose.setAddedToProcessor();
    loose.setMetaParameter (false);
    EXPECT_TRUE (loose.isMetaParameter());

    params[knob]->setMetaParameter (true);
    EXPECT_FALSE (params[knob]->isMetaParameter()) << "already handed to the host";
}

namespace
{
// A store whose writes with a host parameter as source (what the message
// thread's delivery of a host write once did) let a restore on a host thread
// land first: the delivery has read the host's value by then.
struct StoreWithARestoreInTheDelivery : juce::VtParamsManager
{
    using VtParamsManager::VtParamsManager;
    // Runs at most once: whoever calls it first swaps in an empty function, so a non-empty member
    // means the restore is still to come.
    std::function<void()> restore;

    void setAutomatableValue (AutomatableParamListener* source, int index, float value) override
    {
        // Only a write whose source is a host parameter triggers the restore; a null source or
        // another listener goes straight through. The value argument was read before the restore
        // runs, so it would be the older one.
        if (dynamic_cast<juce::VtDawParameter*> (source) != nullptr && restore)
            std::exchange (restore, nullptr)();
        VtParamsManager::setAutomatableValue (source, index, value);
    }
};
} // namespace

TEST (ParamsHostWriteAndRestore, ARestoreWinsOverAHostWriteMadeBeforeItWhereverTheDeliveryIs)
{
    StoreWithARestoreInTheDelivery store (nullptr);
    auto* knobParam = new juce::VtDawParameter (&store, 0, "KNOB", { 0.0, 10.0, 0.1 }, 0.0f, 1);
    store.addAutomatableParameter (knobParam);
    // No processor is involved here, so the test owns the parameter itself. Being declared after
    // the store, it is destroyed before it.
    std::unique_ptr<juce::AudioProcessorParameter> owner (knobParam);
    ParamsRecorder recorder;
    store.addAutomatableListener (&recorder, 0, true);

    // The host writes, then restores a state that holds 2.0 from its own
    // thread; the message thread is delivering the write meanwhile.
    const auto restoreOnAHostThread = [&] {
        // The quiet write changes the value without telling listeners, which is why an
        // announcement follows further down.
        std::thread host ([&] { store.setAutomatableValueQuietly (0, 2.0f); });
        host.join();
    };
    store.restore = restoreOnAHostThread;
    knobParam->setValue (0.9f);
    store.deliverPendingHostWrites();
    // If the delivery did not pass through the override, the restore has not run yet and runs now.
    // Either way it happens once, after the host's 0.9.
    if (store.restore)
        std::exchange (store.restore, nullptr)(); // the restore right after the delivery
    store.announceAutomatableValue (nullptr, 0);  // the restore's announcement
    // A further delivery must not bring back the host's 9.0.
    store.deliverPendingHostWrites();

    EXPECT_FLOAT_EQ (store.getAutomatableValue (0), 2.0f);
    EXPECT_FLOAT_EQ (knobParam->getValue(), 0.2f);
    ASSERT_FALSE (recorder.events.empty());
    // Only the last event counts, as listeners may have heard 9.0 before the restore.
    EXPECT_FLOAT_EQ (recorder.events.back().value, 2.0f) << "listeners were left with the host's older write";
    store.removeAutomatableListener (&recorder, 0);
}
