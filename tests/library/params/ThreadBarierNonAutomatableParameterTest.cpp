/*
 * Exercises a setter that accepts values for one non-automatable store parameter from any thread
 * and writes them to the store only when flush() runs. set() keeps just the newest value,
 * getUndelivered() lets a reader see it meanwhile, and flush() hands it over once. The tests call
 * flush() themselves in place of the message loop, so they decide when the store and its listeners
 * change.
 */
#include "support/ParamsRecorder.h"
#include "library/params/ThreadBarierNonAutomatableParameter.h"
#include <gtest/gtest.h>
#include <thread>

using Ev = ParamsEvent;

TEST (ParamsCrossThreadSetter, ABurstFromAnotherThreadGivesOneWriteWithTheLastValue)
{
    ParamsPlainStore f (0, 2);
    ParamsRecorder r;
    f.store.addNonAutomatableListener (&r, 1, true);
    juce::ThreadBarierNonAutomatableParameter setter (&f.store, 1);

    std::thread hid ([&] { for (int i = 1; i <= 10; ++i) setter.set (i * 10); });
    hid.join();
    // Ten values were set and the writer has ended, yet the listener has heard nothing: set()
    // alone does not reach the store.
    EXPECT_TRUE (r.events.empty());

    juce::var undelivered;
    EXPECT_TRUE (setter.getUndelivered (undelivered));
    EXPECT_EQ (undelivered, juce::var (100));

    setter.flush(); // what the message loop runs; flush delivers only an update that is due
    ASSERT_EQ (r.events.size(), 1u);
    EXPECT_EQ (r.events[0].var, juce::var (100));
    EXPECT_EQ (f.store.getNonAutomatableValue (1), juce::var (100));
    EXPECT_FALSE (setter.getUndelivered (undelivered)) << "delivered: a state takes it from the store now";

    setter.flush();
    EXPECT_EQ (r.events.size(), 1u) << "nothing is delivered twice";
}

TEST (ParamsCrossThreadSetter, AValueTheStoreHoldsWritesNothing)
{
    ParamsPlainStore f (0, 2);
    ParamsRecorder r;
    f.store.addNonAutomatableListener (&r, 1, true);
    juce::ThreadBarierNonAutomatableParameter setter (&f.store, 1);

    setter.set (1.0); // the store holds int 1: var equality crosses numeric types
    setter.flush();
    EXPECT_TRUE (r.events.empty());

    // An index the store does not have compares against -1 and writes nothing:
    // no listener hears of it and no value moves.
    ParamsRecorder all;
    // Listening on both indices the store has would expose a write that strayed to a valid
    // parameter.
    f.store.addNonAutomatableListener (&all, 0, true);
    f.store.addNonAutomatableListener (&all, 1, true);
    const auto before = std::make_pair (f.store.getNonAutomatableValue (0), f.store.getNonAutomatableValue (1));

    for (int index : { 7, -1 })
    {
        juce::ThreadBarierNonAutomatableParameter outside (&f.store, index);
        outside.set (5);
        outside.flush();
    }

    EXPECT_TRUE (all.events.empty());
    EXPECT_EQ (f.store.getNonAutomatableValue (0), before.first);
    EXPECT_EQ (f.store.getNonAutomatableValue (1), before.second);
    EXPECT_EQ (f.store.getNumNonAutomatableParameters(), 2);
}

TEST (ParamsCrossThreadSetter, ConcurrentWritersNeverTearAValue)
{
    ParamsPlainStore f (0, 1);
    juce::ThreadBarierNonAutomatableParameter setter (&f.store, 0);
    const juce::String a = juce::String::repeatedString ("a", 200), b = juce::String::repeatedString ("b", 300);

    std::atomic<bool> go { false };
    // Both writers spin until go is set, so that their loops can overlap. The strings differ in
    // letter and length, so a mix of them would match neither.
    auto writer = [&] (const juce::String& s) { while (! go) {} for (int i = 0; i < 5000; ++i) setter.set (s); };
    std::thread t1 (writer, a), t2 (writer, b);
    go = true;

    for (int i = 0; i < 2000; ++i)
    {
        juce::var undelivered;
        // Until the first set() lands the var stays void and reads as an empty string, hence the
        // isEmpty() case below.
        setter.getUndelivered (undelivered);
        const auto seen = undelivered.toString();
        ASSERT_TRUE (seen.isEmpty() || seen == a || seen == b) << seen.length() << " characters";
    }
    t1.join();
    t2.join();

    setter.flush();
    // Which writer came last depends on scheduling, so either string passes.
    const auto stored = f.store.getNonAutomatableValue (0).toString();
    EXPECT_TRUE (stored == a || stored == b);
}
