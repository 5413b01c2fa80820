/*
 * Shows a band's parameter values as lines of text and turns typed text back into parameter
 * writes. A store change reformats the lines bound to that parameter; an edit goes the other way
 * through takeEdit, which parses the text, fits the number to the parameter, writes it and shows
 * the line again from the store. The store thus stays the one source of what is displayed. Calls
 * that arrive off the message thread are handed to offThread, whose callback rereads the scale and
 * every line.
 */
#include "plugin/chart/ChartTextBox.h"
#include "library/widgets/VtFontHeight.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/TypedValueParser.h"
#include "plugin/shared/UiLook.h"
#include "library/editor/VtScaleFactor.h"
#include "library/widgets/Shadows.h"

#include <cmath>

namespace
{
const juce::Colour lineTextColour (UiPalette::lightGrey());
const juce::Colour boxColour (0xbf242528);
const juce::Colour rimColour (0x40ffffff);
constexpr float cornerSize = 12.0f;
constexpr int boxWidth = 85;
constexpr int lineHeight = 18;

juce::String oneDecimal (double v) { return juce::String (v, 1); }

const char* unitOf (ChartTextBox::LineKind kind)
{
    using K = ChartTextBox::LineKind;
    switch (kind)
    {
        case K::filterHz:
        case K::filterKHz:
        case K::switchHz:
        case K::switchKHz: return "Hz";
        case K::curve: return "BW";
        case K::filterSlope: return "dB/oct";
        case K::knob: break;
    }
    return "";
}
} // namespace

ChartTextBox::ChartTextBox (KVQqParamsManager& s, Layout layout)
    : store (s), xParam (layout.xParam), yParam (layout.yParam), qParam (layout.qParam), lineKinds (std::move (layout.lines)), imageId (layout.imageId), gestures (&s, this)
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);

    const int n = (int) lineKinds.size();

    for (int i = 0; i < n; ++i)
    {
        auto* line = lines.add (new HandleValueTextBox());
        // The last argument makes a line discard its typed text when it loses the focus. The box
        // and its children take no clicks, so the editor has to be opened from outside.
        line->setEditable (false, true, true);
        line->setColour (juce::Label::textColourId, lineTextColour);
        line->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        // The lines meet at the box's middle.
        line->setJustificationType (i == 0       ? juce::Justification::centredBottom
                                    : i == n - 1 ? juce::Justification::centredTop
                                                 : juce::Justification::centred);
        line->onTextChange = [this, i] { takeEdit (i); };
        line->setVisible (true);
        addChildComponent (line);

        // A negative index means the line has no such parameter. The collected list also drives
        // the destructor, so the listeners removed are the ones added here.
        for (auto index : { lineKinds[(size_t) i].param, lineKinds[(size_t) i].slopeParam })
            if (index >= 0)
                listened.push_back (index);
    }

    store.addNonAutomatableListener (this, SCALE_FACTOR, false);
    for (auto index : listened)
        store.addAutomatableListener (this, index, false);
}

ChartTextBox::~ChartTextBox()
{
    store.removeNonAutomatableListener (this, SCALE_FACTOR);
    for (auto index : listened)
        store.removeAutomatableListener (this, index);
}

juce::Rectangle<int> ChartTextBox::sizeAtScale (float scale, int numLines)
{
    const auto s = juce::vtScaleFactor ((double) scale);
    // With s at 2, three lines give 170 by 108. One line still gets the height of two, 72.
    return { juce::roundToInt (s * boxWidth), juce::roundToInt (s * (float) (lineHeight * juce::jmax (2, numLines))) };
}

juce::Image ChartTextBox::renderBackground (int w, int h)
{
    // An image needs at least one pixel each way, hence the lower bound of 1.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true, juce::NativeImageType());
    juce::Graphics g (image);

    juce::Path box;
    // The radius is in image pixels: on a picture drawn at twice the size and shrunk to fit, 12
    // shows as 6.
    box.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, cornerSize);
    g.setColour (boxColour);
    g.fillPath (box);
    juce::drawInnerShadow (juce::ShadowParams (rimColour, { 0, 0 }, 5, 0), g, box);
    return image;
}

void ChartTextBox::parentHierarchyChanged()
{
    // The handle shows the box while its band is hovered.
    if (getParentComponent() != nullptr)
        setVisible (false);
}

void ChartTextBox::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void ChartTextBox::resized()
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    const auto font = juce::withLayoutHeight (UiFonts::regular(), 12.0f * scale);
    // Rounding can leave the lines slightly short of or past the bottom edge: a height of 55 over
    // three lines gives 18 each and 1 pixel spare.
    const int lineH = juce::roundToInt ((float) h / (float) lines.size());

    for (int i = 0; i < lines.size(); ++i)
    {
        lines[i]->setFont (font);
        lines[i]->setBounds (0, i * lineH, w, lineH);
    }

    // Drawn once, at the first size, and stretched for every later one.
    backgroundImage = juce::ImageCache::getFromHashCode (imageId);
    if (! backgroundImage.isValid())
    {
        // The cache is keyed by imageId alone, not by size, so boxes with the same id share one
        // picture.
        backgroundImage = renderBackground (2 * w, 2 * h);
        juce::ImageCache::addImageToCache (backgroundImage, imageId);
    }
}

