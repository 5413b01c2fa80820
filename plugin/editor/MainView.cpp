#include "plugin/editor/MainView.h"
#include "plugin/editor/EditorWarmUp.h"

#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/KnobImageRendering.h"
#include "plugin/editor/TypedValueText.h"
#include "plugin/shared/EmbeddedResources.h"
#include "plugin/shared/UiLook.h"

#include <array>
#include <cmath>
#include <vector>

using namespace juce;

namespace
{
const Colour logoColour { 0xfff5f6f7u };

String oneDecimal (double v) { return String ((float) v, 1); }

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
    KVQq_Encoder MainView::*knob;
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

/** The noise texture is a sequence drawn over a grid of twice the view's
    size in each direction; the view keeps every other pixel of every other
    row, which is all that its largest scale (one view unit per pixel at GUI
    scale 2) shows, and a quarter of the memory. */
constexpr int textureWidth = 2 * 2664, textureHeight = 2 * 394;
constexpr int backgroundWidth = textureWidth / 2, backgroundHeight = textureHeight / 2;

// The view is always laid out at twice the design size; the filter panel's
// place in design units is shared by the layout and the static layers.
constexpr float laidOutScale = 2.0f;
constexpr float filterPanelPlace[] { 1097, 10, 180, 177 };
constexpr float meterWidth = 35, meterHeight = 177;

/** What the sheen makes of each grey level (0..255) in each row of the
    texture. The sheen is a vertical gradient and JUCE blends each colour
    channel on its own, so a pixel's result depends only on its row and its
    level: JUCE blends the sheen once over a strip of every level, and the
    noise picks from it, the same bytes as blending over the whole image. */
std::vector<uint8> sheenOverLevels()
{
    Image strip (Image::ARGB, 256, textureHeight, false);
    {
        const Image::BitmapData pixels (strip, Image::BitmapData::writeOnly);
        for (int y = 0; y < textureHeight; ++y)
            for (int v = 0; v < 256; ++v)
                reinterpret_cast<PixelARGB*> (pixels.getPixelPointer (v, y))->setARGB (255, (uint8) v, (uint8) v, (uint8) v);
    }
    {
        Graphics g (strip);
        ColourGradient sheen (Colour (0x06ffffffu), 0.0f, 0.0f, Colour (0x06ffffffu), 0.0f, (float) textureHeight, false);
        sheen.addColour (0.5, Colour (0x00ffffffu));
        g.setGradientFill (sheen);
        g.fillAll();
    }

    std::vector<uint8> levels ((size_t) textureHeight * 256);
    const Image::BitmapData pixels (strip, Image::BitmapData::readOnly);
    for (int y = 0; y < textureHeight; ++y)
        for (int v = 0; v < 256; ++v)
            levels[(size_t) y * 256 + (size_t) v] = reinterpret_cast<const PixelARGB*> (pixels.getPixelPointer (v, y))->getRed();
    return levels;
}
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
    hiCutKnob.valueFromTextFunction = [this] (const String& text) {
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
    const auto sheen = sheenOverLevels();

    // Opaque, so three bytes a pixel draw exactly as four would.
    Image image (Image::RGB, backgroundWidth, backgroundHeight, false);
    const Image::BitmapData pixels (image, Image::BitmapData::writeOnly);

    // One noise sequence, row by row over the texture, kept at even rows and
    // columns. The rows are drawn as four blocks side by side: each block's
    // generator starts at its place in the sequence, and the four independent
    // generators keep the processor busy where one would wait.
    constexpr int blocks = 4, blockRows = (backgroundHeight + blocks - 1) / blocks;
    const int draws = limitedEdition ? 3 : 1;
    const auto textureRow = (uint64_t) textureWidth * (uint64_t) draws;
    const KnobImages::Grain::Leap oddRow (textureRow);
    std::array<KnobImages::Grain, blocks> grains;
    for (int b = 0; b < blocks; ++b)
    {
        grains[(size_t) b] = KnobImages::Grain (limitedEdition ? 0x2545f491u : 0x9e3779b9u);
        grains[(size_t) b].skip ((uint64_t) (2 * b * blockRows) * textureRow);
    }

    // The last block is two rows short: past its end it draws into a spare
    // line that nobody keeps, so every block runs the same loop.
    std::vector<uint8> spareLine ((size_t) (backgroundWidth * pixels.pixelStride));
    for (int row = 0; row < blockRows; ++row)
    {
        std::array<uint8*, blocks> lines;
        std::array<const uint8*, blocks> levels;
        for (int b = 0; b < blocks; ++b)
        {
            const int y = b * blockRows + row;
            lines[(size_t) b] = y < backgroundHeight ? pixels.getLinePointer (y) : spareLine.data();
            levels[(size_t) b] = sheen.data() + (size_t) (2 * jmin (y, backgroundHeight - 1)) * 256;
        }

        for (int x = 0; x < backgroundWidth; ++x)
            for (size_t b = 0; b < blocks; ++b)
            {
                auto* pixel = reinterpret_cast<PixelRGB*> (lines[b] + x * pixels.pixelStride);
                const uint8* level = levels[b];
                auto& grain = grains[b];
                if (limitedEdition)
                {
                    const auto r = level[190 + grain.next (15)];
                    const auto g = level[26 + grain.next (15)];
                    const auto bl = level[26 + grain.next (15)];
                    pixel->setARGB (255, r, g, bl);
                    grain.next (1), grain.next (1), grain.next (1); // the odd column
                }
                else
                {
                    const auto grey = level[26 + grain.next (10)];
                    pixel->setARGB (255, grey, grey, grey);
                    grain.next (1); // the odd column
                }
            }

        for (auto& grain : grains)
            grain.skip (oddRow);
    }
    return image;
}

Image MainView::normalBackground()
{
    return EditorWarmUp::layer (normalBackgroundId, backgroundWidth, backgroundHeight,
                                [] (int, int) { return renderBackground (false); });
}

void MainView::renderStaticLayers (const std::function<bool()>& stop)
{
    {
        const UiFonts::ExclusiveUse fonts;
        if (fonts.fontsUnshared() && ! stop())
            EditorWarmUp::layer (KVQq_DigitalHpfPanel::backgroundId, roundToInt (filterPanelPlace[2] * laidOutScale),
                                 roundToInt (filterPanelPlace[3] * laidOutScale), KVQq_DigitalHpfPanel::renderBackground);
    }
    if (! stop())
        normalBackground();
    if (! stop())
        KVQ_LevelMeter::renderStaticLayers (roundToInt (meterWidth * laidOutScale), roundToInt (meterHeight * laidOutScale));
}

void MainView::takeBackground()
{
    const auto id = limitedEditionBadge.isLimited ? limitedBackgroundId : normalBackgroundId;
    background = ImageCache::getFromHashCode (id);
    if (! background.isValid())
    {
        // First shown here, or the cache let it expire: an opaque view must
        // not show stale pixels.
        background = limitedEditionBadge.isLimited ? renderBackground (true) : normalBackground();
        ImageCache::addImageToCache (background, id);
    }
}

void MainView::paint (Graphics& g)
{
    if (! background.isValid())
        takeBackground();
    if (g.getClipBounds().isEmpty())
        return;
    // Fine noise looks the same resampled cheaply, and this is most of the
    // frame. One image pixel per view unit: drawn one to one at GUI scale 2.
    Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    g.drawImageAt (background, 0, 0);
}

void MainView::resized()
{
    takeBackground();

    const float a = (float) getWidth() / (float) designWidth;
    const auto scaled = [a] (float v) { return roundToInt (v * a); };

    const Place places[] {
        { &inputMeter, 10, 10, meterWidth, meterHeight },
        { &engageButton, 135, 133, 20, 37.5f },
        { &loFrequencySwitch, 250, 133, 85.5f, 37.5f },
        { &hiBoostFrequencySwitch, 544, 133, 220.5f, 37.5f },
        { &hiCutFrequencySwitch, 772, 133, 63, 37.5f },
        { &thdKnob, 1016, 58, 75, 65 },
        { &makeupKnob, 1016, 128, 75, 65 },
        { &filterPanel, filterPanelPlace[0], filterPanelPlace[1], filterPanelPlace[2], filterPanelPlace[3] },
        { &outputMeter, 1287, 10, meterWidth, meterHeight },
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
        { &engageButton, ENGAGE },
        { &loFrequencySwitch, LO_HZ },
        { &hiBoostFrequencySwitch, HI_BOOST_KHZ },
        { &hiCutFrequencySwitch, HI_CUT_KHZ },
    };
    for (auto& [button, index] : buttons)
        if (c == button || button->isParentOf (c) || button->ownsSibling (c))
            return index;

    const std::pair<const Component*, int> knobs[] {
        { &loBoostKnob, LO_BOOST },
        { &loCutKnob, LO_CUT },
        { &hiBoostCurveKnob, HI_BOOST_CURVE },
        { &hiBoostKnob, HI_BOOST },
        { &hiCutKnob, HI_CUT },
        { &gainKnob, GAIN },
        { &thdKnob, THD },
        { &makeupKnob, MAKEUP },
    };
    for (auto& [knob, index] : knobs)
        if (c == knob)
            return index;

    if (! filterPanel.isParentOf (c))
        return -1;
    return filterPanel.getControlParameterIndex (c);
}
