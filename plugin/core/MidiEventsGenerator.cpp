/*
 * Listens to the parameter store and turns its changes into system exclusive messages. The
 * constructor registers for the automatable values, the connection flag and the running command;
 * the two listener methods choose a code and a value, and send() builds the message and passes it
 * on. While a command other than idle stands in the store, changes of automatable values send
 * nothing. The store must outlive this object, because the destructor unregisters from it.
 */
#include "plugin/core/MidiEventsGenerator.h"
#include "plugin/core/KVQqParamsManager.h"
#include <cmath>
#include <cstring>

namespace
{
const juce::uint8 header[] { 0x00, 0x00, 0x07, 0x01, 0x00, 0x06 };

// A var as an int without undefined conversions of huge or NaN doubles.
int toInt (const juce::var& v) noexcept
{
    const auto d = (double) v;
    // Written as a negation so that NaN, which fails every ordered comparison, lands here too and
    // becomes 0. A value of 5e12 ends as 1000000000, and 3.7 is cut to 3.
    if (! (d > -1.0e9))
        return d != d ? 0 : -1000000000;
    return d < 1.0e9 ? (int) d : 1000000000;
}

// Knob values travel rounded to a tenth.
float tenths (float value) noexcept
{
    // 3.14 becomes 31 and then 3.1. In the default rounding mode a tie goes to the even number, so
    // 0.25 gives 0.2.
    return (float) std::nearbyint ((double) value * 10.0) * 0.1f;
}

// These numbers go out in the message itself, so changing one changes what a receiver sees. They
// must stay below 128, as makeMessage() keeps seven bits.
enum Code
{
    connected = 1,
    disconnected = 2,
    resetPreset = 3,
    copy = 5,
    paste = 6,
    undo = 7,
    redo = 8,
    snapshot = 10,
    hpfOn = 11,
    hpfOff = 12,
    hpfFrequency = 13,
    engageOn = 14,
    engageOff = 15,
    loHz = 16,
    hiBoostKhz = 17,
    hiCutKhz = 18,
    loBoost = 19,
    loCut = 20,
    hiBoostCurve = 21,
    hiBoost = 22,
    hiCut = 23,
    gain = 24
};
}

MidiEventsGenerator::MidiEventsGenerator (KVQqParamsManager& s, Sink sink) : store (s), messageSink (std::move (sink))
{
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        store.addAutomatableListener (this, i, true);

    store.addNonAutomatableListener (this, ACCESSIBILITY_COMMAND, true);
    store.addNonAutomatableListener (this, IS_CONNECTED, true);
}

MidiEventsGenerator::~MidiEventsGenerator()
{
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        store.removeAutomatableListener (this, i);

    store.removeNonAutomatableListener (this, ACCESSIBILITY_COMMAND);
    store.removeNonAutomatableListener (this, IS_CONNECTED);
}

std::array<juce::uint8, 5> MidiEventsGenerator::packValue (float value) noexcept
{
    juce::uint8 bytes[4];
    std::memcpy (bytes, &value, 4);

    // The float's bytes in little-endian order, read as one big-endian number.
    const juce::uint32 s = ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | (juce::uint32) bytes[3];

    // Data bytes of a system exclusive message must keep their top bit clear, so the 32 bits are
    // split 7+7+7+7+4, the last four shifted up to the top of their byte. 1.0f has the bytes 00 00
    // 80 3F, read as 0x0000803F, and becomes 00 00 10 03 78.
    return { (juce::uint8) ((s >> 25) & 0x7f), (juce::uint8) ((s >> 18) & 0x7f),
             (juce::uint8) ((s >> 11) & 0x7f), (juce::uint8) ((s >> 4) & 0x7f),
             (juce::uint8) ((s & 0x0f) << 3) };
}

juce::MidiMessage MidiEventsGenerator::makeMessage (int code, float value)
{
    // Between F0 and F7: id 7D 7E, the header, the code, the value, 7F.
    juce::uint8 data[15];
    data[0] = 0x7d;
    data[1] = 0x7e;
    std::memcpy (data + 2, header, sizeof (header));
    data[8] = (juce::uint8) (code & 0x7f);

    const auto packed = packValue (value);
    std::memcpy (data + 9, packed.data(), packed.size());
    data[14] = 0x7f;

    // JUCE adds F0 and F7 around the 15 bytes, so the finished message has 17.
    return juce::MidiMessage::createSysExMessage (data, (int) sizeof (data));
}

int MidiEventsGenerator::choiceNumber (int index, float value) const
{
    const auto texts = KVQqParamsManager::getChoiceTexts (index);
    // The value is a position in the list of choices, cut to a whole number and held inside the
    // list: with four texts 1.6 gives 1, 7.0 gives 3, and a negative value or NaN gives 0.
    const int position = value > 0.0f ? (value < (float) (texts.size() - 1) ? (int) value : texts.size() - 1) : 0;
    return texts[position].getIntValue();
}

void MidiEventsGenerator::send (int code, float value)
{
    const auto message = makeMessage (code, value);

    if (midiOutput != nullptr)
        midiOutput->sendMessageNow (message);

    if (messageSink)
        messageSink (message);
}

void MidiEventsGenerator::automatableParamChanged (int index, float value)
{
    // Single values of a bulk operation stay quiet; its start was announced.
    if (toInt (store.getNonAutomatableValue (ACCESSIBILITY_COMMAND)) != accessibilityIdle)
        return;

    switch (index)
    {
        // A switch has one code for on and another for off, so the value carries nothing. Exactly
        // 0.5 counts as off.
        case ENGAGE: send (value > 0.5f ? engageOn : engageOff, 0.0f); break;
        case LO_BOOST: send (loBoost, tenths (value)); break;
        case LO_CUT: send (loCut, tenths (value)); break;
        // Sends the number written in the choice's text, not its position.
        case LO_HZ: send (loHz, (float) choiceNumber (index, value)); break;
        case HI_BOOST_CURVE: send (hiBoostCurve, tenths (value)); break;
        case HI_BOOST: send (hiBoost, tenths (value)); break;
        case HI_BOOST_KHZ: send (hiBoostKhz, (float) choiceNumber (index, value)); break;
        case HI_CUT: send (hiCut, tenths (value)); break;
        case HI_CUT_KHZ: send (hiCutKhz, (float) choiceNumber (index, value)); break;
        case GAIN: send (gain, tenths (value)); break;
        case HPF_FREQUENCY: send (hpfFrequency, tenths (value)); break;
        case HPF_ENGAGE: send (value > 0.5f ? hpfOn : hpfOff, 0.0f); break;
        // Snapshots count from 0 in the store and from 1 in the message.
        case SNAPSHOT: send (snapshot, (float) std::nearbyint ((double) value + 1.0)); break;
        default: break; // the plug-in's own filters and output stage
    }
}

void MidiEventsGenerator::nonAutomatableParamChanged (int index, const juce::var& value)
{
    if (index == IS_CONNECTED)
    {
        // The connection state is sent even while a bulk command is running.
        send ((bool) value ? connected : disconnected, 0.0f);
        return;
    }

    if (index != ACCESSIBILITY_COMMAND)
        return;

    switch (toInt (value))
    {
        case accessibilityCopy: send (copy, 0.0f); break;
        case accessibilityPaste: send (paste, 0.0f); break;
        case accessibilityResetPreset: send (resetPreset, 0.0f); break;
        case accessibilityUndo: send (undo, 0.0f); break;
        case accessibilityRedo: send (redo, 0.0f); break;
        default: break; // none, paste to all and snapshot recall announce nothing
    }
}
