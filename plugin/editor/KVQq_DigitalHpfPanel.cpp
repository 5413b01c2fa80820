/*
 * Lays out and wires a panel with a high pass and a low pass filter, each a frequency knob above a
 * slope switch. attachKnobs() binds the knobs and attach() binds the switches, so both calls are
 * needed. The panel also listens to the two engage parameters, so that a knob shows as bypassed
 * while its filter is off. The plate behind them is drawn at twice the size into an image, which
 * paint() scales down by half.
 */
#include "plugin/editor/KVQq_DigitalHpfPanel.h"
#include "plugin/editor/EditorWarmUp.h"

#include "library/widgets/Shadows.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/shared/UiLook.h"

#include <cmath>

using namespace juce;

namespace
{
using KnobImages::roundEven;
const StringArray slopeUnits { "dB/oct", "dB/oct", "dB/oct" };
}

KVQq_DigitalHpfPanel::KVQq_DigitalHpfPanel()
{
    hpfKnob.setTitle ("HIGH PASS FILTER FREQUENCY");
    lpfKnob.setTitle ("LOW PASS FILTER FREQUENCY");

    for (auto* knob : { &hpfKnob, &lpfKnob })
    {
        knob->setLookAndFeel (&filterLookAndFeel);
        filterLookAndFeel.registerGripPhase();
    }
    for (auto* sw : { &hpfSlopeSwitch, &lpfSlopeSwitch })
    {
        sw->setLookAndFeel (&filterLookAndFeel);
        sw->setPositionTexts ({ "off", "12", "24" }, slopeUnits);
    }
    hpfSlopeSwitch.setCaption ("HPF");
    lpfSlopeSwitch.setCaption ("LPF");

    hpfKnob.addToParent (*this, true);
    lpfKnob.addToParent (*this, true);
    hpfSlopeSwitch.addToParent (this);
    lpfSlopeSwitch.addToParent (this);

    setFocusContainerType (FocusContainerType::focusContainer);
    setTitle ("DIGITAL HIGH & LOW PASS FILTER");
    hpfKnob.setExplicitFocusOrder (1);
    hpfSlopeSwitch.setExplicitFocusOrder (2);
    lpfKnob.setExplicitFocusOrder (3);
    lpfSlopeSwitch.setExplicitFocusOrder (4);
    for (auto* knob : { &hpfKnob, &lpfKnob })
    {
        knob->setWantsKeyboardFocus (true);
        knob->setFocusContainerType (FocusContainerType::focusContainer);
    }
}

KVQq_DigitalHpfPanel::~KVQq_DigitalHpfPanel()
{
    if (manager != nullptr)
    {
        manager->removeAutomatableListener (this, HPF_ENGAGE);
        manager->removeAutomatableListener (this, LPF_ENGAGE);
    }
    // JUCE expects that no component still uses a look-and-feel when it is destroyed, so the
    // controls let go of the panel's own one first.
    for (Component* c : { (Component*) &hpfKnob, (Component*) &lpfKnob, (Component*) &hpfSlopeSwitch, (Component*) &lpfSlopeSwitch })
        c->setLookAndFeel (nullptr);
}

void KVQq_DigitalHpfPanel::attachKnobs (KVQqParamsManager* store)
{
    manager = store;
    hpfKnob.attach (store, HPF_FREQUENCY);
    lpfKnob.attach (store, LPF_FREQUENCY);
}

void KVQq_DigitalHpfPanel::attach (KVQqParamsManager* store)
{
    hpfSlopeSwitch.attach (store, HPF_ENGAGE, HPF_SLOPE);
    lpfSlopeSwitch.attach (store, LPF_ENGAGE, LPF_SLOPE);
    manager = store;
    if (manager == nullptr)
        return;
    manager->addAutomatableListener (this, HPF_ENGAGE, true);
    manager->addAutomatableListener (this, LPF_ENGAGE, true);
    // Sets both knobs for the values already stored, without waiting for a first change.
    followEngage();
}

void KVQq_DigitalHpfPanel::followEngage()
{
    if (manager == nullptr)
        return;
    // Exactly 0 means off; any other engage value leaves the knob active.
    hpfKnob.setBypassed (manager->getAutomatableValue (HPF_ENGAGE) == 0.0f);
    lpfKnob.setBypassed (manager->getAutomatableValue (LPF_ENGAGE) == 0.0f);
}

void KVQq_DigitalHpfPanel::automatableParamChanged (int index, float)
{
    // The value passed in is not used, since followEngage() reads both engage parameters from the
    // store.
    if (index == HPF_ENGAGE || index == LPF_ENGAGE)
        refresh.refreshNowOrLater();
}

