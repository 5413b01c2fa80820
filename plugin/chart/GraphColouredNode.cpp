/*
 * Turns a row of dB levels into two filled shapes and fades their alphas. rebuildPath calls the
 * subclass hooks computeCurve and curveComputed at fixed points while it builds the paths. The
 * flag setters lead to updateVisualState, which picks new targets and velocities; the alphas then
 * move only when animate is called, and finishAnimation puts them on their targets.
 */
#include "plugin/chart/GraphColouredNode.h"
#include "library/widgets/VtFadeDriver.h"

namespace
{
struct Targets
{
    float fill, line;
};

// Indexed by ChartVisualState.
constexpr Targets stateTargets[numChartVisualStates] {
    { 0.0f, 0.0f }, { 0.0f, 0.4f }, { 0.55f, 0.1f }, { 0.2f, 0.4f }, { 0.0f, 0.2f }, { 0.3f, 0.05f }, { 0.1f, 0.2f }
};
} // namespace

GraphColouredNode::GraphColouredNode (juce::Colour c) : colour (c)
{
    // In a constructor this runs the version of this class, not a subclass override.
    updateVisualState();
}

void GraphColouredNode::rebuildPath()
{
    if (curveValues.empty())
        return;

    computeCurve();

    // The width can differ from the grid's size until the grid is laid again, so the smaller count
    // bounds the reads.
    const int columns = juce::jmin (width, (int) curveValues.size());
    secondPath.clear();
    secondPath.startNewSubPath (0.0f, curveValues[0]);
    for (int i = 1; i < columns; ++i)
        secondPath.lineTo ((float) i, curveValues[(size_t) i]);

    curveComputed();

    // The copy must come before the stroke, which replaces the centre line with its outline. The
    // points are still in dB here, so the two closing points at level 0 land on the 0 dB line once
    // transformed.
    copyPath (firstPath, secondPath);
    firstPath.lineTo ((float) width, 0.0f);
    firstPath.lineTo (0.0f, 0.0f);
    firstPath.closeSubPath();
    firstPath.applyTransform (dbToPixel);

    // Stroking applies dbToPixel itself. Transforming secondPath beforehand would map it twice.
    strokeInPlace (secondPath, scale);

    GraphNode::childChanged (this);
}

void GraphColouredNode::paint (juce::Graphics& g)
{
    // Children come first and so lie beneath this curve.
    paintChildren (g);
    fillAtAlpha (g, firstPath, colour, fillAlpha);
    fillAtAlpha (g, secondPath, colour, lineAlpha);
}

void GraphColouredNode::fillAtAlpha (juce::Graphics& g, const juce::Path& path, juce::Colour c, float alpha)
{
    if (alpha <= 0.0f)
        return;

    g.setColour (c.withAlpha (alphaByte (alpha)));
    g.fillPath (path);
}

ChartVisualState GraphColouredNode::visualStateFor (bool mouseOverEditor, bool active, bool dragged, bool hovered) noexcept
{
    using S = ChartVisualState;

    // The editor flag outranks the others, and dragged outranks hovered.
    if (! mouseOverEditor)
        return S::hidden;
    return active ? (dragged ? S::activeDragged : hovered ? S::activeHovered
                                                          : S::active)
                  : (dragged ? S::inactiveDragged : hovered ? S::inactiveHovered
                                                            : S::inactive);
}

juce::uint8 GraphColouredNode::alphaByte (float alpha) noexcept
{
    // 0.55 gives 140.25, drawn as 140.
    return alpha >= 1.0f ? (juce::uint8) 255 : (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f));
}

float GraphColouredNode::stepAlpha (float current, float velocity, float target, double elapsedMs) noexcept
{
    // elapsedMs is the time since the previous step, as each call adds to the current alpha. From
    // 0 to 0.4 in 250 ms the velocity is 0.0016, so a 50 ms step gives 0.08, and a step beyond 0.4
    // stops there.
    const auto a = (float) (current + velocity * elapsedMs);

    if (velocity > 0.0f)
        return a < 0.0f ? 0.0f : juce::jmin (target, a);

    if (velocity < 0.0f)
        return a < target ? target : juce::jmin (1.0f, a);

    return current;
}

float GraphColouredNode::velocityTowards (float target, float current) noexcept
{
    return (float) (((double) target - (double) current) / juce::VtFadeDriver::fadeMs);
}

void GraphColouredNode::animate (double elapsedMs)
{
    fillAlpha = stepAlpha (fillAlpha, fillVelocity, fillTarget, elapsedMs);
    lineAlpha = stepAlpha (lineAlpha, lineVelocity, lineTarget, elapsedMs);
    GraphNode::animate (elapsedMs);
}

void GraphColouredNode::finishAnimation()
{
    fillAlpha = juce::jlimit (0.0f, 1.0f, fillTarget);
    lineAlpha = juce::jlimit (0.0f, 1.0f, lineTarget);
    // With velocity 0, stepAlpha returns the alpha unchanged, so a late step cannot move it.
    fillVelocity = lineVelocity = 0.0f;
    GraphNode::finishAnimation();
}

void GraphColouredNode::setTargets (float fill, float line)
{
    fillTarget = fill;
    lineTarget = line;
    // Velocities start from the present alpha, so a change in mid-fade continues without a jump.
    fillVelocity = velocityTowards (fillTarget, fillAlpha);
    lineVelocity = velocityTowards (lineTarget, lineAlpha);
}

void GraphColouredNode::updateVisualState()
{
    const auto s = visualStateFor (mouseOverEditor, active, dragged, hovered);

    // Setting targets again in mid-fade would slow it down: at 0.2 on the way to 0.4 the velocity
    // would fall from 0.0016 to 0.0008.
    if (s == visualState)
        return;

    visualState = s;
    const auto& t = stateTargets[(size_t) s];
    setTargets (t.fill, t.line);
    GraphNode::childChanged (this);
}

void GraphColouredNode::setActive (bool b)
{
    active = b;
    updateVisualState();
}
void GraphColouredNode::setHovered (bool b)
{
    hovered = b;
    updateVisualState();
}
void GraphColouredNode::setMouseOverEditor (bool b)
{
    mouseOverEditor = b;
    updateVisualState();
}
void GraphColouredNode::setDragged (bool b)
{
    dragged = b;
    updateVisualState();
}
