/*
 * Swaps a component for a still image of itself and back again. The constructor copies placement,
 * joins the same parent or the desktop, takes the snapshot and then trades visibility; the
 * destructor trades it back. The proxy's own visible flag records that the component was showing,
 * so one that was hidden at the start stays hidden at the end.
 */
#include "library/widgets/VtProxyComponent.h"

namespace juce
{

VtProxyComponent::VtProxyComponent (Component& c) : standsFor (&c)
{
    setBounds (c.getBounds());
    setTransform (c.isTransformed() ? c.getTransform() : AffineTransform());
    setAlpha (c.getAlpha());
    setInterceptsMouseClicks (false, false);

    if (auto* parent = c.getParentComponent())
        parent->addChildComponent (this);
    else if (auto* peer = c.isOnDesktop() ? c.getPeer() : nullptr)
        addToDesktop (peer->getStyleFlags() | ComponentPeer::windowIgnoresMouseClicks);

    if (! c.getLocalBounds().isEmpty())
    {
        // Display scale times the component's own accumulated scale: 100 units wide at 2.0 and 1.0
        // gives a 200 pixel image.
        const auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
        const auto scale = (display != nullptr ? (float) display->scale : 1.0f) * Component::getApproximateScaleFactorForComponent (&c);
        snapshot = c.createComponentSnapshot (c.getLocalBounds(), false, scale);
    }

    if (c.isVisible())
    {
        setVisible (true);
        c.setVisible (false);
    }
}

VtProxyComponent::~VtProxyComponent()
{
    if (isVisible())
    {
        setVisible (false);

        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);

        if (auto* c = standsFor.getComponent())
            c->setVisible (true);
    }
}

void VtProxyComponent::paint (Graphics& g)
{
    g.setOpacity (1.0f);
    // jmax avoids a division by zero when an empty component left no snapshot.
    g.drawImageTransformed (snapshot, AffineTransform::scale ((float) getWidth() / (float) jmax (1, snapshot.getWidth()),
                                                              (float) getHeight() / (float) jmax (1, snapshot.getHeight())));
}

std::unique_ptr<AccessibilityHandler> VtProxyComponent::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

} // namespace juce
