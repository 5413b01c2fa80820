/*
 * Connects the analyser's settings controls with the parameter manager in both directions. User
 * actions run through onClick and onValueChange handlers that write to the manager; parameter
 * changes arrive in nonAutomatableParamChanged and go through apply, which sets the controls
 * silently so that they do not write the same value back. Stored values are checked before use,
 * since their type and range are not guaranteed. Layout starts from a 720 by 200 design multiplied
 * by the stored scale factor, which resized reads anew and the tooltip look-and-feel shares
 * through a pointer.
 */
#include "plugin/editor/KVQ_FFT_SettingsComponent.h"
#include "library/widgets/VtTypedNumber.h"
#include "library/widgets/VtFontHeight.h"
#include "library/editor/VtScaleFactor.h"
#include "plugin/editor/TypedValueParser.h"
#include "plugin/shared/AnalyserChannel.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
// Buttons with the same nonzero id under one parent exclude each other, so another group in this
// component would need a different id.
constexpr int heightRadioGroup = 123;

// A click on a channel button flips its channel.
constexpr int afterInputClick[4] = { 3, 2, 1, 0 };
// Both tables are indexed by the stored choice, 0 to 3, and undo themselves when applied twice:
// from 1 an input click leads to 2, and the next one back to 1.
constexpr int afterOutputClick[4] = { 2, 3, 0, 1 };
}

