/*
 * Checks which MIDI messages a generator sends when values in a parameter store change. Each test
 * sets values on the store; the generator, registered with that store, turns them into 17-byte
 * SysEx frames and passes these to a sink that collects them in sent. take() decodes the collected
 * frames into (code, value) pairs and empties the list, so an expectation covers just what arrived
 * since the last call. The bulk tests also depend on a command value in the store, which silences
 * ordinary changes until it is set back to 0.
 */
#include <gtest/gtest.h>
#include <JuceHeader.h>
#include <cstring>
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/core/MidiEventsGenerator.h"

namespace
{
std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

float unpack (const juce::uint8* p)
{
    // Joins five 7-bit groups, highest first, into 32 bits: 7 + 7 + 7 + 7 + 4. The low three bits
    // of the last byte are padding and drop out. For 1.0f the bytes 00 00 10 03 78 give
    // 0x0000803F.
    const juce::uint32 s = ((juce::uint32) p[0] << 25) | ((juce::uint32) p[1] << 18) | ((juce::uint32) p[2] << 11) | ((juce::uint32) p[3] << 4) | ((juce::uint32) p[4] >> 3);
    // The top byte of s is the float's lowest byte, so 0x0000803F becomes 00 00 80 3F, which a
    // little-endian machine reads as 0x3F800000, that is 1.0f.
    const juce::uint8 le[4] { (juce::uint8) (s >> 24), (juce::uint8) (s >> 16), (juce::uint8) (s >> 8), (juce::uint8) s };
    float f;
    std::memcpy (&f, le, 4);
    return f;
}

struct MidiEventsGeneratorTest : ::testing::Test
{
    KVQqParamsManager store { nullptr };
    // Owns the host parameters handed out by the store and deletes them in TearDown.
    juce::OwnedArray<juce::AudioProcessorParameter> hostParams;
    std::unique_ptr<MidiEventsGenerator> generator;
    std::vector<juce::MidiMessage> sent;

    void SetUp() override
    {
        for (int i = 0; i < store.getNumAutomatableParameters(); ++i)
            hostParams.add (store.getHostParameter (i));

        generator = std::make_unique<MidiEventsGenerator> (store);
        generator->setMessageSink ([this] (const juce::MidiMessage& m) { sent.push_back (m); });
    }

    void TearDown() override
    {
        // The generator goes first, while the store it is registered with and the list its sink
        // writes to still exist.
        generator.reset();
        hostParams.clear();
    }

    // (code, value) of every message sent since the last call.
    std::vector<std::pair<int, float>> take()
    {
        std::vector<std::pair<int, float>> out;
        for (auto& m : sent)
        {
            EXPECT_EQ (m.getRawDataSize(), 17);
            // Byte 9 of the frame holds the code, bytes 10 to 14 the packed value.
            out.push_back ({ m.getRawData()[9], unpack (m.getRawData() + 10) });
        }
        sent.clear();
        return out;
    }
};

using Sent = std::vector<std::pair<int, float>>;
}

TEST_F (MidiEventsGeneratorTest, EncodesOneFrameWithThePackedValue)
{
    const std::vector<juce::uint8> loBoostOne { 0xF0, 0x7D, 0x7E, 0x00, 0x00, 0x07, 0x01, 0x00, 0x06,
                                                0x13, 0x00, 0x00, 0x10, 0x03, 0x78, 0x7F, 0xF7 };
    EXPECT_EQ (bytesOf (MidiEventsGenerator::makeMessage (19, 1.0f)), loBoostOne);

    using Packed = std::array<juce::uint8, 5>;
    EXPECT_EQ (MidiEventsGenerator::packValue (0.0f), (Packed { 0, 0, 0, 0, 0 }));
    // -8.0f is 0xC1000000, which read from its lowest byte up is 0x000000C1. The low four bits
    // shifted up by three give 0x08, the seven bits above them 0x0C.
    EXPECT_EQ (MidiEventsGenerator::packValue (-8.0f), (Packed { 0, 0, 0, 0x0C, 0x08 }));

    for (float v : { 1.0f, -8.0f, 7.2f, 28.0f, 1.0e-30f, -3.4e38f, 249.9f })
    {
        const auto p = MidiEventsGenerator::packValue (v);
        for (auto b : p)
            EXPECT_LT (b, 0x80) << v; // every data byte is 7-bit
        EXPECT_EQ (unpack (p.data()), v);
    }
}

