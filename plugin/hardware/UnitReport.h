#pragma once

#include <JuceHeader.h>
#include <array>
#include "plugin/core/AutomatableParamIndex.h"

/** The 64-byte payload the unit and the plug-in exchange in both directions,
    and every conversion between a unit control's raw code and the value of the
    parameter it mirrors. Nothing else knows a byte offset of the unit. */
struct UnitReport
{
    static constexpr int size = 64;
    using Bytes = std::array<juce::uint8, size>;

    enum Offset : int
    {
        markerByte = 0,    // 6 in a reply built from a report, 0 in a keep-alive
        serialByte = 1,    // bytes 1 to 4, big-endian
        replyFlagByte = 4, // 0xFF in a control reply
        firmwareByte = 9,  // high nibble whole part, low nibble tenths
        flagsByte = 11,
        meterByte = 21 // four signed big-endian pairs, tenths of a dB
    };

    enum Flag : juce::uint8
    {
        engageFlag = 0x02,
        quantizeFlag = 0x08,
        limitedEditionFlag = 0x10
    };

    static constexpr juce::uint8 replyMarker = 6;
    static constexpr int numMeters = 4;

    /** The value -> code result that means "nothing to send": a parameter with
        no unit control, or a non-finite value. */
    static constexpr int noCode = std::numeric_limits<int>::min();

    /** How a control's code maps to its value. */
    enum class Encoding
    {
        flag,
        tenths,
        position,
        hiCutDetent,
        gain
    };

    struct Control
    {
        int parameter;   // automatable index
        int byte;        // payload offset
        juce::uint8 bit; // flag controls: the bit; 0 for a whole byte
        Encoding encoding;
        int maxCode; // codes run from 0 to this
    };

    /** The ten unit controls, in the order a report is applied. */
    static const std::array<Control, 10>& getControls();

    /** The control of an automatable index, or nullptr for a digital-only one. */
    static const Control* findControl (int parameter);

    //==============================================================================
    /** The code to send for a value, clamped to the control's codes, or noCode. */
    static int valueToCode (int parameter, float value);

    /** The value of a code, the code first clamped to the control's codes;
        -1.0 for a parameter with no unit control. */
    static float codeToValue (int parameter, int code);

    /** Reads a control's code from a payload (a flag reads as its bit or 0). */
    static int readCode (const Control&, const juce::uint8* payload);

    /** Writes a code into a payload; a negative code writes nothing. A flag
        control replaces only its bit. */
    static void writeCode (const Control&, juce::uint8* payload, int code);

    /** Index of the HI CUT detent nearest to a value (the upper one on a tie). */
    static int hiCutIndex (float value);
    static float hiCutDetent (int index);

    //==============================================================================
    static juce::int64 readSerial (const juce::uint8* payload);
    static float readFirmware (const juce::uint8* payload);
    /** Firmware that receives QUANTIZE KNOBS and keep-alives. */
    static bool hasQuantizeAndKeepAlive (float firmware);
    static float readMeter (const juce::uint8* payload, int meter);

    static int quantizeToCode (bool quantized) { return quantized ? quantizeFlag : 0; }
    static bool codeToQuantize (int code) { return code != 0; }
    static int readQuantizeCode (const juce::uint8* payload) { return payload[flagsByte] & quantizeFlag; }
    static void writeQuantizeCode (juce::uint8* payload, int code);
};
