#pragma once

#include <JuceHeader.h>
#include "plugin/shared/UiLook.h"
#include "plugin/editor/KnobImageRendering.h"

/** The product's look-and-feel.

    Knobs and push buttons are composited from layer images rendered once per
    size (and, for the knob caps, per edition) and shared through
    juce::ImageCache by every editor of the process. A knob paint is six image
    draws: base, cap shadow, cap ring, the cap face turned by the knob's grip
    angle, cap sheen, and the pointer LED on one of 17 scale dots. The face turns
    only while the knob is gripped (the grip-phase registry); the value is shown
    by which dot the LED lights.

    Rendering happens when a control is laid out (setKnobSize, setButtonSize,
    setLimitedEdition), never while painting. Message thread only.
*/
class KVQq_LAF : public juce::LookAndFeel_V4
{
public:
    /** juce::ImageCache ids of the layers. */
    enum CacheId : juce::int64
    {
        baseImageId = 3,
        ledImageId = 8,
        buttonBodyId = 13,
        buttonShadowId = 14,
        buttonPressedId = 15,
        buttonGlowId = 16
    };
    /** Cap layers: shadow, ring, face, sheen for the standard edition, then the same for the limited one. */
    static constexpr juce::int64 capLayerIds[2][4] { { 4, 5, 6, 7 }, { 258, 259, 260, 261 } };

    KVQq_LAF();
    ~KVQq_LAF() override;

    //==============================================================================
    /** Renders (or takes from the cache) every knob layer for this width;
        nothing when the width is unchanged. */
    virtual void setKnobSize (const int& knobWidth);
    /** Renders (or takes from the cache) the four button images for this
        push-area size; nothing when the size is unchanged. */
    virtual void setButtonSize (const int& buttonSize);
    /** Swaps the cap layers to the dark palette of the limited edition. */
    virtual void setLimitedEdition (bool limitedEdition);
    virtual void renderBaseImages();
    virtual void renderCapSheenImage();
    virtual void renderCapShadowImage();
    virtual void renderCapImages();

    //==============================================================================
    /** A new grip slot for one knob; slots stay valid for this object's life. */
    int registerGripPhase();
    /** Starts a new grip: later deltas count from the current phase. */
    void commitGripPhase (int slot);
    /** The face angle for a grip delta (100 = one turn), in 1/100 turn steps. */
    float updateGripPhase (float gripDelta, int slot);
    float getGripAngle (int slot) const;

    /** The scale dot (0..16) the LED lights for a parameter at a slider
        proportion and value. */
    static int ledDotFor (int parameterIndex, float proportion, double value);

    //==============================================================================
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    //==============================================================================
    int getKnobWidth() const noexcept { return knobWidth; }
    float getScale() const noexcept { return scale; }
    bool isLimitedEdition() const noexcept { return limitedEdition; }
    const juce::Font& getKnobFont() const noexcept { return knobFont; }
    const juce::Font& getBoldFont() const noexcept { return boldFont; }

    /** The layers in drawing order (base, cap shadow, cap ring, cap face, cap
        sheen, LED) and the button images (body, shadow, pressed, glow). */
    const juce::Image& getKnobLayer (int layer) const { return knobLayers[(size_t) layer]; }
    const juce::Image& getButtonImage (int image) const { return buttonImages[(size_t) image]; }
    /** How many images this object rendered itself rather than took from the cache. */
    int getRenderedImageCount() const noexcept { return renderedImages; }

    enum KnobLayer
    {
        baseLayer,
        capShadowLayer,
        capRingLayer,
        capFaceLayer,
        capSheenLayer,
        ledLayer,
        numKnobLayers
    };
    enum ButtonImage
    {
        buttonBody,
        buttonShadow,
        buttonPressed,
        buttonGlow,
        numButtonImages
    };

protected:
    /** For look-and-feels of other knob sizes: the value box font and the
        scale its corners follow. */
    void setLabelLook (const juce::Font& font, float labelScale)
    {
        knobFont = font;
        scale = labelScale;
    }

private:
    struct Slot
    {
        juce::int64 id;
        juce::Image& image;
        int size;
    };

    /** Fills the slots from the cache when every one is there at its size. */
    static bool takeFromCache (std::initializer_list<Slot> slots);
    /** Adds what was rendered under each id that is still free. */
    void keepRendered (std::initializer_list<Slot> slots);

    /** Takes one renderer's images from the cache, or renders and offers them. */
    template <typename Render>
    void takeOrRender (std::initializer_list<Slot> slots, Render&& render)
    {
        if (takeFromCache (slots))
            return;
        render();
        keepRendered (slots);
    }
    juce::int64 capId (int layer) const noexcept { return capLayerIds[limitedEdition ? 1 : 0][layer]; }

    float scale = 1.0f;
    int knobWidth = 0;
    KnobImages::KnobGeometry knob { 0 };

    std::array<juce::Image, numKnobLayers> knobLayers;
    std::array<juce::Image, numButtonImages> buttonImages;
    KnobImages::ButtonGeometry button { 2.0f };
    bool buttonRendered = false;
    bool limitedEdition = false;

    struct GripPhase
    {
        float basePhase = 0.0f;
        float phase = 0.0f;
        float angle = 1.2f * juce::MathConstants<float>::pi;
    };
    std::vector<GripPhase> gripPhases;

    juce::Font regularFont, boldFont, knobFont;
    const juce::Colour labelFill { UiPalette::lightGrey() }, labelOutline { UiPalette::ink() }, labelText { UiPalette::ink() };

    KnobImages::Grain grain;
    int renderedImages = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQq_LAF)
};