TEST_F (MidiEventsGeneratorTest, EachControlChangeSendsItsCodeAndValue)
{
    store.setAutomatableValue (nullptr, LO_BOOST, 1.0f);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (bytesOf (sent[0]), bytesOf (MidiEventsGenerator::makeMessage (19, 1.0f)));
    sent.clear();

    struct Row
    {
        int index;
        float value;
        int code;
        float sentValue;
    };
    // Floats are compared exactly here, so rounded values are written as a count of tenths times
    // 0.1f; a decimal literal could differ in the last bit. 7.25 is 72.5 tenths and goes to 72,
    // 3.75 is 37.5 tenths and goes to 38. The on/off controls carry their state in the code and
    // send the value 0.
    const Row rows[] = {
        // clang-format off
        { HI_BOOST,       7.25f,   22, 72.0f * 0.1f },   // tenths, ties to even
        { GAIN,           -8.0f,   24, -8.0f },
        { LO_CUT,         3.75f,   20, 38.0f * 0.1f },
        { HI_BOOST_CURVE, 10.0f,   21, 100.0f * 0.1f },
        { HI_CUT,         0.04f,   23, 0.0f },
        { HPF_FREQUENCY,  123.46f, 13, 1235.0f * 0.1f },
        { LO_HZ,          3.0f,    16, 100.0f },          // the switch's own number
        { HI_BOOST_KHZ,   9.0f,    17, 28.0f },
        { HI_BOOST_KHZ,   3000.0f, 17, 28.0f },           // out of range: last choice
        { HI_CUT_KHZ,     -2.0f,   18, 5.0f },
        { SNAPSHOT,       4.0f,    10, 5.0f },
        { ENGAGE,         0.5f,    15, 0.0f },            // 0.5 is off
        { ENGAGE,         1.0f,    14, 0.0f },
        { HPF_ENGAGE,     1.0f,    11, 0.0f },
        { HPF_ENGAGE,     0.0f,    12, 0.0f },
        // clang-format on
    };

    for (auto& r : rows)
    {
        // The two HI_BOOST_KHZ rows both end at 28 and still send one message each, so an
        // unchanged result is not held back.
        store.setAutomatableValue (nullptr, r.index, r.value);
        EXPECT_EQ (take(), (Sent { { r.code, r.sentValue } })) << AutomatableParamNames[r.index] << " " << r.value;
    }

    // These parameters have no message of their own.
    for (int index : { HPF_SLOPE, LPF_FREQUENCY, LPF_ENGAGE, LPF_SLOPE, THD, MAKEUP })
    {
        store.setAutomatableValue (nullptr, index, 1.0f);
        EXPECT_TRUE (take().empty()) << AutomatableParamNames[index];
    }
}

TEST_F (MidiEventsGeneratorTest, BulkOperationsAnnounceTheirStartAndSilenceTheirValues)
{
    struct Row
    {
        int command;
        int code;
    };
    // A code of -1 means that the command sends nothing, yet the value changes made under it must
    // stay silent too.
    const Row rows[] = { { 1, 5 }, { 2, 6 }, { 3, -1 }, { 4, 3 }, { 5, 7 }, { 6, 8 }, { 7, -1 }, { 99, -1 } };

    for (auto& r : rows)
    {
        store.setNonAutomatableValue (nullptr, ACCESSIBILITY_COMMAND, r.command);
        store.setAutomatableValue (nullptr, LO_BOOST, 5.0f);
        store.setAutomatableValue (nullptr, SNAPSHOT, 2.0f);
        // Command 0 ends the bulk without a message, so take() finds the start message at most.
        store.setNonAutomatableValue (nullptr, ACCESSIBILITY_COMMAND, 0);

        const auto got = take();
        if (r.code < 0)
            EXPECT_TRUE (got.empty()) << r.command;
        else
            EXPECT_EQ (got, (Sent { { r.code, 0.0f } })) << r.command;
    }

    store.setAutomatableValue (nullptr, LO_BOOST, 6.0f); // after the bulk: heard again
    EXPECT_EQ (take(), (Sent { { 19, 6.0f } }));
}

TEST_F (MidiEventsGeneratorTest, ResetOfTheStoreSendsOneMessage)
{
    store.setAutomatableValue (nullptr, LO_BOOST, 4.0f);
    store.setAutomatableValue (nullptr, GAIN, 2.0f);
    take();

    store.resetToDefaults();
    // Code 3 is also what command 4 sends in the bulk test; the parameters that go back to their
    // defaults add nothing.
    EXPECT_EQ (take(), (Sent { { 3, 0.0f } }));
}

TEST_F (MidiEventsGeneratorTest, ConnectionStateIsSentWhileBulkRuns)
{
    // This command sends nothing itself and is not set back to 0, so both connection changes below
    // happen inside the bulk.
    store.setNonAutomatableValue (nullptr, ACCESSIBILITY_COMMAND, 7);
    take();
    store.setNonAutomatableValue (nullptr, IS_CONNECTED, true);
    store.setNonAutomatableValue (nullptr, IS_CONNECTED, false);
    EXPECT_EQ (take(), (Sent { { 1, 0.0f }, { 2, 0.0f } }));
}

TEST_F (MidiEventsGeneratorTest, RegistersSilentlyAndUnregistersOnDestruction)
{
    // A sink in place before registration: a registration that delivered the
    // current values would show here.
    std::vector<juce::MidiMessage> fromSecond;
    // Declared after fromSecond, so it is destroyed before the vector its sink fills, and before
    // TearDown runs.
    MidiEventsGenerator second (store, [&] (const juce::MidiMessage& m) { fromSecond.push_back (m); });
    EXPECT_TRUE (fromSecond.empty()) << fromSecond.size() << " message(s) on registration";

    // Both are registered: one change, one message from each.
    store.setAutomatableValue (nullptr, GAIN, 2.0f);
    EXPECT_EQ (take(), (Sent { { 24, 2.0f } }));
    EXPECT_EQ (fromSecond.size(), 1u);

    generator.reset();
    store.setAutomatableValue (nullptr, GAIN, 1.0f); // a gone generator is not called
    EXPECT_TRUE (take().empty());
    // The second generator has heard both changes, 2.0f and 1.0f.
    EXPECT_EQ (fromSecond.size(), 2u);
}