void ChartTextBox::automatableParamChanged (int index, float)
{
    if (! offThread.onMessageThreadElseDefer())
        return;

    // There is no early exit, because several lines may show the same parameter. A filterSlope
    // line matches on either of its two. The value passed in is not used, as showLine reads the
    // store.
    for (size_t i = 0; i < lineKinds.size(); ++i)
        if (lineKinds[i].param == index || lineKinds[i].slopeParam == index)
            showLine ((int) i);
}

void ChartTextBox::nonAutomatableParamChanged (int index, const juce::var& value)
{
    if (! offThread.onMessageThreadElseDefer())
        return;

    if (index == SCALE_FACTOR)
        applyScale (value);
}

void ChartTextBox::applyScale (const juce::var& stored)
{
    // Set before the layout, which takes the font height from it. The layout is run by hand
    // because the bounds may not have changed.
    scale = juce::vtScaleFactor (stored);
    resized();
}

// Rereads everything, since a deferred call does not carry which parameter changed.
void ChartTextBox::refreshFromStore()
{
    applyScale (store.getNonAutomatableValue (SCALE_FACTOR));
    for (int i = 0; i < lines.size(); ++i)
        showLine (i);
}

bool ChartTextBox::isEditingValue() const
{
    for (auto* line : lines)
        if (line->isBeingEdited())
            return true;
    return false;
}

juce::String ChartTextBox::textFor (const Line& line) const
{
    const auto v = store.getAutomatableValue (line.param);
    // A frequency switch stores its position, not a frequency, so the position is rounded to an
    // index and looked up. Only the switch kinds call this.
    const auto switchValue = [&] { return KVQqParamsManager::switchIndexToValue (line.param, juce::roundToInt (v)); };

    switch (line.kind)
    {
        case LineKind::filterHz: return oneDecimal (v) + " Hz";
        case LineKind::filterKHz: return oneDecimal (v / 1000.0f) + " kHz";
        case LineKind::switchHz: return oneDecimal (switchValue()) + " Hz";
        case LineKind::switchKHz: return oneDecimal (switchValue() / 1000.0f) + " kHz";
        case LineKind::knob: return oneDecimal (v);
        case LineKind::curve: return oneDecimal (v) + " BW";
        // Two parameters make one text: param at 1 with slopeParam at 0 reads "12 dB/oct", while
        // param at 0 reads "OFF" whatever the slope is.
        case LineKind::filterSlope:
            if (v <= 0.5f)
                return "OFF";
            return store.getAutomatableValue (line.slopeParam) > 0.5f ? "24 dB/oct" : "12 dB/oct";
    }
    return {};
}

void ChartTextBox::showLine (int i)
{
    // Sent without notification, because a notified change would run takeEdit and write the text,
    // rounded to one decimal, back into the parameter.
    lines[i]->setText (textFor (lineKinds[(size_t) i]), juce::dontSendNotification);
}

// Each way out shows the line again, so refused text gives way to the stored value and accepted
// text to what the parameter really took.
void ChartTextBox::takeEdit (int i)
{
    const auto& line = lineKinds[(size_t) i];
    auto text = lines[i]->getText();

    if (line.kind == LineKind::filterSlope)
    {
        takeSlopeEdit (line, text);
        showLine (i);
        return;
    }

    if (! parseTypedValue (text, unitOf (line.kind)))
    {
        showLine (i);
        return;
    }

    const auto v = text.getDoubleValue();
    // Stops infinity and NaN here: NaN would pass the comparisons of a clamp unchanged, and
    // neither can be rounded to an integer.
    if (! std::isfinite (v))
    {
        showLine (i);
        return;
    }

    // On a switchKHz line a parsed 3.5 becomes 3500 Hz, while 30 or 3500 is taken as Hz already.
    // The clamped frequency is then rounded to whole Hz and turned into the switch index that the
    // parameter stores.
    if (line.kind == LineKind::switchHz || line.kind == LineKind::switchKHz)
    {
        // Clamped into the switch's physical range before any rounding to an index.
        const auto hz = line.kind == LineKind::switchKHz && v < 30.0 ? v * 1000.0 : v;
        const auto range = store.getPhysicalRange (line.param);
        const auto clamped = juce::jlimit (range.start, range.end, hz);
        gestures.write (line.param, (float) KVQqParamsManager::valueToSwitchIndex (line.param, (float) juce::roundToInt (clamped)));
    }
    else
    {
        // Snapping also clamps: a number beyond the range is written as the nearest end.
        gestures.write (line.param, (float) store.getParameterRange (line.param).snapToLegalValue (v));
    }

    showLine (i);
}

// "off" or 0 switches the filter off; 12 or 24 switches it on at that slope
// (the slope first, so the filter never runs at the old one); anything else
// leaves it as it is.
bool ChartTextBox::takeSlopeEdit (const Line& line, juce::String text)
{
    // Tested ahead of the parser, since the word is not a number.
    if (text.trim().equalsIgnoreCase ("off"))
    {
        gestures.write (line.param, 0.0f);
        return true;
    }

    if (! parseTypedValue (text, unitOf (line.kind)))
        return false;

    const auto v = text.getDoubleValue();

    if (v == 0.0)
    {
        gestures.write (line.param, 0.0f);
        return true;
    }

    // Comparing exactly works because 12 and 24 have exact double values. An 18 or 12.5 falls
    // through to false and writes nothing.
    if (v == 12.0 || v == 24.0)
    {
        gestures.write ({ { line.slopeParam, v == 24.0 ? 1.0f : 0.0f }, { line.param, 1.0f } });
        return true;
    }

    return false;
}
