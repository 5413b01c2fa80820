#pragma once

#include <JuceHeader.h>
#include <array>
#include <functional>
#include "library/params/VtParamsManager.h"

class KVQqParamsManager;

/** Turns parameter changes into system exclusive messages: one per change of
    a unit control, HPF FREQUENCY, HPF ENGAGE or SNAPSHOT, of the connection
    state, and per start of a bulk operation (whose single values send nothing).

    Messages go to a MIDI output when one is set and to a sink when one is set;
    the product sets neither, so they are built and dropped. Runs wherever the
    store notifies. */
class MidiEventsGenerator : public juce::VtParamsManager::AutomatableParamListener,
                            public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    using Sink = std::function<void (const juce::MidiMessage&)>;

    /** Registers with the store, silently; a sink given here hears from the start. */
    explicit MidiEventsGenerator (KVQqParamsManager& store, Sink sink = {});
    ~MidiEventsGenerator() override;

    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    void setMessageSink (Sink sink) { messageSink = std::move (sink); }
    void setMidiOutput (std::unique_ptr<juce::MidiOutput> output) { midiOutput = std::move (output); }

    /** The value in five 7-bit bytes. */
    static std::array<juce::uint8, 5> packValue (float value) noexcept;

    /** The whole message, F0 ... F7, for a command code and value. */
    static juce::MidiMessage makeMessage (int code, float value);

private:
    void send (int code, float value);
    int choiceNumber (int index, float value) const;

    KVQqParamsManager& store;
    std::unique_ptr<juce::MidiOutput> midiOutput;
    Sink messageSink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEventsGenerator)
};
