/*
 * Binds the handle to the frequency, boost and curve parameters, and turns wheel movement into
 * writes of the curve. The wheel works on the curve's 0 to 1 position, then converts back and
 * snaps to a legal value.
 */
#include "plugin/chart/PassiveHiBoostFilterHandle.h"

#include "plugin/chart/PassiveHibChartTextBox.h"
#include "plugin/core/KVQqParamsManager.h"

#include <cmath>

PassiveHiBoostFilterHandle::PassiveHiBoostFilterHandle (KVQqParamsManager& s, int band, juce::Colour colour,
                                                        const juce::Point<float>& a)
    : VorlundHandle (s, band, colour, a), curveRange (s.getParameterRange (HI_BOOST_CURVE))
{
    bindBand (HANDLE_XYQ_DRAG_HI_BOOST, HI_BOOST_KHZ, HI_BOOST, HI_BOOST_CURVE, { -20.0, 20.0 }, {}, 5, true,
              std::make_unique<PassiveHibChartTextBox> (s));
}

void PassiveHiBoostFilterHandle::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Some hosts deliver one wheel event twice.
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;

    const auto a = juce::jlimit (curveRange.start, curveRange.end, (double) storedValue (HI_BOOST_CURVE));
    // The axis that moved further wins, so sideways scrolling works too.
    auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        delta = -delta;
    if (delta == 0.0f || ! std::isfinite (delta))
        return;

    const auto t = juce::jlimit (0.0f, 1.0f, (float) curveRange.convertTo0to1 (a) + delta * 0.15f);
    const auto h = curveRange.convertFrom0to1 ((double) t);
    // A small movement would snap back to the old value, so it is raised to one interval: with an
    // interval of 0.1, a move of 0.02 becomes 0.1. At either end of the range, snapping holds the
    // limit.
    const auto step = juce::jmax (std::abs (h - a), curveRange.interval);
    const auto v = curveRange.snapToLegalValue (delta < 0.0f ? a - step : a + step);

    gestures.write (HI_BOOST_CURVE, (float) v);
}
