/*
 * Keeps a chart handle in step with the stored parameters and turns mouse movement into new values
 * for them. Stored values come in through the setters; a drag maps pixels to a frequency and a
 * level, and the level to a knob value. Press, drag and release all work on xValue and yValue and
 * pass them on with writeDragValue. The limits and parameter indices they use come from the
 * binding made in bindBand.
 */
#include "plugin/chart/VorlundHandle.h"

#include "plugin/core/KVQqParamsManager.h"

#include <cmath>

namespace
{
// Powers by repeated single-precision products, the weighted sum in double:
// the fitted curves were evaluated that way.
double polynomial (float x, const double (&c)[6]) noexcept
{
    const float x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x;
    return c[0] * x5 + c[1] * x4 + c[2] * x3 + c[3] * x2 + c[4] * x + c[5];
}

// Coefficients from x^5 down to the constant.
constexpr double loBoostLow[6] { 0.000270344, -0.00231583, 0.018768, 0.197506, 2.77105, -0.0659709 };
constexpr double loBoostHigh[6] { 0.0174244, -1.08019, 26.7611, -330.733, 2041.49, -4967.06 };
constexpr double loCutLow[6] { -5.22798e-5, 0.00198664, -0.00760372, 0.276758, 3.39323, 0.153589 };
constexpr double loCutHigh[6] { -0.00192271, 0.138451, -3.94324, 55.5949, -385.29, 1121.87 };
} // namespace

VorlundHandle::VorlundHandle (KVQqParamsManager& s, int band, juce::Colour colour, const juce::Point<float>& a)
    : ChartHandle (s, band, colour, a, markerSize, imageIdForBand (band))
{
}

int VorlundHandle::imageIdForBand (int band) noexcept
{
    switch (band)
    {
        case 4: return 28;
        case 8: return 29;
        case 16: return 30;
        case 32: return 31;
        default: return -1;
    }
}

void VorlundHandle::bindBand (int dragValue, int x, int y, int q, juce::Range<double> dbLimits,
                              juce::Point<float> pickOffset, int auditionBand, bool boxAbove,
                              std::unique_ptr<ChartTextBox> box)
{
    const auto range = store.getPhysicalRange (x);
    bind ({ dragValue, x, y, q, -1, { range.start, range.end }, dbLimits, pickOffset, auditionBand, boxAbove }, std::move (box));
}

float VorlundHandle::loBoostKnob (float d) noexcept
{
    // Two fits cover the range, and both give ten times the knob value: at 10 dB the low one sums
    // to about 70.04, so the knob is about 7.0.
    const auto sum = d <= 10.495f ? polynomial (d, loBoostLow) : polynomial (d, loBoostHigh);
    return (float) ((double) 0.1f * sum);
}

float VorlundHandle::loCutKnob (float d) noexcept
{
    // Cut levels are negative and the fits expect the depth as a positive number: -10 dB gives x =
    // 10 and a knob of about 6.9.
    const auto x = -d;
    return x <= 10.822f ? (float) (0.1 * polynomial (x, loCutLow))
                        : (float) ((double) 0.1f * polynomial (x, loCutHigh));
}

float VorlundHandle::hiCutKnob (float d) noexcept
{
    const auto x = -d;
    // The logarithm would give about 0.41 at 0 dB, so a straight line through zero takes over near
    // it. It also catches levels above 0 dB, which would push the logarithm's argument towards
    // zero and below.
    if (x < 0.1f)
        return 6.38f * x;
    return 10.7845f * std::log10 ((float) (((double) x + 2.24253) * 0.48628100752830505));
}

float VorlundHandle::hiBoostKnob (float g, float u) noexcept
{
    // The boost resistance (78 ohm steps, 0..255) that gives the level, solved
    // from the network's HI BOOST arm at the curve setting u.
    const auto a = (float) (175.0 / (double) std::pow (10.0f, (g - 41.958f) / 20.0f) - 1925.0 - 20002.0);
    const auto b = (float) ((double) (u * 167.0f / 10.0f * 78.0f + 1.0f) + 100.0);
    const auto d = (a - 4.0f * b) * a;
    // Written as a negation so that a NaN also ends here, not only a level without a real
    // solution.
    if (! (d >= 0.0f))
        return 0.0f;
    // The larger root of R * R + a * R + a * b = 0. Subtracting 1 and dividing by 78 undoes R = 78
    // n + 1, and the last line scales n = 255 to knob 10.
    const auto r = ((a - std::sqrt (d)) * -0.5f - 1.0f) / 78.0f;
    return juce::jlimit (0.0f, 255.0f, r) * 10.0f / 255.0f;
}

void VorlundHandle::setX (const float& x)
{
    // Compared with the last stored value and not with xValue, which follows the mouse during a
    // drag.
    if (x == lastStoreX)
        return;
    lastStoreX = x;
    if (isDragging())
        return; // the dragged frequency stays until the release
    xValue = x;
    reposition();
}

void VorlundHandle::setY (const float& y)
{
    if (y == yValue || isDragging())
        return;
    yValue = y;
    reposition();
}

void VorlundHandle::setQ (const float& q)
{
    if (binding.qParam < 0 || q == qValue)
        return;
    qValue = q;
    reposition();
}

void VorlundHandle::setValues (float x, float y, float q)
{
    xValue = x;
    // Keeps setX from treating a repeat of this value as new.
    lastStoreX = x;
    yValue = y;
    if (binding.qParam >= 0)
        qValue = q;
    reposition();
}

void VorlundHandle::dragTo (juce::Point<float> target)
{
    if (chartWidth <= 0 || chartHeight <= 0)
        return; // nothing to map against: the values stay as they are
    const auto& limits = binding.xLimits;
    xValue = juce::jlimit ((float) limits.getStart(), (float) limits.getEnd(), xToFrequency (target.x));
    yValue = knobForLevel (yToDecibels (target.y));
    writeDragValue();
    reposition();
}

void VorlundHandle::mouseDown (const juce::MouseEvent&)
{
    beginGestures();
    // The press starts from the stored values, so a click without movement writes back what was
    // already there.
    xValue = storedFrequency();
    yValue = storedValue (binding.yParam);
    if (binding.qParam >= 0)
        qValue = storedValue (binding.qParam);
    writeDragValue();
    reposition();
    startAuditionHold();
}

void VorlundHandle::mouseUp (const juce::MouseEvent&)
{
    const auto x = binding.xParam;
    // Except for HI BOOST KHz, the frequency is rounded to a whole number before the lookup, so
    // 44.6 is matched as 45.
    const auto f = x == HI_BOOST_KHZ ? xValue : (float) juce::roundToInt (xValue);
    // Going to a switch index and back leaves exactly a switch position.
    xValue = KVQqParamsManager::switchIndexToValue (x, KVQqParamsManager::valueToSwitchIndex (x, f));
    yValue = (float) store.getParameterRange (binding.yParam).snapToLegalValue ((double) yValue);
    if (binding.qParam >= 0)
        qValue = (float) store.getParameterRange (binding.qParam).snapToLegalValue ((double) qValue);
    writeDragValue();
    endGestures();
    // The values may have snapped away from the mouse, so the marker has to move to them.
    reposition();
    stopTimer();
    stopAudition();
}

void VorlundHandle::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto line = lineAt (e.getPosition());
    // A negative line means the click hit none, and no editor opens.
    if (line >= 0)
        textBox->getLine (line)->showEditor();
}
