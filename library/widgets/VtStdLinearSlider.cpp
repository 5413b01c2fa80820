/*
 * Draws a bar slider from cached paths. A resize computes the layout and passes its slider area to
 * rebuild, which makes the track and outline and marks the bar as stale. Painting then goes
 * through drawLinearSlider and drawLabel, which compare the owner's value or text with what they
 * last drew before making new paths.
 */
#include "library/widgets/VtStdLinearSlider.h"
#include "library/widgets/VtFontHeight.h"

#include "library/widgets/AddTextToPath.h"
#include "library/widgets/VtToolkitArt.h"

namespace juce
{

namespace
{
/** The share of a slider's length that its text box takes. */
constexpr double textBoxShare = 1.0 / 5.25;
constexpr int minTextBox = 14, textBoxGap = 4;
constexpr float barInset = 8.0f;
}

VtStdLinearSlider::VtStdLinearSlider_LAF::VtStdLinearSlider_LAF (Slider& s) : owner (s) {}

void VtStdLinearSlider::VtStdLinearSlider_LAF::rebuild (Rectangle<int> sliderArea)
{
    horizontal = owner.isHorizontal();
    area = sliderArea.toFloat();
    const auto w = area.getWidth(), h = area.getHeight();
    outerThickness = horizontal ? h : w;
    // barInset counts both sides: a thickness of 30 leaves a bar of 22 with a margin of 4 all
    // round.
    innerThickness = jmax (0.0f, outerThickness - barInset);

    track.clear();
    track.addRoundedRectangle (area, outerThickness / 2.0f);

    Path ring;
    // Inset by half the stroke width, so the stroke's outer edge meets the edge of the track
    // instead of spilling over it.
    ring.addRoundedRectangle (area.reduced (1.0f), jmax (0.0f, (outerThickness - 2.0f) / 2.0f));
    outline.clear();
    PathStrokeType (2.0f * outlineThickness).createStrokedPath (outline, ring);

    // NaN compares unequal to every number, which forces the next draw to rebuild the bar.
    lastBarValue = std::numeric_limits<double>::quiet_NaN();
    lastText.clear();
    owner.repaint();
}

void VtStdLinearSlider::VtStdLinearSlider_LAF::drawLinearSlider (Graphics& g, int, int, int, int, float, float, float,
                                                                 Slider::SliderStyle, Slider& slider)
{
    // The positions JUCE passes in are ignored; the bar comes from the value and the area stored
    // by rebuild.
    const auto value = slider.getValue();

    if (value != lastBarValue)
    {
        lastBarValue = value;
        const auto range = slider.getMaximum() - slider.getMinimum();
        const auto p = range > 0.0 ? (float) jlimit (0.0, 1.0, (value - slider.getMinimum()) / range) : 0.0f;
        const auto m = (outerThickness - innerThickness) / 2.0f;
        const auto length = horizontal ? area.getWidth() : area.getHeight();
        // The shortest bar is as long as it is thick, a full circle. With length 200, thickness 22
        // and margin 4 the travel is 170, so p = 0.25 gives 42.5 + 22 = 64.5.
        const auto run = p * jmax (0.0f, length - 2.0f * m - innerThickness) + innerThickness;

        valueBar.clear();
        // A vertical bar grows upwards from the bottom margin.
        const auto bar = horizontal ? Rectangle<float> (area.getX() + m, area.getY() + m, run, innerThickness)
                                    : Rectangle<float> (area.getX() + m, area.getBottom() - m - run, innerThickness, run);
        valueBar.addRoundedRectangle (bar, innerThickness / 2.0f);
    }

    g.setColour (trackColour);
    g.fillPath (track);
    g.setColour (outlineColour);
    g.fillPath (outline);
    g.setColour (barColour);
    g.fillPath (valueBar);
}

Slider::SliderLayout VtStdLinearSlider::VtStdLinearSlider_LAF::getSliderLayout (Slider& slider)
{
    const int w = slider.getWidth(), h = slider.getHeight();
    Slider::SliderLayout layout;

    if (slider.isHorizontal())
    {
        const int nominal = roundToInt (w * textBoxShare);
        // A box raised to the minimum stays centred on its nominal place. Width 210 gives a box of
        // 40 and a slider from 44; width 50 gives nominal 10, box 14 at x = -2, and a slider from
        // 18.
        const int box = jmax (minTextBox, nominal);
        layout.textBoxBounds = { (nominal - box) / 2, 0, box, h };
        const int start = jmin (w, box + textBoxGap);
        layout.sliderBounds = { start, 0, w - start, h };
    }
    else
    {
        const int nominal = roundToInt (h * textBoxShare);
        const int box = jmax (minTextBox, nominal);
        layout.textBoxBounds = { 0, h - nominal - (box - nominal) / 2, w, box };
        layout.sliderBounds = { 0, 0, w, jmax (0, h - box - textBoxGap) };
    }

    return layout;
}

void VtStdLinearSlider::VtStdLinearSlider_LAF::drawLabel (Graphics& g, Label& label)
{
    if (! label.isBeingEdited())
    {
        const auto text = owner.getTextFromValue (owner.getValue());
        const auto box = label.getLocalBounds();

        // The box is compared too, because the glyph layout depends on its size as well as on the
        // text.
        if (text != lastText || box != lastTextBox)
        {
            lastText = text;
            lastTextBox = box;
            const bool vertical = ! owner.isHorizontal();
            // A vertical bar's text runs upwards along it: lay it out across the turned box.
            const auto laidOut = vertical ? Rectangle<float> ((float) box.getHeight(), (float) box.getWidth()) : box.toFloat();
            const auto font = withLayoutHeight (VtToolkitArt::regularFont(), 0.95f * laidOut.getHeight());

            valueText.clear();
            addTextToPath (valueText, font, text, laidOut, Justification::centred);

            // The turn maps (x, y) to (y, -x), and the shift brings it back into the box. In a box
            // 20 wide and 60 high, the left end (0, 10) lands at (10, 60), the bottom.
            if (vertical)
                valueText.applyTransform (AffineTransform::rotation (-MathConstants<float>::halfPi)
                                              .translated (0.0f, (float) box.getHeight()));
        }

        g.setColour (textColour);
        g.fillPath (valueText);
    }
    else if (label.isEnabled())
    {
        // While editing, the label's editor shows the text, so just the frame is drawn.
        g.setColour (label.findColour (Label::outlineColourId));
        g.drawRect (label.getLocalBounds());
    }
}

Label* VtStdLinearSlider::VtStdLinearSlider_LAF::createSliderTextBox (Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    // Typing shows the same embedded face as the drawn value.
    label->setFont (VtToolkitArt::regularFont());
    return label;
}

//==============================================================================
VtStdLinearSlider::VtStdLinearSlider (const String& name, SliderStyle style)
    : VtSlider (name), lookAndFeel (*this)
{
    setSliderStyle (style);
    // The style has to be set first, as isHorizontal depends on it. The zero sizes don't matter,
    // because getSliderLayout works out the box itself.
    setTextBoxStyle (isHorizontal() ? TextBoxLeft : TextBoxBelow, false, 0, 0);
    setLookAndFeel (&lookAndFeel);
}

VtStdLinearSlider::~VtStdLinearSlider()
{
    // The look is a member and is destroyed before the Component base, which must not keep a
    // pointer to it.
    setLookAndFeel (nullptr);
}

void VtStdLinearSlider::resized()
{
    VtSlider::resized();

    // An empty slider skips the rebuild and keeps its earlier paths.
    if (getWidth() > 0 && getHeight() > 0)
        lookAndFeel.rebuild (lookAndFeel.getSliderLayout (*this).sliderBounds);
}

} // namespace juce
