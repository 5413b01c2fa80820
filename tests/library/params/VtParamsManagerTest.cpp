/*
 * Pins down how the parameter store tells its listeners about changes: who is called, how often
 * and in which order. Each case builds its own store, registers recorders that append what they
 * are told to an event list, drives the store and compares the lists. Automatable and
 * non-automatable parameters are addressed by separate indices, both starting at 0.
 */
#include "support/ParamsRecorder.h"
#include <gtest/gtest.h>

using Ev = ParamsEvent;

TEST (ParamsStore, SourceIsNotToldOfItsOwnChangeButEveryoneElseIs)
{
    ParamsPlainStore f (2, 2);
    ParamsRecorder writer, other;
    // The true makes a registration silent, so both lists start empty and hold only what the two
    // set calls below cause.
    f.store.addAutomatableListener (&writer, 1, true);
    f.store.addAutomatableListener (&other, 1, true);
    f.store.addNonAutomatableListener (&writer, 0, true);
    f.store.addNonAutomatableListener (&other, 0, true);

    f.store.setAutomatableValue (&writer, 1, 0.5f);
    f.store.setNonAutomatableValue (&writer, 0, "x");

    EXPECT_TRUE (writer.events.empty());
    ASSERT_EQ (other.events.size(), 2u);
    EXPECT_EQ (other.events[0], (Ev { Ev::change, 1, 0.5f }));
    EXPECT_EQ (other.events[1].var, juce::var ("x"));
    EXPECT_EQ (f.store.getAutomatableValue (1), 0.5f);

    // With no source everybody hears it, the writer too.
    f.store.setAutomatableValue (nullptr, 1, 0.25f);
    EXPECT_EQ (writer.events.back(), (Ev { Ev::change, 1, 0.25f }));
}

TEST (ParamsStore, RegistrationDeliversCurrentValueUnlessSilentAndNeverTwice)
{
    ParamsPlainStore f (1, 1);
    f.store.setAutomatableValue (nullptr, 0, 0.75f);
    f.store.setNonAutomatableValue (nullptr, 0, 42);

    ParamsRecorder r;
    f.store.addAutomatableListener (&r, 0, false);
    f.store.addAutomatableListener (&r, 0, false); // second registration: value again, but one entry
    f.store.addNonAutomatableListener (&r, 0, false);
    // 0.75 from the first registration, 0.75 again from the second and 42 from the non-automatable
    // one, which is why the var sits at index 2.
    ASSERT_EQ (r.events.size(), 3u);
    EXPECT_EQ (r.events[0], (Ev { Ev::change, 0, 0.75f }));
    EXPECT_EQ (r.events[2].var, juce::var (42));

    r.events.clear();
    f.store.setAutomatableValue (nullptr, 0, 0.1f);
    EXPECT_EQ (r.events.size(), 1u) << "registered twice";

    f.store.removeAutomatableListener (&r, 0);
    f.store.setAutomatableValue (nullptr, 0, 0.2f);
    EXPECT_EQ (r.events.size(), 1u) << "one removal must leave none";

    // Equal values notify again: the store never compares.
    f.store.setNonAutomatableValue (nullptr, 0, 42);
    // Only the automatable registration was removed, so r still hears this parameter. It already
    // held 42 before both calls, and both are counted.
    f.store.setNonAutomatableValue (nullptr, 0, 42);
    EXPECT_EQ (r.count (Ev::nonAutomatable), 2);
}

TEST (ParamsStore, GesturesAreCountedAndAStrayEndIsDropped)
{
    ParamsPlainStore f (1, 0);
    ParamsRecorder r;
    f.store.addAutomatableListener (&r, 0, true);

    f.store.beginGesture (nullptr, 0);
    f.store.beginGesture (nullptr, 0);
    f.store.endGesture (nullptr, 0);
    f.store.endGesture (nullptr, 0);
    // The count runs 1, 2, 1, 0. Only the steps from 0 to 1 and from 1 to 0 are reported, so four
    // calls give two events.
    EXPECT_EQ (r.events, (std::vector<Ev> { { Ev::gestureBegin, 0 }, { Ev::gestureEnd, 0 } }));

    // An end with nothing open must not swallow the next gesture.
    r.events.clear();
    f.store.endGesture (nullptr, 0);
    // A count of -1 here would let the next begin reach only 0 instead of 1, and its begin event
    // would be lost.
    EXPECT_EQ (f.store.getGestureCount (0), 0);
    f.store.beginGesture (nullptr, 0);
    f.store.endGesture (nullptr, 0);
    EXPECT_EQ (r.events, (std::vector<Ev> { { Ev::gestureBegin, 0 }, { Ev::gestureEnd, 0 } }));
}