KVQ_FFT_SettingsComponent::KVQ_FFT_SettingsComponent (KVQqParamsManager* managerToUse)
    : powerCaption ({}, {}), manager (managerToUse)
{
    addAndMakeVisible (powerButton);
    // The button has already toggled itself when onClick runs, so its state is the new one to
    // store.
    powerButton.onClick = [this] { manager->setNonAutomatableValue (this, ANALYSER_ON_OFF, powerButton.getToggleState()); };
    powerButton.setTooltip ("POWER BUTTON - opens the analyzer and chart panel.");

    powerCaption.setEditable (false);
    powerCaption.setColour (Label::textColourId, UiPalette::captionGrey());
    powerCaption.setJustificationType (Justification::centred);
    powerCaption.setText ("POWER", dontSendNotification);
    addAndMakeVisible (powerCaption);

    // A row only lives for the constructor, but its knob is a reference to a member, so the
    // handlers created from it may keep that reference.
    struct KnobRow
    {
        KVQ_FFT_RotarySlider& knob;
        int index;
        const char* caption;
        StringArray scale;
        NormalisableRange<double> range;
        float reset;
        bool valueLabel;
        bool asInt;
        const char* tooltip;
    };

    // The scale texts run from the start of the range to its end. RESOLUTION thus has one text per
    // step, and its reset value of 8 is "med".
    const KnobRow knobs[] = {
        { resolutionKnob, ANALYSER_RESOLUTION, "RESOLUTION", { "min", "low", "med", "high", "max" }, { 6.0, 10.0, 1.0 }, 8.0f, false, true, "RESOLUTION SWITCH - changes the resolution of analyzer frequencies. Higher resolution increases CPU usage but displays lower frequencies more precisely." },
        { speedKnob, ANALYSER_SPEED, "SPEED", { "slow", "fast" }, KVQqParamsManager::getNonAutomatableRange (ANALYSER_SPEED), 0.75f, true, false, "SPEED SLIDER - changes the fall speed of the analyzer in the gain domain." },
        { slopeKnob, ANALYSER_SLOPE, "SLOPE", { "-6dB", "-3dB", "0dB", "3dB", "6dB" }, KVQqParamsManager::getNonAutomatableRange (ANALYSER_SLOPE), 0.0f, true, false, "TILT SLIDER - adjusts the slope of the spectrum analyzer display around 1kHz. Higher frequencies tend to have weaker power compared to lower frequencies. This slider allows you to compensate for this difference. The parameter value is expressed in dB per octave." },
        { zoomKnob, ANALYSER_ZOOM, "ZOOM", { "120dB", "90dB", "60dB", "30dB" }, KVQqParamsManager::getNonAutomatableRange (ANALYSER_ZOOM), (float) (double) KVQqParamsManager::getNonAutomatableDefault (ANALYSER_ZOOM), true, false, "ZOOM SLIDER - adjusts the analyzer's gain range in dB." },
    };

    for (auto& row : knobs)
    {
        row.knob.setup (row.caption, row.scale, row.range, row.reset, 0.1f, row.valueLabel);
        row.knob.addToParent (*this);
        // The index and asInt are captured by value because the table is gone when the handler
        // runs. asInt stores the resolution as an integer, while the other knobs store a double.
        row.knob.onValueChange = [this, &knob = row.knob, index = row.index, asInt = row.asInt] {
            if (asInt)
                manager->setNonAutomatableValue (this, index, roundToInt (knob.getValue()));
            else
                manager->setNonAutomatableValue (this, index, knob.getValue());
        };
        row.knob.setTooltip (row.tooltip);
    }

    freezeButton.setButtonText ("Freeze");
    freezeButton.onClick = [this] { manager->setNonAutomatableValue (this, ANALYSER_FREEZE, freezeButton.getToggleState()); };
    addAndMakeVisible (freezeButton);
    freezeButton.setTooltip ("FREEZE BUTTON - when activated, it sets the fall speed to zero, so the analyzer always shows the highest gain values. In this case, changing the SPEED SLIDER has no effect.");

    inputButton.setButtonText ("Input");
    inputButton.onClick = [this] { toggleInputChannel(); };
    addAndMakeVisible (inputButton);
    inputButton.setTooltip ("INPUT BUTTON - sets the analyzer to show the input signal.");
    outputButton.setButtonText ("Output");
    outputButton.onClick = [this] { toggleOutputChannel(); };
    addAndMakeVisible (outputButton);
    outputButton.setTooltip ("OUTPUT BUTTON - sets the analyser to show the output signal.");

    static const char* const heightTooltips[] = {
        "PANEL SIZE (SMALL) BUTTON - adjusts the height of the analyzer panel to small.",
        "PANEL SIZE (MEDIUM) BUTTON - adjusts the height of the analyzer panel to medium.",
        "PANEL SIZE (LARGE) BUTTON - adjusts the height of the analyzer panel to large.",
    };

    for (int i = 0; i < 3; ++i)
    {
        auto& b = heightButtons[(size_t) i];
        // The step is captured as 1 to 3, matching what drawHeightIcon expects; the stored height
        // counts from 0.
        b.shapeFunction = [this, step = i + 1] (Image& image, const int& w, const int& h, const Colour& colour) {
            drawHeightIcon (step, image, w, h, colour);
        };
        b.onClick = [this] { selectHeight(); };
        addAndMakeVisible (b);
        b.setButtonText ("Height x" + String (i + 1));
        b.setRadioGroupId (heightRadioGroup);
        b.setTooltip (heightTooltips[i]);
    }

    const var height = manager->getNonAutomatableValue (ANALYSER_HEIGHT);
    // Only the numbers 1 and 2 select their button. Anything else, such as 1.5, 7 or a text,
    // selects the first one. The height is read here because apply has no case for it.
    const int shownHeight = (height.isInt() || height.isInt64() || height.isDouble()) && ((double) height == 1.0 || (double) height == 2.0)
                                ? (int) (double) height
                                : 0;
    for (int i = 0; i < 3; ++i)
        heightButtons[(size_t) i].setToggleState (i == shownHeight, dontSendNotification);

    setOpaque (true);
    scale = vtScaleFactor (manager->getNonAutomatableValue (SCALE_FACTOR));
    // The value texts must be in place before setSize, which calls resized and so lays out the
    // knobs and their labels.
    setupValueTexts();
    setSize ((int) (720.0f * scale), (int) (200.0f * scale));

    // Registered last, so that a parameter change finds the controls fully set up.
    for (int index : followed)
        manager->addNonAutomatableListener (this, index, false);
}

