#pragma once

#include "library/widgets/VtViewRefresh.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/editor/KVQ_FFT_InputFftButton.h"
#include "plugin/editor/KVQ_FFT_MainButton.h"
#include "plugin/editor/KVQ_FFT_RotarySlider.h"

#include <array>
#include <memory>

/** The content of the analyser settings window: the power button, the
    RESOLUTION, SPEED, SLOPE and ZOOM knobs, Freeze, the Input and Output
    channel buttons and the three panel-height buttons. Each control writes
    its analyser value in the store (with the component as source, except the
    height, which every view must hear) and follows the store back; tooltips
    show only while the hint bar is on.

    Message thread only; store changes heard on another thread are applied
    later on the message thread from the store's values then. */
class KVQ_FFT_SettingsComponent : public juce::Component,
                                  public juce::VtParamsManager::NonAutomatableParamListener
{
public:
    /** Draws the tooltips at the window's scale: black text in a white
        rounded box. */
    class ToolTipWindow_LAF : public juce::LookAndFeel_V4
    {
    public:
        explicit ToolTipWindow_LAF (const float* scaleToUse) : scale (scaleToUse) {}

        juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;
        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    private:
        const float* scale;
    };

    explicit KVQ_FFT_SettingsComponent (KVQqParamsManager* manager);
    ~KVQ_FFT_SettingsComponent() override;

    void nonAutomatableParamChanged (int index, const juce::var& value) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void setTooltipsEnabled (bool enabled);
    /** Renders the icon of height step 1..3 at twice the button's size. */
    void drawHeightIcon (int step, juce::Image&, const int& width, const int& height, const juce::Colour&) const;
    void selectHeight();
    void toggleInputChannel();
    void toggleOutputChannel();
    void setupValueTexts();

    /** Hands the editor's gesture modifier masks on to the four knobs; an
        empty mask leaves the knob's own. */
    void setGestureModifiers (int resetModifiers, int fineModifiers);

    float getScale() const noexcept { return scale; }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }

    juce::Label powerCaption;
    KVQ_FFT_MainButton powerButton;
    KVQ_FFT_RotarySlider resolutionKnob, speedKnob;
    KVQ_FFT_TextButton freezeButton;
    KVQ_FFT_RotarySlider slopeKnob, zoomKnob;
    KVQ_FFT_InputFftButton inputButton, outputButton;
    std::array<KVQ_FFT_ShapeButton, 3> heightButtons;

private:
    /** The store indices followed, in the order they are registered. */
    static constexpr int followed[] = { HINTS_VISIBLE, ANALYSER_ON_OFF, ANALYSER_RESOLUTION, ANALYSER_SPEED,
                                        ANALYSER_FREEZE, ANALYSER_SLOPE, ANALYSER_ZOOM, ANALYSER_CHANNEL };

    void renderBackground();
    void apply (int index, const juce::var& value);
    void applyStoredValues();
    void showChannel (const juce::var& channel);
    void writeChannel (const int (&next)[4]);
    KVQ_FFT_RotarySlider* knobFor (int index) noexcept;

    KVQqParamsManager* manager;
    float scale = 1.0f;
    juce::Image background;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<ToolTipWindow_LAF> tooltipLookAndFeel;
    juce::VtViewRefresh refresh { [this] { applyStoredValues(); } };

    JUCE_DECLARE_NON_COPYABLE (KVQ_FFT_SettingsComponent)
};
