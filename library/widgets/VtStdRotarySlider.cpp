/*
 * Draws a titled knob whose pointer leaves a fading wake when the value moves. Painting also
 * advances the animation: drawRotarySlider calls glideTowards, which moves displayedAngle part of
 * the way and, until it arrives, keeps a frame callback attached that repaints. Each repaint
 * therefore takes the next step, and arrival ends the callbacks.
 */
#include "library/widgets/VtStdRotarySlider.h"

#include "library/widgets/VtFontHeight.h"
#include "library/widgets/VtToolkitArt.h"

namespace juce
{

namespace
{
constexpr float glideShare = 0.1f;    // of the remaining angle per frame
constexpr float arrivedStep = 0.001f; // radians: below this the pointer stops
constexpr float fullWakeStep = 0.01f; // radians: from here the wake is fully opaque
constexpr int wakeCopies = 100;
const Colour labelTextColour (0xff98cfc9u);

}

//==============================================================================
void VtStdRotarySlider::VtStdRotarySlider_LAF::drawRotarySlider (Graphics& g, int x, int y, int w, int h, float proportion,
                                                                 float startAngle, float endAngle, Slider& slider)
{
    // h is the height of the slider area, not of the component: a slider 140 high has an area of
    // 95, so the title gets 14 of the 20 rows above it.
    const int titleHeight = roundToInt ((float) h / 7.0f);
    g.setColour (slider.findColour (Slider::textBoxTextColourId));
    g.setFont (withLayoutHeight (VtToolkitArt::regularFont(), (float) titleHeight / 1.1f));
    g.drawFittedText (slider.getName(), 0, 0, slider.getWidth(), titleHeight, Justification::centred, 1);

    // Leaves 10 pixels on each side; the floor of 0 keeps the radius from going negative in a tiny
    // slider.
    const auto side = Point<float> ((float) jmax (w - 20, 0), (float) jmax (h - 20, 0));
    const auto radius = jmin (side.x, side.y) / 2.0f;
    const Point<float> centre ((float) x + 10.0f + side.x / 2.0f, (float) y + 10.0f + side.y / 2.0f);
    const auto knob = Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);

    {
        Graphics::ScopedSaveState state (g);
        Path circle;
        circle.addEllipse (knob);
        // The outline is centred on the circle's edge, so the clip leaves its inner half: radius
        // 40 gives a line of 8, of which 4 shows.
        g.reduceClipRegion (circle);
        g.setColour (slider.findColour (Slider::rotarySliderFillColourId)
                         .withMultipliedAlpha (slider.isEnabled() ? 1.0f : 0.75f));
        g.fillEllipse (knob);
        g.setColour (slider.findColour (Slider::rotarySliderOutlineColourId));
        g.drawEllipse (knob, radius / 5.0f);
    }

    Path pointer;
    // Drawn pointing straight up, from the rim inwards; pointerAt turns it clockwise about the
    // centre.
    pointer.addRectangle (centre.x - 0.5f, centre.y - radius, 1.0f, radius / 1.2f);
    const auto pointerAt = [&] (float angle) { return AffineTransform::rotation (angle, centre.x, centre.y); };
    const auto thumb = slider.findColour (Slider::thumbColourId);
    const auto target = startAngle + proportion * (endAngle - startAngle);

    if (auto* knobSlider = dynamic_cast<VtStdRotarySlider*> (&slider))
    {
        // Read before glideTowards changes it, as the wake starts from the old angle.
        const auto from = knobSlider->displayedAngle;
        const auto step = knobSlider->glideTowards (target);

        if (step != 0.0f)
        {
            // Fades in from arrivedStep to fullWakeStep, so the wake doesn't vanish abruptly: a
            // step of 0.0055 gives 0.5.
            const auto wake = std::abs (step) > fullWakeStep ? 1.0f : (std::abs (step) - arrivedStep) / (fullWakeStep - arrivedStep);

            for (int i = 0; i < wakeCopies; ++i)
            {
                g.setColour (thumb.withMultipliedAlpha ((float) i * wake / (float) wakeCopies));
                // A step is a tenth of the remaining angle, so i / 10 steps spread the copies over
                // nearly all of it. With 1 radian left the step is 0.1 and the last copy sits at
                // 0.99, the most opaque.
                g.fillPath (pointer, pointerAt (from + (float) i * step / 10.0f));
            }
        }
    }