KVQ_FFT_SettingsComponent::~KVQ_FFT_SettingsComponent()
{
    // Listening ends before anything is torn down, so no parameter change reaches a half-destroyed
    // component. The tooltip window then goes in the order setTooltipsEnabled keeps.
    for (int index : followed)
        manager->removeNonAutomatableListener (this, index);
    setTooltipsEnabled (false);
}

void KVQ_FFT_SettingsComponent::setGestureModifiers (int resetModifiers, int fineModifiers)
{
    // An empty mask would match every plain press: the knobs keep Ctrl and
    // Shift until the editor has masks to hand on.
    for (auto* knob : { &resolutionKnob, &speedKnob, &slopeKnob, &zoomKnob })
    {
        if (resetModifiers != 0)
            knob->resetModifiers = resetModifiers;
        if (fineModifiers != 0)
            knob->fineModifiers = fineModifiers;
    }
}

//==============================================================================
void KVQ_FFT_SettingsComponent::setupValueTexts()
{
    // The speed is stored as a fraction and shown as a percentage: 0.75 reads "75%", and typing 75
    // gives 0.75 again. The parser works on a copy because the text passed in is const.
    speedKnob.textFromValueFunction = [] (double v) { return String (roundToInt ((float) v * 100.0f)) + "%"; };
    speedKnob.valueFromTextFunction = [] (const String& text) {
        auto typed = text;
        return parseTypedValue (typed, "%") ? typed.getDoubleValue() / 100.0 : VtTypedNumber::refused();
    };

    slopeKnob.textFromValueFunction = [] (double v) { return String ((float) v, 1) + " dB/oct."; };
    slopeKnob.valueFromTextFunction = [this] (const String& text) {
        auto typed = text;
        // A typed slope beyond the range is moved to the nearest end, while text that does not
        // parse returns the refused value instead of a number.
        return parseTypedValue (typed, "dB") ? jlimit (slopeKnob.getMinimum(), slopeKnob.getMaximum(), typed.getDoubleValue())
                                             : VtTypedNumber::refused();
    };

    // The zoom value is negative but shown without its sign: -90 reads "90.0 dB". On the way back
    // the absolute value is negated, so typing 90 or -90 gives the same result.
    zoomKnob.textFromValueFunction = [] (double v) { return String (-(float) v, 1) + " dB"; };
    zoomKnob.valueFromTextFunction = [] (const String& text) {
        auto typed = text;
        return parseTypedValue (typed, "dB") ? -std::abs (typed.getDoubleValue()) : VtTypedNumber::refused();
    };

    // setup filled these labels before the text functions existed, so they are written again. The
    // resolution knob has no value label and is left out.
    for (auto* knob : { &speedKnob, &slopeKnob, &zoomKnob })
        knob->getValueLabel().setText (knob->getTextFromValue (knob->getValue()), dontSendNotification);
}

//==============================================================================
KVQ_FFT_RotarySlider* KVQ_FFT_SettingsComponent::knobFor (int index) noexcept
{
    switch (index)
    {
        case ANALYSER_RESOLUTION: return &resolutionKnob;
        case ANALYSER_SPEED: return &speedKnob;
        case ANALYSER_SLOPE: return &slopeKnob;
        case ANALYSER_ZOOM: return &zoomKnob;
        // A null result tells apply that the parameter belongs to a button or to the tooltips.
        default: return nullptr;
    }
}

void KVQ_FFT_SettingsComponent::nonAutomatableParamChanged (int index, const var& value)
{
    // The lambda borrows index and value by reference, so it is valid only during this call. A
    // later update has to read the manager again, as applyStoredValues does.
    refresh.applyNowOrRefreshLater ([&] { apply (index, value); });
}

void KVQ_FFT_SettingsComponent::applyStoredValues()
{
    // Goes through apply, so values read in bulk get the same checks as single changes.
    for (int index : followed)
        apply (index, manager->getNonAutomatableValue (index));
}

