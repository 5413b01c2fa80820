#pragma once

#include <JuceHeader.h>

// Mouse events made by hand for components that are not on screen. The
// position is in the component's own coordinates; times are whole
// milliseconds so a test can give two events the same time stamp on purpose.
namespace SyntheticMouse
{
inline juce::ModifierKeys withButton (juce::ModifierKeys keys)
{
    return keys.withFlags (juce::ModifierKeys::leftButtonModifier);
}

inline juce::MouseEvent event (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                               juce::Point<float> downPosition, bool dragged,
                               juce::int64 timeMs = 0, int clicks = 1)
{
    const juce::Time t (timeMs);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, t, downPosition, t, clicks, dragged);
}

/** Hover, enter, exit and wheel: no button held. */
inline juce::MouseEvent at (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys = {}, juce::int64 timeMs = 0)
{
    return event (c, p, keys, p, false, timeMs);
}

/** The press and its release at the same place. */
inline juce::MouseEvent press (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys = {})
{
    return event (c, p, withButton (keys), p, false);
}

/** A drag event from the press at down to p. */
inline juce::MouseEvent dragTo (juce::Component& c, juce::Point<float> down, juce::Point<float> p, juce::ModifierKeys keys = {})
{
    return event (c, p, withButton (keys), down, true);
}

inline juce::MouseWheelDetails wheel (float dy, float dx = 0.0f, bool reversed = false)
{
    juce::MouseWheelDetails w;
    w.deltaX = dx;
    w.deltaY = dy;
    w.isReversed = reversed;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

const juce::ModifierKeys none {};
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
}
