#include "plugin/editor/MainView.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KnobImageRendering.h"
#include "plugin/editor/TypedValueText.h"
#include "plugin/shared/EmbeddedResources.h"

#include <cmath>

using namespace juce;

namespace
{
    const Colour logoColour { 0xfff5f6f7u };

    String oneDecimal (double v)   { return String ((float) v, 1); }

    struct SwitchTexts
    {
        const char* title;
        const char* caption;
        StringArray values;
        const char* unit;
        int parameter;
    };

    struct EncoderSetup
    {
        KVQq_Encoder MainView::* knob;
        const char* title;
        int parameter;
        const char* name;
    };

    const EncoderSetup encoderSetups[] {
        { &MainView::loBoostKnob, "LO BOOST", LO_BOOST, "Lo Boost" },
        { &MainView::loCutKnob, "LO CUT", LO_CUT, "Lo Cut" },
        { &MainView::hiBoostCurveKnob, "HI BOOST CURVE", HI_BOOST_CURVE, "Hi Boost Curve" },
        { &MainView::hiBoostKnob, "HI BOOST", HI_BOOST, "Hi Boost" },
        { &MainView::hiCutKnob, "HI CUT", HI_CUT, "Hi Cut" },
        { &MainView::gainKnob, "GAIN SLIDER", GAIN, "Gain" },
    };

    struct Place
    {
        Component* child;
        float x, y, w, h;
    };
}

MainView::MainView (KVQqParamsManager* m, KVQq_LAF* laf)
    : inputMeter (m, 0),
      outputMeter (m, 1),
      thdKnob (m, THD),
      makeupKnob (m, MAKEUP),
      manager (m),
      lookAndFeel (laf),
      makerLogo (EmbeddedResources::loadOutline (EmbeddedResources::Outline::logo)),
      refresh ([this] { applyLimitedEdition ((bool) manager->getNonAutomatableValue (LIMITED_EDITION)); })
{
    engageButton.setTitle ("ENGAGE");
    engageButton.setLookAndFeel (lookAndFeel);
    engageButton.setCaption ("ENGAGE");
    engageButton.attach (manager, ENGAGE);

    const SwitchTexts switches[] {
        { "LO FREQUENCY SWITCH", "Hz", { "20", "30", "60", "100" }, "Hz", LO_HZ },
        { "HI BOOST FREQUENCY SWITCH", "KHz", { "3", "4", "5", "6", "8", "10", "12", "16", "20", "28" }, "kHz", HI_BOOST_KHZ },
        { "HI CUT FREQUENCY SWITCH", "KHz", { "5", "10", "20" }, "kHz", HI_CUT_KHZ },
    };
    KVQq_Switch* switchControls[] { &loFrequencySwitch, &hiBoostFrequencySwitch, &hiCutFrequencySwitch };
    for (int i = 0; i < 3; ++i)
    {
        auto& sw = *switchControls[i];
        const auto& texts = switches[i];
        StringArray units;
        for (int j = 0; j < texts.values.size(); ++j)
            units.add (texts.unit);
        sw.setTitle (texts.title);
        sw.setLookAndFeel (lookAndFeel);
        sw.setCaption (texts.caption);
        sw.setPositionTexts (texts.values, units);
        sw.attach (manager, texts.parameter);
    }

    installTextConversions();

    for (auto& e : encoderSetups)
    {
        auto& knob = this->*(e.knob);
        knob.setTitle (e.title);
        knob.setLookAndFeel (lookAndFeel);
        knob.attach (manager, e.parameter);
        knob.setName (e.name);
    }

    thdKnob.setKnobLookAndFeel (lookAndFeel);
    makeupKnob.setKnobLookAndFeel (lookAndFeel);
    thdKnob.setName ("THD");
    makeupKnob.setName ("MAKEUP");

    filterPanel.setTitle ("DIGITAL FILTER");
    filterPanel.attachKnobs (manager);
    filterPanel.attach (manager);
    filterPanel.setHpfMidFrequency (100.0f);
    filterPanel.setName ("Filter Hz");

    makerLogo.setLogoColour (logoColour);
    titleLogo.setLogoColour (logoColour);
    limitedEditionBadge.setLogoColour (logoColour);

    for (auto* b : { (KVQq_Button*) &engageButton, (KVQq_Button*) &loFrequencySwitch,
                     (KVQq_Button*) &hiBoostFrequencySwitch, (KVQq_Button*) &hiCutFrequencySwitch })
        b->addToParent (this);
    for (auto& e : encoderSetups)
        (this->*(e.knob)).addToParent (*this, true);
    addAndMakeVisible (thdKnob);
    addAndMakeVisible (makeupKnob);
    addChildComponent (thdKnob.getValueBox());
    addChildComponent (makeupKnob.getValueBox());
    addAndMakeVisible (filterPanel);
    for (Component* c : { (Component*) &inputMeter, (Component*) &outputMeter, (Component*) &makerLogo, (Component*) &titleLogo })
        addAndMakeVisible (c);
    addChildComponent (limitedEditionBadge);

    setFocusContainerType (FocusContainerType::focusContainer);
    setTitle ("KVQ MAIN VIEW");
    setOpaque (true);
    int order = 1;
    for (Component* c : { (Component*) &filterPanel, (Component*) &engageButton, (Component*) &loBoostKnob, (Component*) &loCutKnob,
                          (Component*) &loFrequencySwitch, (Component*) &hiBoostCurveKnob, (Component*) &hiBoostKnob,
                          (Component*) &hiBoostFrequencySwitch, (Component*) &hiCutKnob, (Component*) &hiCutFrequencySwitch,
                          (Component*) &gainKnob })
        c->setExplicitFocusOrder (order++);

    for (auto id : { normalBackgroundId, limitedBackgroundId })
        if (! ImageCache::getFromHashCode (id).isValid())
            ImageCache::addImageToCache (renderBackground (id == limitedBackgroundId), id);

    manager->addNonAutomatableListener (this, LIMITED_EDITION, false);
}