void KVQ_FFT_SettingsComponent::apply (int index, const var& value)
{
    if (auto* knob = knobFor (index))
    {
        // A stored value from a state file may be anything: the knob takes
        // only a number, held to its range (a juce::Slider keeps NaN).
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            return;
        const double v = (double) value;
        if (! std::isfinite (v))
            return;

        // Taken silently: an echo written back later could overwrite a newer
        // value the host stored meanwhile. Only a value the knob had to hold
        // to its range or step is written back, at once.
        knob->showValue (jlimit (knob->getMinimum(), knob->getMaximum(), v));
        // showValue is silent, so the handler is called by hand. A stored resolution of 12 shows
        // as 10 and 10 is written back; a stored 8 matches and writes nothing. If the corrected
        // value comes back here it compares equal, which ends the exchange.
        if (knob->getValue() != v && knob->onValueChange != nullptr)
            knob->onValueChange();
        return;
    }

    switch (index)
    {
        // The toggle states are set without notification, as a notification would run onClick and
        // write to the manager again.
        case ANALYSER_FREEZE: freezeButton.setToggleState ((bool) value, dontSendNotification); break;
        case ANALYSER_ON_OFF: powerButton.setToggleState ((bool) value, dontSendNotification); break;
        case ANALYSER_CHANNEL: showChannel (value); break;
        case HINTS_VISIBLE: setTooltipsEnabled ((bool) value); break;
        default: break;
    }
}

void KVQ_FFT_SettingsComponent::showChannel (const var& channel)
{
    const auto c = AnalyserChannel::fromStored (channel);
    inputButton.setToggleState (c.showsInput(), dontSendNotification);
    outputButton.setToggleState (c.showsOutput(), dontSendNotification);
}

void KVQ_FFT_SettingsComponent::writeChannel (const int (&next)[4])
{
    const int c = AnalyserChannel::fromStored (manager->getNonAutomatableValue (ANALYSER_CHANNEL)).choice;
    // A negative choice has no entry in the table, so the stored value is left as it is. Otherwise
    // the choice must lie between 0 and 3.
    if (c >= 0)
        manager->setNonAutomatableValue (this, ANALYSER_CHANNEL, next[c]);

    // The click toggled the button itself; the stored channel decides what shows.
    showChannel (manager->getNonAutomatableValue (ANALYSER_CHANNEL));
}

void KVQ_FFT_SettingsComponent::toggleInputChannel() { writeChannel (afterInputClick); }
void KVQ_FFT_SettingsComponent::toggleOutputChannel() { writeChannel (afterOutputClick); }

void KVQ_FFT_SettingsComponent::selectHeight()
{
    // Looks for the button that is on instead of being told which one was clicked. A callback that
    // arrives while none is on therefore writes nothing.
    for (int i = 0; i < 3; ++i)
    {
        if (heightButtons[(size_t) i].getToggleState())
        {
            const var stored = manager->getNonAutomatableValue (ANALYSER_HEIGHT);
            // Clicking the height already stored causes no second write. A stored text "1" does
            // not count as equal and is replaced by the integer.
            if (! ((stored.isInt() || stored.isInt64() || stored.isDouble()) && (double) stored == (double) i))
                manager->setNonAutomatableValue (nullptr, ANALYSER_HEIGHT, i);
            return;
        }
    }
}

//==============================================================================
void KVQ_FFT_SettingsComponent::drawHeightIcon (int step, Image& image, const int& width, const int& height,
                                                const Colour& colour) const
{
    const float s2 = 2.0f * scale;
    // The icon is drawn at twice the button's size, so line widths and corner radii use the
    // doubled scale as well.
    const int iw = 2 * width, ih = 2 * height;
    image = (iw > 0 && ih > 0) ? Image (Image::ARGB, iw, ih, true) : Image();
    if (! image.isValid())
        return;

    const float W = (float) iw, H = (float) ih;
    Graphics g (image);
    g.setColour (colour);
    g.fillRoundedRectangle (W / 5.0f, H / 5.0f, 4.0f * W / 5.0f, H / 5.0f, 4.0f * s2);

    // The frame starts at a fifth of the height and takes 3, 4.5 or 6 sixths of the remaining 0.7
    // H. For an image 40 pixels high that is 14, 21 or 28, so the tallest frame ends at 36.
    static constexpr float sixths[] = { 3.0f, 4.5f, 6.0f };
    // The check keeps step - 1 inside the array; another step would draw only the bar.
    if (step >= 1 && step <= 3)
        g.drawRect (Rectangle<float> (W / 5.0f, H / 5.0f, 3.0f * W / 5.0f, (H - 1.5f * H / 5.0f) * sixths[step - 1] / 6.0f), s2);
}

