#pragma once

#include "plugin/editor/KVQq_Slider.h"

class KVQq_Encoder;
class KVQq_LAF;

/** The caption left of an encoder, one word per line. Pointing at, dragging,
    wheeling and double-clicking it act on the knob. */
class KVQq_EncoderLabel : public juce::Component
{
public:
    explicit KVQq_EncoderLabel (KVQq_Encoder& owner);

    int getNumLines() const noexcept                     { return lines.size(); }
    const juce::StringArray& getLines() const noexcept   { return lines; }
    void setFont (const juce::Font& f)                   { font = f; repaint(); }
    const juce::Font& getFont() const noexcept           { return font; }
    void setLines (const juce::StringArray& newLines)    { lines = newLines; repaint(); }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    juce::StringArray lines;
    juce::Colour textColour { 0xffe8e8e8u };
    juce::Font font;
    KVQq_Encoder& owner;
    // The exit that follows a double-click must not close the editor it opened.
    bool doubleClicked = false;
};

/** A small picture button drawn from one image rendered at layout. */
class KVQqPictogram : public juce::Component
{
public:
    virtual void renderImage() = 0;
    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::Image& getImage() const noexcept         { return image; }

protected:
    /** A flat line with one peak, as the curve shapes are drawn. */
    struct Peak { float y0, a, b, y1, y2, cornerRadius, thickness; };
    void renderPeak (const Peak& inUnits);

    juce::Image image;
};

/** Sets HI BOOST CURVE to its minimum: the tall, slim peak. */
class BoostCurveNarrow : public KVQqPictogram
{
public:
    explicit BoostCurveNarrow (KVQq_Encoder& e) : encoder (e) {}
    void renderImage() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    KVQq_Encoder& encoder;
};

/** Sets HI BOOST CURVE to its maximum: the low, broad peak. */
class BoostCurveWide : public KVQqPictogram
{
public:
    explicit BoostCurveWide (KVQq_Encoder& e) : encoder (e) {}
    void renderImage() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    KVQq_Encoder& encoder;
};

/** A knob of the unit panel. Besides the knob base it shows a caption, turns
    its textured face with the hand (independent of the value, which the lit
    scale dot shows), follows QUANTIZE KNOBS with its own wheel law, and for
    HI BOOST CURVE carries the two curve pictograms.

    In quantised mode small wheel movements add up until they reach the next
    detent. The sum restarts when the direction changes and never grows past
    an end of the range, so the first notch back always counts. Turning the
    mode on writes every value that snapping moved, since JUCE re-snaps a
    slider's value silently when its range changes. */
class KVQq_Encoder : public KVQq_Slider
{
public:
    KVQq_Encoder();
    ~KVQq_Encoder() override;

    void attach (KVQqParamsManager* store, const int& index) override;
    void addToParent (juce::Component& parent, const bool& visible) override;
    float wheelValueDelta (float currentValue, float wheelDelta) override;
    void createCompanions() override;
    int getGripSlot() const override                     { return gripSlot; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void moved() override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    KVQq_EncoderLabel& getCaption() noexcept             { return caption; }
    BoostCurveNarrow* getNarrowPictogram() const noexcept { return narrow.get(); }
    BoostCurveWide* getWidePictogram() const noexcept    { return wide.get(); }
    bool isQuantised() const noexcept                    { return quantised; }
    float getWheelFactor() const noexcept                { return wheelFactor; }

protected:
    void dragAnchored() override;

private:
    void applyQuantise (bool on, bool writeSnapped);
    void place();

    int gripSlot = -1;
    bool gripRegistered = false;
    KVQq_LAF* productLookAndFeel = nullptr;
    float gripAnchorY = 0.0f;
    float pressY = 0.0f;
    KVQq_EncoderLabel caption { *this };
    std::unique_ptr<BoostCurveNarrow> narrow;
    std::unique_ptr<BoostCurveWide> wide;
    bool pictogramsCreated = false;
    float wheelFactor = 1.0f;
    juce::NormalisableRange<double> knobRange { 0.0, 1.0 };
    float wheelAccumulator = 0.0f;
    bool quantised = false;
    juce::VtViewRefresh quantiseRefresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQq_Encoder)
};
