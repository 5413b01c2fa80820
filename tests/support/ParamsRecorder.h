/*
 * Logs a parameter store's notifications as a flat list of events that a test can compare with an
 * expected sequence. ParamsRecorder appends one ParamsEvent per callback, the ParamsEvents helpers
 * build the expected ones, and equality and stream output let a test match and print them.
 * ParamsPlainStore supplies a small store to record from.
 */
#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"
#include <functional>
#include <vector>

// Records what a store tells one listener, in order.
struct ParamsEvent
{
    enum Kind
    {
        change,
        gestureBegin,
        gestureEnd,
        nonAutomatable
    };
    Kind kind;
    int index;
    float value = 0.0f;
    juce::var var {};

    // The var is left out, so two nonAutomatable events for one index are equal even when their
    // payloads differ; value must match exactly, without tolerance.
    bool operator== (const ParamsEvent& o) const
    {
        return kind == o.kind && index == o.index && value == o.value;
    }
};

inline std::ostream& operator<< (std::ostream& os, const ParamsEvent& e)
{
    // Indexed by Kind, so the order must follow the enum: change (3, 0.5f) prints as change(3,
    // 0.5).
    static const char* kinds[] { "change", "begin", "end", "na" };
    return os << kinds[e.kind] << "(" << e.index << ", " << e.value << ")";
}

// The events of one write, for comparing with what a recorder saw.
namespace ParamsEvents
{
inline ParamsEvent begin (int i) { return { ParamsEvent::gestureBegin, i }; }
inline ParamsEvent change (int i, float v) { return { ParamsEvent::change, i, v }; }
inline ParamsEvent end (int i) { return { ParamsEvent::gestureEnd, i }; }
}

struct ParamsRecorder : juce::VtParamsManager::AutomatableParamListener,
                        juce::VtParamsManager::NonAutomatableParamListener
{
    std::vector<ParamsEvent> events;
    std::function<void (int, float)> onChange; // optional extra behaviour inside a notification

    void automatableParamChanged (int index, float value) override
    {
        // Logged before onChange runs, so events triggered by a write inside the callback come
        // after the change that caused them.
        events.push_back ({ ParamsEvent::change, index, value });
        if (onChange)
            onChange (index, value);
    }

    void automatableParamGesture (int index, bool starting) override
    {
        events.push_back ({ starting ? ParamsEvent::gestureBegin : ParamsEvent::gestureEnd, index });
    }

    void nonAutomatableParamChanged (int index, const juce::var& v) override
    {
        events.push_back ({ ParamsEvent::nonAutomatable, index, 0.0f, v });
    }

    int count (ParamsEvent::Kind k) const
    {
        int n = 0;
        for (auto& e : events)
            n += e.kind == k ? 1 : 0;
        return n;
    }

    int countFor (ParamsEvent::Kind k, int index) const
    {
        int n = 0;
        for (auto& e : events)
            n += e.kind == k && e.index == index ? 1 : 0;
        return n;
    }
};

// A generic store with plain records: n automatable values (no host parameter
// of our own kind) and m non-automatable ones.
struct ParamsPlainStore
{
    juce::VtParamsManager store { nullptr };
    juce::OwnedArray<juce::AudioParameterFloat> hostParams;

    ParamsPlainStore (int automatable, int nonAutomatable)
    {
        // hostParams owns each parameter and the store is handed the same pointer; the index in
        // the ID (p0, p1 and so on) keeps the IDs distinct.
        for (int i = 0; i < automatable; ++i)
            store.addAutomatableParameter (hostParams.add (new juce::AudioParameterFloat (juce::ParameterID { "p" + juce::String (i), 1 },
                                                                                          "p", 0.0f, 1.0f, 0.0f)));
        for (int j = 0; j < nonAutomatable; ++j)
            store.addNonAutomatableParameter (j);
    }
};