MainView::~MainView()
{
    manager->removeNonAutomatableListener (this, LIMITED_EDITION);
    for (Component* c : { (Component*) &engageButton, (Component*) &loFrequencySwitch, (Component*) &hiBoostFrequencySwitch,
                          (Component*) &hiCutFrequencySwitch })
        c->setLookAndFeel (nullptr);
}

void MainView::installTextConversions()
{
    for (auto* knob : { &loBoostKnob, &loCutKnob, &hiBoostCurveKnob, &hiBoostKnob, &gainKnob })
    {
        knob->textFromValueFunction = oneDecimal;
        knob->valueFromTextFunction = [] (const String& text) { return typedValueOrNothing (text, {}); };
    }

    // HI CUT follows uneven detents: its box shows the knob's position, 0 to 10.
    hiCutKnob.textFromValueFunction = [this] (double v) { return oneDecimal (hiCutKnob.valueToProportionOfLength (v) * 10.0); };
    hiCutKnob.valueFromTextFunction = [this] (const String& text)
    {
        const auto position = typedValueOrNothing (text, {});
        if (! std::isfinite (position))
            return position;
        return hiCutKnob.proportionOfLengthToValue (jlimit (0.0, 1.0, (double) ((float) position / 10.0f)));
    };

    thdKnob.textFromValueFunction = oneDecimal;
    thdKnob.valueFromTextFunction = [] (const String& text) { return typedValueOrNothing (text, "%"); };
    makeupKnob.textFromValueFunction = oneDecimal;
    makeupKnob.valueFromTextFunction = [] (const String& text) { return typedValueOrNothing (text, "dB"); };
}

void MainView::setGestureModifiers (const int& resetMask, const int& fineMask)
{
    for (auto& e : encoderSetups)
        (this->*(e.knob)).setModifiers (resetMask, fineMask);
    filterPanel.getHpfKnob().setModifiers (resetMask, fineMask);
    filterPanel.getLpfKnob().setModifiers (resetMask, fineMask);
}

//==============================================================================
Image MainView::renderBackground (bool limitedEdition)
{
    Image image (Image::ARGB, 2 * 2664, 2 * 394, true);
    KnobImages::Grain grain (limitedEdition ? 0x2545f491u : 0x9e3779b9u);
    {
        const Image::BitmapData pixels (image, Image::BitmapData::writeOnly);
        for (int y = 0; y < image.getHeight(); ++y)
        {
            auto* line = pixels.getLinePointer (y);
            for (int x = 0; x < image.getWidth(); ++x)
            {
                auto* pixel = reinterpret_cast<PixelARGB*> (line + x * pixels.pixelStride);
                if (limitedEdition)
                {
                    const auto r = (uint8) (190 + grain.next (15));
                    const auto g = (uint8) (26 + grain.next (15));
                    const auto b = (uint8) (26 + grain.next (15));
                    pixel->setARGB (255, r, g, b);
                }
                else
                {
                    const auto level = (uint8) (26 + grain.next (10));
                    pixel->setARGB (255, level, level, level);
                }
            }
        }
    }

    Graphics g (image);
    ColourGradient sheen (Colour (0x06ffffffu), 0.0f, 0.0f, Colour (0x06ffffffu), 0.0f, (float) image.getHeight(), false);
    sheen.addColour (0.5, Colour (0x00ffffffu));
    g.setGradientFill (sheen);
    g.fillAll();
    return image;
}

void MainView::takeBackground()
{
    const auto id = limitedEditionBadge.isLimited ? limitedBackgroundId : normalBackgroundId;
    background = ImageCache::getFromHashCode (id);
    if (! background.isValid())
    {
        // The cache let it expire: an opaque view must not show stale pixels.
        background = renderBackground (limitedEditionBadge.isLimited);
        ImageCache::addImageToCache (background, id);
    }
    showUnderCurrentId (background);
}

