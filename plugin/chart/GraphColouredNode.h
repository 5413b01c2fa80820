#pragma once

#include "plugin/chart/ChartVisualState.h"
#include "plugin/chart/GraphNodeWithPath.h"

/** A curve drawn in one colour: the area between the curve and the 0 dB line
    (firstPath) and the curve's outline stroked `scale` pixels wide (secondPath),
    each at its own alpha. Its flags (active, hovered, dragged, mouse over the
    editor) choose one of seven visual states; a state change sets new alpha
    targets, which the root's fade reaches in 250 ms. */
class GraphColouredNode : public GraphNodeWithPath
{
public:
    explicit GraphColouredNode (juce::Colour colour);

    void rebuildPath() override;
    void paint (juce::Graphics&) override;
    void animate (double elapsedMs) override;
    void finishAnimation() override;

    virtual void updateVisualState();
    /** Fills curveValues with one level in dB per column. */
    virtual void computeCurve() = 0;
    /** The curve's points are laid and not yet stroked. */
    virtual void curveComputed() = 0;

    void setActive (bool);
    void setHovered (bool);
    void setMouseOverEditor (bool);
    void setDragged (bool);

    ChartVisualState getVisualState() const noexcept { return visualState; }
    float getFillAlpha() const noexcept { return fillAlpha; }
    float getLineAlpha() const noexcept { return lineAlpha; }
    float getFillTarget() const noexcept { return fillTarget; }
    float getLineTarget() const noexcept { return lineTarget; }
    juce::Colour getColour() const noexcept { return colour; }

    /** The visual state of a curve or handle from its four inputs. */
    static ChartVisualState visualStateFor (bool mouseOverEditor, bool active, bool dragged, bool hovered) noexcept;
    /** The alpha byte an alpha is drawn with: 255 from 1 up, else rounded. */
    static juce::uint8 alphaByte (float alpha) noexcept;

    /** One step of a fade: the alpha moves at its velocity and stops at its target. */
    static float stepAlpha (float current, float velocity, float target, double elapsedMs) noexcept;
    /** The velocity (per millisecond) that reaches target from current in one fade. */
    static float velocityTowards (float target, float current) noexcept;

protected:
    /** Fills one path in a colour at the alpha, when the alpha is above 0. */
    static void fillAtAlpha (juce::Graphics&, const juce::Path&, juce::Colour, float alpha);
    void setTargets (float fill, float line);

    ChartVisualState visualState = ChartVisualState::hidden;
    std::vector<float> curveValues;
    juce::Colour colour;
    float fillAlpha = 0.0f, lineAlpha = 0.0f;
    float fillVelocity = 0.0f, lineVelocity = 0.0f;
    float fillTarget = 0.0f, lineTarget = 0.0f;
    bool active = false, hovered = false, mouseOverEditor = false, dragged = false;
};
