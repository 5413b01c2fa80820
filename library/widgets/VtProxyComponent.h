#pragma once

#include <JuceHeader.h>

namespace juce
{

/** A picture of a component that stands in for it while it is animated: it
    takes the component's place, transform and alpha beside it (or on the
    desktop for a window), shows a snapshot taken at the display's scale, lets
    every click through and hides the component while it stands in. When it
    goes, the component is shown again, unless the component went first. */
class VtProxyComponent : public Component
{
public:
    explicit VtProxyComponent (Component& standsFor);
    ~VtProxyComponent() override;

    void paint (Graphics&) override;

    Component* getStandsFor() const noexcept { return standsFor.getComponent(); }
    const Image& getSnapshot() const noexcept { return snapshot; }

private:
    std::unique_ptr<AccessibilityHandler> createAccessibilityHandler() override;

    Component::SafePointer<Component> standsFor;
    Image snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtProxyComponent)
};

} // namespace juce