TEST (ParamsStore, IndicesOutsideTheStoreAreIgnored)
{
    ParamsPlainStore f (2, 2);
    ParamsRecorder r;

    // With two parameters of each kind, 2 is the first index past the end.
    for (int bad : { -1, 2, 1000 })
    {
        // Not silent, so a registration that got through would deliver a value at once and show up
        // in r.
        f.store.addAutomatableListener (&r, bad, false);
        f.store.addNonAutomatableListener (&r, bad, false);
        f.store.setAutomatableValue (nullptr, bad, 1.0f);
        f.store.beginGesture (nullptr, bad);
        f.store.endGesture (nullptr, bad);
        f.store.setNonAutomatableValue (nullptr, bad, 1);
        f.store.removeAutomatableListener (&r, bad);
        EXPECT_EQ (f.store.getAutomatableValue (bad), 0.0f);
        EXPECT_EQ (f.store.getNonAutomatableValue (bad), juce::var (-1));
        // juce::var compares across types, so -1.0 would pass the line above; the type needs its
        // own check.
        EXPECT_TRUE (f.store.getNonAutomatableValue (bad).isInt());
    }
    EXPECT_TRUE (r.events.empty());
}

TEST (ParamsStore, ListenersMayRemoveThemselvesOrOthersDuringANotification)
{
    // remover and removed are positions in r, and expectCalled lists the positions in call order.
    struct Case
    {
        const char* what;
        int remover;
        int removed;
        std::vector<int> expectCalled;
    };
    // Only a listener that has not had its turn can miss the call: when 0 removes 2, the calls are
    // 0 and 1. When 1 removes 0, the loop must neither skip 2 nor call 1 twice.
    const Case cases[] {
        // clang-format off
        { "self, first",          0, 0, { 0, 1, 2 } },
        { "self, middle",         1, 1, { 0, 1, 2 } },
        { "a later one",          0, 2, { 0, 1 } },
        { "an earlier one",       1, 0, { 0, 1, 2 } },
        // clang-format on
    };

    for (auto& c : cases)
    {
        ParamsPlainStore f (1, 0);
        ParamsRecorder r[3];
        std::vector<int> called;

        for (int i = 0; i < 3; ++i)
        {
            // i is captured by copy because the callback runs after this loop has ended.
            r[i].onChange = [&, i] (int, float) {
                called.push_back (i);
                if (i == c.remover)
                    f.store.removeAutomatableListener (&r[c.removed], 0);
            };
            f.store.addAutomatableListener (&r[i], 0, true);
        }

        f.store.setAutomatableValue (nullptr, 0, 1.0f);
        EXPECT_EQ (called, c.expectCalled) << c.what;
    }
}

TEST (ParamsStore, ListenerAddedDuringANotificationIsCalledToo)
{
    ParamsPlainStore f (1, 0);
    ParamsRecorder first, late;
    // Added silently, so the one event that late records comes from the running notification and
    // not from the registration.
    first.onChange = [&] (int, float) { f.store.addAutomatableListener (&late, 0, true); };
    f.store.addAutomatableListener (&first, 0, true);

    f.store.setAutomatableValue (nullptr, 0, 0.5f);
    EXPECT_EQ (late.events.size(), 1u);
}

TEST (ParamsStore, RecordTimerEndsItsGestureWithNoSource)
{
    struct Exposed : juce::VtParamsManager
    {
        using VtParamsManager::getAutomatableRecord;
        using VtParamsManager::VtParamsManager;
    };
    Exposed store (nullptr);
    juce::AudioParameterFloat p (juce::ParameterID { "p", 1 }, "p", 0.0f, 1.0f, 0.0f);
    store.addAutomatableParameter (&p);
    ParamsRecorder r;
    store.addAutomatableListener (&r, 0, true);

    store.beginGesture (&r, 0);
    auto* record = store.getAutomatableRecord (0);
    // The flag is set and the callback called by hand, so the case needs no running timer.
    record->timedGesture = true;
    record->timerCallback();

    EXPECT_FALSE (record->timedGesture);
    EXPECT_EQ (store.getGestureCount (0), 0);
    // The begin is missing because r was its source. The end names no source, so r hears it
    // although it opened the gesture.
    EXPECT_EQ (r.events, (std::vector<Ev> { { Ev::gestureEnd, 0 } }));
}