void KVQq_DigitalHpfPanel::setHpfMidFrequency (float mid)
{
    auto range = KVQqParamsManager::getKnobRange (HPF_FREQUENCY, false);
    const double proportion = (mid - range.start) / (range.end - range.start);
    // Only a point strictly inside the range can be the middle; for any other the knob keeps the
    // range it has.
    if (proportion > 0.0 && proportion < 1.0)
    {
        // Solves proportion ^ skew = 0.5, which puts mid at half of the knob's travel. A mid a
        // quarter of the way up the range gives log (0.5) / log (0.25) = 0.5, and 0.25 ^ 0.5 is
        // 0.5.
        range.skew = std::log (0.5) / std::log (proportion);
        range.symmetricSkew = false;
        hpfKnob.setNormalisableRange (range);
    }
}

void KVQq_DigitalHpfPanel::setLimitedEdition (bool limitedEdition)
{
    filterLookAndFeel.setLimitedEdition (limitedEdition);
    hpfKnob.repaint();
    lpfKnob.repaint();
}

int KVQq_DigitalHpfPanel::getControlParameterIndex (const Component* c) const
{
    const auto within = [c] (const DSP_SlopeSwitch& sw) {
        // A switch is hit through itself, its children, or the caption and labels it keeps in the
        // panel. A null component matches nothing and ends at -1.
        return c == &sw || sw.isParentOf (c) || sw.ownsSibling (c);
    };
    if (c == &hpfKnob)
        return HPF_FREQUENCY;
    if (within (hpfSlopeSwitch))
        return HPF_ENGAGE;
    if (c == &lpfKnob)
        return LPF_FREQUENCY;
    if (within (lpfSlopeSwitch))
        return LPF_ENGAGE;
    return -1;
}

//==============================================================================
void KVQq_DigitalHpfPanel::resized()
{
    const int width = getWidth();
    const double s = getHeight() / 177.0;

    const int k = roundEven (80.0 * s);
    // The left column is centred at width / 3.5 and the right one mirrors it: for width 350 the
    // centres are near x 100 and 250.
    const int knobX = roundEven (width / 3.5 - k / 2.0), knobY = roundEven (35.5 * s);
    const int w = roundEven (63.0 * s), h = roundEven (37.5 * s);
    const int switchX = roundEven (width / 3.5 - w / 2.0), switchY = roundEven (123.0 * s);

    hpfKnob.setBounds (knobX, knobY, k, k);
    lpfKnob.setBounds (width - k - knobX, knobY, k, k);
    hpfSlopeSwitch.setBounds (switchX, switchY, w, h);
    lpfSlopeSwitch.setBounds (width - switchX - w, switchY, w, h);

    // The picture depends on nothing but the size, so it can be shared through the cache.
    background = EditorWarmUp::cachedLayer (backgroundId, width, getHeight(), renderBackground);
}

Image KVQq_DigitalHpfPanel::renderBackground (int width, int height)
{
    auto image = KnobImages::makeImage (2 * width, 2 * height);
    if (! image.isValid())
        return image;

    // The scale comes from the panel's height, not the image's. Lengths without a factor of 2
    // therefore show at half their number: the 26-unit font appears 13 units high.
    const double s = height / 177.0;
    const float w2 = (float) image.getWidth(), h2 = (float) image.getHeight();
    Graphics g (image);

    const float c = 2.0f * (float) roundEven (10.0 * s);
    Path plate;
    plate.addRoundedRectangle (0.0f, 0.0f, w2, h2, c);
    g.setColour (Colour (0xff141414u));
    g.fillPath (plate);
    {
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plate);
        Path rim (plate);
        rim.addRectangle (-10.0f, -10.0f, w2 + 20.0f, h2 + 20.0f);
        // With the even-odd rule the plate becomes a hole in the larger rectangle. The shadow of
        // that frame falls inwards, and the clip keeps just the part on the plate, which makes an
        // inner shadow.
        rim.setUsingNonZeroWinding (false);
        drawTripletBlurShadow (g, rim, Colours::black, roundEven (12.5 * s));
    }

    const float b = (float) (1.2 * s);
    g.setColour (Colours::white.withBrightness (0.2f));
    // A stroke is centred on its outline, so insetting by half its thickness keeps it wholly
    // inside the image; the radius shrinks by the same amount to stay parallel to the plate's
    // corner.
    g.drawRoundedRectangle (b / 2.0f, b / 2.0f, w2 - b, h2 - b, c - b / 2.0f, b);

    auto font = UiFonts::bold().withHeight ((float) (26.0 * s));
    g.setColour (UiPalette::lightGrey());
    const int top = 2 * roundEven (12.5 * s), line = 2 * roundEven (13.0 * s);
    g.setFont (font);
    g.drawText ("DIGITAL", 0, top, image.getWidth(), line, Justification::centred, true);
    g.setFont (font.withHeight (font.getHeight() * 0.9f));
    g.drawText ("FILTER", 0, top + line, image.getWidth(), line, Justification::centred, true);
    return image;
}

void KVQq_DigitalHpfPanel::paint (Graphics& g)
{
    if (background.isValid())
        g.drawImageTransformed (background, AffineTransform::scale (0.5f));
}