void KVQ_FFT_SettingsComponent::renderBackground()
{
    // Opaque and rendered once per size: a paint then costs one image copy.
    const int w = getWidth(), h = getHeight();
    // The image is created without clearing, which is fine because the loops below write every
    // pixel.
    background = (w > 0 && h > 0) ? Image (Image::RGB, w, h, false) : Image();
    if (! background.isValid())
        return;

    // A vertical gradient is one colour per row (the bottom band darkens it):
    // written row by row, many times faster than the renderer's gradient fill.
    const ColourGradient gradient (Colour (0xff3b4b60), 0.0f, 0.0f, Colour (0xff223247), 0.0f, (float) h, false);
    // The darker band covers the bottom quarter: with a height of 200 it starts at row 150.
    const int bandTop = h - roundToInt ((float) h * 0.25f);
    const Image::BitmapData pixels (background, Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        // Sampling at the middle of the row keeps the position strictly between 0 and 1 and treats
        // both ends alike.
        auto colour = gradient.getColourAtPosition (((double) y + 0.5) / (double) h);
        if (y >= bandTop)
            colour = colour.overlaidWith (Colour (0x40000000));

        PixelRGB pixel;
        pixel.set (colour.getPixelARGB());
        auto* line = pixels.getLinePointer (y);
        // The distance between pixels comes from the bitmap, as a platform's image format may use
        // more bytes per pixel than PixelRGB has.
        for (int x = 0; x < w; ++x)
            *reinterpret_cast<PixelRGB*> (line + x * pixels.pixelStride) = pixel;
    }
}

void KVQ_FFT_SettingsComponent::paint (Graphics& g)
{
    // The component is declared opaque, so this image has to cover its whole area; that is why
    // resized renders it again for a new size.
    g.drawImageAt (background, 0, 0);
}

void KVQ_FFT_SettingsComponent::resized()
{
    // The member is updated along with the local copy because drawHeightIcon, run when the buttons
    // are sized below, and the tooltip look-and-feel both read it.
    const float s = scale = vtScaleFactor (manager->getNonAutomatableValue (SCALE_FACTOR));
    renderBackground();
    // Truncates to whole pixels: 75 design units at a scale of 1.5 become 112. Positions that use
    // roundToInt may differ from this by a pixel.
    const auto at = [s] (float design) { return (int) (design * s); };

    powerCaption.setFont (withLayoutHeight (UiFonts::regular(), 17.0f * s));
    powerCaption.setBounds (at (40), at (15), at (75), at (20));
    powerButton.setBounds (at (44), at (54), at (70), at (70));

    const int knobSide = at (75), knobY = at (50);
    resolutionKnob.setKnobBounds (at (180), knobY, knobSide, knobSide);
    speedKnob.setKnobBounds (at (320), knobY, knobSide, knobSide);
    slopeKnob.setKnobBounds (at (460), knobY, knobSide, knobSide);
    zoomKnob.setKnobBounds (at (600), knobY, knobSide, knobSide);

    const int rowY = (int) ((float) getHeight() - 35.0f * s), rowH = at (20);
    const int channelW = roundToInt (46.0f * s);
    // The buttons follow one another from the left: at scale 1 Input spans 31 to 77, Output 81 to
    // 127, and Freeze starts at 143. Using getRight keeps the gaps right after rounding.
    inputButton.setBounds (roundToInt (31.0f * s), rowY, channelW, rowH);
    outputButton.setBounds ((int) ((float) inputButton.getRight() + 4.0f * s), rowY, channelW, rowH);
    freezeButton.setBounds ((int) ((float) outputButton.getRight() + 16.0f * s), rowY, at (40), rowH);

    const int shift = roundToInt (412.0f * s);
    // At scale 1 the terms add up to 572, 616 and 660, leaving gaps of 4 between buttons 40 wide.
    for (int i = 0; i < 3; ++i)
        heightButtons[(size_t) i].setBounds ((int) ((120.0f + 40.0f * (float) i) * s + (float) shift + (40.0f + 4.0f * (float) i) * s),
                                             rowY, at (40), rowH);
}

