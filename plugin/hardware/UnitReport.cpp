#include "plugin/hardware/UnitReport.h"

using namespace juce;

namespace
{
using E = UnitReport::Encoding;

// Byte order here is the order a report is applied in.
const std::array<UnitReport::Control, 10> controls { {
    // clang-format off
    { ENGAGE,         UnitReport::flagsByte, UnitReport::engageFlag, E::flag,        UnitReport::engageFlag },
    { LO_BOOST,       12, 0, E::tenths,      100 },
    { LO_CUT,         13, 0, E::tenths,      100 },
    { HI_BOOST,       14, 0, E::tenths,      100 },
    { HI_CUT,         15, 0, E::hiCutDetent, 33 },
    { HI_BOOST_CURVE, 16, 0, E::tenths,      100 },
    { GAIN,           17, 0, E::gain,        160 },
    { LO_HZ,          18, 0, E::position,    3 },
    { HI_BOOST_KHZ,   19, 0, E::position,    9 },
    { HI_CUT_KHZ,     20, 0, E::position,    2 },
    // clang-format on
} };

// The HI CUT knob's detents in tenths; the code is the index.
constexpr int hiCutTenths[] { 0, 3, 7, 11, 14, 18, 22, 25, 29, 33, 37, 40, 44, 48, 51, 55, 59,
                              62, 66, 70, 74, 77, 79, 81, 83, 85, 87, 88, 90, 92, 94, 96, 98, 100 };
constexpr int numHiCutDetents = (int) std::size (hiCutTenths);

// Clamped in floating point first, so no out-of-range value reaches an integer conversion.
int truncatedCode (float scaled, int maxCode)
{
    return (int) jlimit (0.0f, (float) maxCode, scaled);
}
}

const std::array<UnitReport::Control, 10>& UnitReport::getControls()
{
    return controls;
}

const UnitReport::Control* UnitReport::findControl (int parameter)
{
    for (auto& c : controls)
        if (c.parameter == parameter)
            return &c;

    return nullptr;
}

//==============================================================================
int UnitReport::hiCutIndex (float value)
{
    // Dividing by the single-precision tenth (not multiplying by 10) keeps every
    // detent value on its own index: 2.35 lands just below the 2.2/2.5 midpoint.
    const float scaled = value / 0.1f;

    if (std::isnan (scaled) || scaled >= (float) hiCutTenths[numHiCutDetents - 1])
        return numHiCutDetents - 1;

    if (scaled <= (float) hiCutTenths[0])
        return 0;

    int upper = 1;
    while ((float) hiCutTenths[upper] < scaled)
        ++upper;

    const float above = (float) hiCutTenths[upper] - scaled;
    const float below = scaled - (float) hiCutTenths[upper - 1];
    return above <= below ? upper : upper - 1;
}

float UnitReport::hiCutDetent (int index)
{
    return (float) hiCutTenths[jlimit (0, numHiCutDetents - 1, index)] / 10.0f;
}

int UnitReport::valueToCode (int parameter, float value)
{
    const auto* c = findControl (parameter);

    // Nothing to send: no control on the unit, or no value to give it.
    if (c == nullptr || ! std::isfinite (value))
        return noCode;

    switch (c->encoding)
    {
        case E::flag: return value > 0.5f ? c->bit : 0;
        case E::tenths: return truncatedCode (value * 10.0f, c->maxCode);
        case E::position: return truncatedCode (value, c->maxCode);
        case E::hiCutDetent: return hiCutIndex (value);
        case E::gain: return (int) jlimit (0.0f, (float) c->maxCode, std::floor ((value + 8.0f) * 10.0f + 0.5f));
    }

    return noCode;
}

float UnitReport::codeToValue (int parameter, int code)
{
    const auto* c = findControl (parameter);

    if (c == nullptr)
        return -1.0f;

    // A unit that reports a code beyond its control's travel still gives a value
    // inside the parameter's range.
    code = jlimit (0, c->maxCode, code);

    switch (c->encoding)
    {
        case E::flag: return code != 0 ? 1.0f : 0.0f;
        case E::tenths: return (float) code * 0.1f;
        case E::position: return (float) code;
        case E::hiCutDetent: return hiCutDetent (code);
        case E::gain: return (float) ((code - 80) * 0.1);
    }

    return -1.0f;
}

int UnitReport::readCode (const Control& c, const uint8* payload)
{
    return c.bit != 0 ? (payload[c.byte] & c.bit) : payload[c.byte];
}

void UnitReport::writeCode (const Control& c, uint8* payload, int code)
{
    if (code < 0)
        return;

    if (c.bit != 0)
        payload[c.byte] = (uint8) ((payload[c.byte] & ~c.bit) | (code != 0 ? c.bit : 0));
    else
        payload[c.byte] = (uint8) (code & 0xff);
}

void UnitReport::writeQuantizeCode (uint8* payload, int code)
{
    if (code >= 0)
        payload[flagsByte] = (uint8) ((payload[flagsByte] & ~quantizeFlag) | (code != 0 ? quantizeFlag : 0));
}

//==============================================================================
int64 UnitReport::readSerial (const uint8* payload)
{
    return ((int64) payload[serialByte] << 24) | ((int64) payload[serialByte + 1] << 16) | ((int64) payload[serialByte + 2] << 8) | (int64) payload[serialByte + 3];
}

float UnitReport::readFirmware (const uint8* payload)
{
    const auto b = payload[firmwareByte];
    return (float) (b & 0x0f) * 0.1f + (float) (b >> 4);
}

bool UnitReport::hasQuantizeAndKeepAlive (float firmware)
{
    return (double) firmware > 1.15;
}

float UnitReport::readMeter (const uint8* payload, int meter)
{
    const int offset = meterByte + 2 * jlimit (0, numMeters - 1, meter);
    const auto raw = (int16) (uint16) ((payload[offset] << 8) | payload[offset + 1]);
    return (float) raw * 0.1f;
}