void MainView::showUnderCurrentId (const Image& image)
{
    // juce::ImageCache keeps the first image added under an id, so id 0 holds
    // one image of its own whose pixels are replaced by the background in use.
    auto current = ImageCache::getFromHashCode (currentBackgroundId);
    if (! current.isValid() || current.getBounds() != image.getBounds())
    {
        current = Image (Image::ARGB, image.getWidth(), image.getHeight(), false);
        ImageCache::addImageToCache (current, currentBackgroundId);
    }
    if (current.getProperties()->getWithDefault ("edition", -1) == var ((int) limitedEditionBadge.isLimited))
        return;

    Graphics (current).drawImageAt (image, 0, 0);
    current.getProperties()->set ("edition", (int) limitedEditionBadge.isLimited);
}

void MainView::paint (Graphics& g)
{
    if (! background.isValid())
        takeBackground();
    if (g.getClipBounds().isEmpty())
        return;
    // Fine noise looks the same resampled cheaply, and this is most of the frame.
    Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    g.drawImageTransformed (background, AffineTransform::scale (0.5f));
}

void MainView::resized()
{
    takeBackground();

    const float a = (float) getWidth() / (float) designWidth;
    const auto scaled = [a] (float v) { return roundToInt (v * a); };

    const Place places[] {
        { &inputMeter, 10, 10, 35, 177 },
        { &engageButton, 135, 133, 20, 37.5f },
        { &loFrequencySwitch, 250, 133, 85.5f, 37.5f },
        { &hiBoostFrequencySwitch, 544, 133, 220.5f, 37.5f },
        { &hiCutFrequencySwitch, 772, 133, 63, 37.5f },
        { &thdKnob, 1016, 58, 75, 65 },
        { &makeupKnob, 1016, 128, 75, 65 },
        { &filterPanel, 1097, 10, 180, 177 },
        { &outputMeter, 1287, 10, 35, 177 },
    };
    for (auto& p : places)
        p.child->setBounds (scaled (p.x), scaled (p.y), scaled (p.w), scaled (p.h));

    const Point<float> knobPositions[] { { 85, 8.5f }, { 235, 8.5f }, { 415, 63.5f }, { 595, 8.5f }, { 745, 8.5f }, { 885, 60 } };
    const int knobSize = scaled (117);
    for (size_t i = 0; i < std::size (encoderSetups); ++i)
        (this->*(encoderSetups[i].knob)).setBounds (scaled (knobPositions[i].x), scaled (knobPositions[i].y), knobSize, knobSize);

    titleLogo.setBounds (scaled (870), scaled (20), scaled (148), scaled (46));
    limitedEditionBadge.setBounds (scaled (1003), scaled (15), scaled (95), scaled (45));
    const int logoWidth = scaled (194);
    makerLogo.setBounds (scaled (378), scaled (15), logoWidth, makerLogo.heightForWidth (logoWidth));
}

//==============================================================================
void MainView::applyLimitedEdition (bool limited)
{
    if (limited == limitedEditionBadge.isLimited)
        return;

    limitedEditionBadge.isLimited = limited;
    takeBackground();

    lookAndFeel->setLimitedEdition (limited);
    for (auto& e : encoderSetups)
        (this->*(e.knob)).repaint();
    filterPanel.setLimitedEdition (limited);

    limitedEditionBadge.setVisible (limited);
    repaint();
}

void MainView::nonAutomatableParamChanged (int index, const var& value)
{
    if (index == LIMITED_EDITION)
        refresh.applyNowOrRefreshLater ([&] { applyLimitedEdition ((bool) value); });
}

int MainView::getControlParameterIndex (const Component* c) const
{
    if (c == nullptr)
        return -1;

    // A switch's caption and position labels are its siblings, yet part of it.
    const std::pair<const KVQq_Button*, int> buttons[] {
        { &engageButton, ENGAGE }, { &loFrequencySwitch, LO_HZ }, { &hiBoostFrequencySwitch, HI_BOOST_KHZ }, { &hiCutFrequencySwitch, HI_CUT_KHZ },
    };
    for (auto& [button, index] : buttons)
        if (c == button || button->isParentOf (c) || button->ownsSibling (c))
            return index;

    const std::pair<const Component*, int> knobs[] {
        { &loBoostKnob, LO_BOOST }, { &loCutKnob, LO_CUT }, { &hiBoostCurveKnob, HI_BOOST_CURVE }, { &hiBoostKnob, HI_BOOST },
        { &hiCutKnob, HI_CUT }, { &gainKnob, GAIN }, { &thdKnob, THD }, { &makeupKnob, MAKEUP },
    };
    for (auto& [knob, index] : knobs)
        if (c == knob)
            return index;

    if (! filterPanel.isParentOf (c))
        return -1;
    return filterPanel.getControlParameterIndex (c);
}