//==============================================================================
void KVQ_FFT_SettingsComponent::setTooltipsEnabled (bool enabled)
{
    // Enabling twice keeps the existing window, so repeated notifications do not restart its 500
    // ms delay.
    if (enabled && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<TooltipWindow> (this, 500);
        // It receives the address of scale and not its value, so tooltips follow a later change of
        // size.
        tooltipLookAndFeel = std::make_unique<ToolTipWindow_LAF> (&scale);
        tooltipWindow->setLookAndFeel (tooltipLookAndFeel.get());
        // The tooltip is drawn with rounded corners, so the component behind must show through
        // outside them.
        tooltipWindow->setOpaque (false);
    }
    else if (! enabled)
    {
        // The window must drop the look-and-feel and be deleted before the look-and-feel is freed,
        // as it would otherwise point to a deleted object.
        if (tooltipWindow != nullptr)
            tooltipWindow->setLookAndFeel (nullptr);
        tooltipWindow.reset();
        tooltipLookAndFeel.reset();
    }
}

TextLayout KVQ_FFT_SettingsComponent::ToolTipWindow_LAF::layoutTooltipText (const String& text, Colour colour) const
{
    const float s = *scale;
    AttributedString a;
    a.setJustification (Justification::horizontallyJustified);
    a.append (text, withLayoutHeight (UiFonts::regular(), 14.0f * s), colour);

    TextLayout layout;
    // Lines wrap at no more than 400 design units and are balanced in length, so the layout may be
    // narrower. Measuring and drawing both use this method, which keeps the box and its text in
    // agreement.
    layout.createLayoutWithBalancedLineLengths (a, (float) roundToInt (400.0f * s));
    return layout;
}

Rectangle<int> KVQ_FFT_SettingsComponent::ToolTipWindow_LAF::getTooltipBounds (const String& tipText, Point<int> pos,
                                                                               Rectangle<int> parentArea)
{
    const float s = *scale;
    const auto layout = layoutTooltipText (tipText, Colours::black);
    // The 20 units added are the margins of 10 on both sides that drawTooltip takes off again.
    const int w = (int) ((float) roundToInt (20.0f * s) + layout.getWidth());
    const int h = (int) ((float) roundToInt (20.0f * s) + layout.getHeight());

    // The tip opens towards the larger side of the parent. In a parent 720 wide at scale 1, a tip
    // 300 wide starts at 600 - 12 - 300 = 288 for a pointer at 600, and at 124 for one at 100.
    const int x = pos.x > parentArea.getCentreX() ? pos.x - roundToInt (12.0f * s) - w : pos.x + roundToInt (24.0f * s);
    const int y = pos.y > parentArea.getCentreY() ? pos.y - roundToInt (6.0f * s) - h : pos.y + roundToInt (6.0f * s);
    return Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void KVQ_FFT_SettingsComponent::ToolTipWindow_LAF::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    const float s = *scale;
    const auto area = Rectangle<float> ((float) width, (float) height);
    g.setColour (Colour (0xe6ffffff));
    g.fillRoundedRectangle (area, 10.0f * s);
    g.setColour (Colour (0xff000000));
    // The outline is centred on its path, so the path moves in by half a line width and its corner
    // radius shrinks by the same amount; otherwise the outer half would be cut off at the edge.
    g.drawRoundedRectangle (area.reduced (s * 0.5f), 10.0f * s - s * 0.5f, s);
    layoutTooltipText (text, Colours::black).draw (g, area.reduced (10.0f * s));
}
