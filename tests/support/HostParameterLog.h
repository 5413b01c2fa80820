#pragma once

#include <JuceHeader.h>

// What a host hears from the parameters it listens to, in order:
// "value i", "begin i", "end i".
struct HostParameterLog : juce::AudioProcessorParameter::Listener
{
    juce::StringArray heard;

    void parameterValueChanged (int index, float) override { heard.add ("value " + juce::String (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        heard.add (juce::String (starting ? "begin " : "end ") + juce::String (index));
    }

    // The gestures heard, without the values.
    juce::String gestures() const
    {
        juce::StringArray g;
        for (auto& h : heard)
            if (! h.startsWith ("value"))
                g.add (h);
        return g.joinIntoString (", ");
    }
};
