/*
 * Follows a mouse press through drag and release, and turns it into a scale written to the manager
 * or, without a design width, into new bounds for the target. mouseDown() records the starting
 * bounds that each mouseDrag() measures from, and ctrlPressActive marks a press that must not drag
 * at all.
 */
#include "library/editor/VT_MyResizableCornerComponent.h"

namespace juce
{

namespace
{
Path triangle (float w, float h)
{
    Path p;
    p.startNewSubPath (0.0f, h);
    p.lineTo (w, h);
    p.lineTo (w, 0.0f);
    p.closeSubPath();
    return p;
}
}

// The manager must be non-null and outlive this component, because the destructor unregisters
// through it. The target may be deleted earlier: its SafePointer then reads null and the mouse
// handlers return.
VT_MyResizableCornerComponent::VT_MyResizableCornerComponent (Component* componentToScale, VtParamsManager* m)
    : target (componentToScale), manager (m)
{
    cornerPath = triangle (20.0f, 20.0f);
    // Hidden until the editor reports the mouse.
    manager->addNonAutomatableListener (this, mouseOverEditorIndex, true);
    setRepaintsOnMouseActivity (true);
    setMouseCursor (MouseCursor::BottomRightCornerResizeCursor);
}

VT_MyResizableCornerComponent::~VT_MyResizableCornerComponent()
{
    manager->removeNonAutomatableListener (this, mouseOverEditorIndex);
}

void VT_MyResizableCornerComponent::setSizeLimits (int designWidth, int designHeight, int minimumWidth, int minimumHeight,
                                                   int maximumWidth, int maximumHeight)
{
    constrainer.setDesignSizeAndLimits (designWidth, designHeight, minimumWidth, minimumHeight, maximumWidth, maximumHeight);
}

void VT_MyResizableCornerComponent::setFixedAspectRatio (double ratio)
{
    // A ratio of 0 turns the constraint off. It matters only for plain resizing, since scaling
    // does not go through setBoundsForComponent().
    constrainer.setFixedAspectRatio (ratio > 0.0 ? ratio : 0.0);
}

void VT_MyResizableCornerComponent::nonAutomatableParamChanged (int index, const var& value)
{
    if (index != mouseOverEditorIndex)
        return;

    mouseOverEditor.exchange ((bool) value);
    repaint();
}

void VT_MyResizableCornerComponent::mouseExit (const MouseEvent&)
{
    ctrlPressActive = false;
}

void VT_MyResizableCornerComponent::mouseDown (const MouseEvent& e)
{
    if (target == nullptr)
        return;

    if ((bool) manager->getNonAutomatableValue (analyserSettingsOpenIndex))
        manager->VtParamsManager::setNonAutomatableValue (this, analyserSettingsOpenIndex, false);

    // This path returns before resizeStart(), so the flag also tells mouseUp() to skip resizeEnd()
    // and keep the two paired.
    if (e.mods.isCtrlDown())
    {
        manager->setNonAutomatableValue (this, scaleFactorIndex, 1.0);
        ctrlPressActive = true;
        return;
    }

    pressBounds = target->getBounds();
    constrainer.resizeStart();
}

void VT_MyResizableCornerComponent::mouseDrag (const MouseEvent& e)
{
    if (target == nullptr || ctrlPressActive)
        return;

    // Distances run from the press, not from the previous event, so they are added to pressBounds;
    // adding them to the current bounds would count earlier movement again.
    const auto dx = roundToInt (e.position.x - e.mouseDownPosition.x);
    const auto dy = roundToInt (e.position.y - e.mouseDownPosition.y);

    // Pressed at width 1000 with a design width of 800, a drag of 200 gives 1200 / 800 = 1.5
    // before the range is applied.
    if (constrainer.getDesignWidth() > 0)
    {
        // Only the width counts; the editor derives its height from the scale.
        manager->setNonAutomatableValue (this, scaleFactorIndex, (double) constrainer.scaleForWidth (pressBounds.getWidth() + dx));
        return;
    }

    // Only the bottom and right edges are marked as stretching, so the top left corner stays put.
    constrainer.setBoundsForComponent (target.getComponent(),
                                       { pressBounds.getX(), pressBounds.getY(),
                                         jmax (0, pressBounds.getWidth() + dx), jmax (0, pressBounds.getHeight() + dy) },
                                       false, false, true, true);
}

void VT_MyResizableCornerComponent::mouseUp (const MouseEvent&)
{
    if (ctrlPressActive)
        ctrlPressActive = false;
    else
        constrainer.resizeEnd();
}

bool VT_MyResizableCornerComponent::hitTest (int x, int y)
{
    const int w = getWidth(), h = getHeight();

    if (w <= 0)
        return false;

    // Accepts the painted triangle plus a band a quarter of the height above its slope. At 20 x
    // 20, x = 0 needs y >= 15 and x = 10 needs y >= 5.
    return y >= h - h / 4 - (h * x) / w;
}

void VT_MyResizableCornerComponent::paint (Graphics& g)
{
    if (! mouseOverEditor.load())
        return;

    g.setColour (Colour (0xffe8e8e8u));
    g.fillPath (cornerPath);
}

void VT_MyResizableCornerComponent::resized()
{
    cornerPath = triangle ((float) getWidth(), (float) getHeight());
}

} // namespace juce