    g.setColour (thumb);
    // The solid pointer is on the target at once; the wake alone lags behind.
    g.fillPath (pointer, pointerAt (target));
}

Slider::SliderLayout VtStdRotarySlider::VtStdRotarySlider_LAF::getSliderLayout (Slider& slider)
{
    const int w = slider.getWidth(), h = slider.getHeight();
    const int boxWidth = roundToInt ((float) w / 1.25f), boxHeight = roundToInt ((float) h / 5.5f);

    Slider::SliderLayout layout;
    // For 100 by 140 the box is 80 by 25 at y = 108 and the slider area runs from 20 to 115. They
    // overlap by 7 rows, which the knob's margin of 10 keeps free.
    layout.textBoxBounds = { (w - boxWidth) / 2, h - roundToInt ((float) h / 20.0f) - boxHeight, boxWidth, boxHeight };

    const int top = jmin (h, roundToInt ((float) h / 7.0f));
    const int bottom = h - jmin (h - top, boxHeight);
    layout.sliderBounds = { 0, top, w, bottom - top };
    return layout;
}

Label* VtStdRotarySlider::VtStdRotarySlider_LAF::createSliderTextBox (Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    // Uses the height given to setTextBoxStyle, not the laid-out one: 30 from resized gives 15.
    const auto font = withLayoutHeight (VtToolkitArt::regularFont(), (float) slider.getTextBoxHeight() / 2.0f);

    if (label->getFont() != font)
    {
        label->setFont (font);
        label->repaint();
    }

    return label;
}

void VtStdRotarySlider::VtStdRotarySlider_LAF::drawLabel (Graphics& g, Label& label)
{
    if (! label.isBeingEdited())
    {
        const auto font = label.getFont();
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        g.setFont (font);
        g.setColour (labelTextColour);
        g.drawFittedText (label.getText(), area, label.getJustificationType(),
                          jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (Label::outlineColourId));
        g.drawRect (label.getLocalBounds());
    }
}

//==============================================================================
VtStdRotarySlider::VtStdRotarySlider (const String& name) : VtSlider (name)
{
    setSliderStyle (RotaryHorizontalVerticalDrag);
    setLookAndFeel (&lookAndFeel);
}

VtStdRotarySlider::~VtStdRotarySlider()
{
    // The look must be detached before this member is destroyed, while the base still lives.
    setLookAndFeel (nullptr);
}

void VtStdRotarySlider::resized()
{
    VtSlider::resized();
    // A changed width makes JUCE recreate the text box and call resized again; that second pass
    // sets equal values, which ends the recursion.
    setTextBoxStyle (TextBoxBelow, false, getWidth(), 30);
}

void VtStdRotarySlider::mouseDown (const MouseEvent& e)
{
    VtSlider::mouseDown (e);
    // Follows the base call, so a value that the click itself set, such as a reset, is taken over
    // without a wake.
    displayedAngle = valueAngle();
}

float VtStdRotarySlider::valueAngle()
{
    const auto params = getRotaryParameters();
    const auto proportion = (float) valueToProportionOfLength (getValue());
    return params.startAngleRadians + (params.endAngleRadians - params.startAngleRadians) * proportion;
}

float VtStdRotarySlider::glideTowards (float target)
{
    // The flag is cleared as it is read, so the jump to the current value happens once.
    if (std::exchange (angleSyncPending, false))
        displayedAngle = valueAngle();

    // The steps shrink as the gap closes: from 1 radian they are 0.1, 0.09, 0.081 and so on, until
    // about 0.01 is left and the angle jumps to the target.
    const auto step = (target - displayedAngle) * glideShare;

    if (std::abs (step) > arrivedStep)
    {
        // Attached once per glide, not once per paint.
        if (vblank == nullptr)
            vblank = VtFrameTicks::current().attach (*this, [this] { repaint(); });

        displayedAngle += step;
        return step;
    }

    displayedAngle = target;
    // Also runs when nothing moved, and leaves vblank null so that the next glide can attach
    // again.
    vblank.reset();
    return 0.0f;
}

} // namespace juce
