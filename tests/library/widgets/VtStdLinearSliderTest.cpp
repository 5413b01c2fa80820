/*
 * Pins the geometry of a linear slider that shows its value as a bar beside or above its text box.
 * The layout is read from the look once the slider has its bounds. The bar and the text are read
 * after a paint, so those tests set range, size and value, paint into an image nobody looks at,
 * and then ask the look for the shapes. Expected sizes are worked out from the slider's long side.
 */
#include "library/widgets/VtStdLinearSlider.h"
#include "support/ImageProbe.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::Rectangle;
using juce::Slider;
using juce::VtStdLinearSlider;

namespace
{
struct LayoutCase
{
    const char* label;
    Slider::SliderStyle style;
    int w, h;
    Rectangle<int> textBox, sliderArea;
};

std::ostream& operator<< (std::ostream& os, const LayoutCase& c) { return os << c.label; }

// The image is dropped: painting is wanted for its effect on the shapes the look hands out
// afterwards.
void paint (juce::Component& c)
{
    ImageProbe::paint (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
}

// Takes the first label among the children. Throwing ends the test with a message where a null
// result would be dereferenced.
juce::Label& textBoxOf (Slider& s)
{
    for (auto* child : s.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;
    throw std::runtime_error ("slider without a text box");
}
}

TEST (VtStdLinearSlider, PlacesItsTextBoxBesideOrBelowTheBar)
{
    // 200 / 5.25 rounds to 38, and a gap of 4 puts the bar area at 42 with 158 left. For 16 wide
    // the box is 3, grown to 14; box and gap need 18, more than there is, so the area is empty and
    // sits at the right edge.
    const LayoutCase cases[] = {
        { "horizontal 200 x 20", Slider::LinearHorizontal, 200, 20, { 0, 0, 38, 20 }, { 42, 0, 158, 20 } },
        { "vertical 20 x 200", Slider::LinearVertical, 20, 200, { 0, 162, 20, 38 }, { 0, 0, 20, 158 } },
        // 50 / 5.25 rounds to 10: the box grows to 14 about the same centre.
        { "narrow horizontal 50 x 10", Slider::LinearHorizontal, 50, 10, { -2, 0, 14, 10 }, { 18, 0, 32, 10 } },
        { "short vertical 10 x 50", Slider::LinearVertical, 10, 50, { 0, 38, 10, 14 }, { 0, 0, 10, 32 } },
        { "too narrow for the bar", Slider::LinearHorizontal, 16, 10, { -5, 0, 14, 10 }, { 16, 0, 0, 10 } },
    };

    for (const auto& c : cases)
    {
        VtStdLinearSlider slider ("bar", c.style);
        slider.setBounds (0, 0, c.w, c.h);
        const auto layout = slider.getStdLookAndFeel().getSliderLayout (slider);
        EXPECT_EQ (layout.textBoxBounds, c.textBox) << c;
        EXPECT_EQ (layout.sliderBounds, c.sliderArea) << c;
        // The look only proposes a layout; this reads the child label itself to see that the
        // slider applied it.
        EXPECT_EQ (textBoxOf (slider).getBounds(), c.textBox) << c << ": the slider places its box where the look says";
    }
}

TEST (VtStdLinearSlider, ValueBarRunsFromFourInsideTheStartToFourInsideTheEnd)
{
    struct BarCase
    {
        Slider::SliderStyle style;
        int w, h;
        double value;
        Rectangle<float> bar;
    };

    // Horizontal: area (42, 0, 158, 20), bar 12 thick, 4 inside, free length 158 - 8 - 12 = 138.
    // Vertical: area (0, 0, 20, 158), growing up from 4 above the bottom.
    const BarCase cases[] = {
        { Slider::LinearHorizontal, 200, 20, 0.0, { 46, 4, 12, 12 } },
        { Slider::LinearHorizontal, 200, 20, 0.5, { 46, 4, 81, 12 } },
        { Slider::LinearHorizontal, 200, 20, 1.0, { 46, 4, 150, 12 } },
        { Slider::LinearVertical, 20, 200, 0.0, { 4, 142, 12, 12 } },
        { Slider::LinearVertical, 20, 200, 1.0, { 4, 4, 12, 150 } },
    };

    for (const auto& c : cases)
    {
        VtStdLinearSlider slider;
        slider.setSliderStyle (c.style);
        slider.setRange (0.0, 1.0);
        slider.setBounds (0, 0, c.w, c.h);
        // The range has to be set first, since a slider limits a new value to its current range.
        slider.setValue (c.value, juce::dontSendNotification);
        paint (slider);
        EXPECT_EQ (slider.getStdLookAndFeel().getValueBar().getBounds(), c.bar)
            << (c.style == Slider::LinearVertical ? "vertical" : "horizontal") << " at " << c.value;
    }
}

TEST (VtStdLinearSlider, BarAndTextFollowValueAndSize)
{
    VtStdLinearSlider slider;
    slider.setRange (0.0, 10.0, 0.1);
    slider.setBounds (0, 0, 200, 20);
    slider.setValue (2.0, juce::dontSendNotification);
    paint (slider);

    auto& look = slider.getStdLookAndFeel();
    const auto text = look.getValueText().getBounds();
    // The text's bounds are relative to the box, so they are compared with its local bounds and
    // not with its place in the slider.
    const auto box = textBoxOf (slider).getLocalBounds().toFloat();
    EXPECT_FALSE (text.isEmpty());
    EXPECT_TRUE (box.contains (text)) << text.toString() << " in " << box.toString();
    EXPECT_NEAR (text.getCentreX(), box.getCentreX(), 1.0f);

    slider.setValue (8.0, juce::dontSendNotification);
    paint (slider);
    EXPECT_FLOAT_EQ (look.getValueBar().getBounds().getWidth(), 12 + 0.8f * 138);

    // A new size rebuilds the bar although the value stayed.
    slider.setBounds (0, 0, 400, 20); // area (80, 0, 320, 20)
    // 400 / 5.25 rounds to 76, plus the gap of 4 gives 80. The bar starts 4 further in and is 12 +
    // 0.8 * 300 = 252 long.
    paint (slider);
    EXPECT_FLOAT_EQ (look.getValueBar().getBounds().getX(), 84.0f);
    EXPECT_FLOAT_EQ (look.getValueBar().getBounds().getWidth(), 12 + 0.8f * (320 - 20));
}

TEST (VtStdLinearSlider, VerticalTextRunsUpwardsInsideItsBox)
{
    VtStdLinearSlider slider ("bar", Slider::LinearVertical);
    slider.setRange (0.0, 1000.0, 1.0);
    slider.setBounds (0, 0, 40, 400);
    slider.setValue (888.0, juce::dontSendNotification);
    paint (slider);

    const auto text = slider.getStdLookAndFeel().getValueText().getBounds();
    const auto box = textBoxOf (slider).getLocalBounds().toFloat();
    // Three digits written level would be wider than tall, so a taller outline shows that the text
    // is turned. The half pixel allowed below covers outlines that just touch the box's edge.
    EXPECT_GT (text.getHeight(), text.getWidth()) << text.toString();
    EXPECT_TRUE (box.expanded (0.5f).contains (text)) << text.toString() << " in " << box.toString();
}
