#pragma once

#include "library/widgets/GradientEdgeMask.h"

namespace juce
{

/** Paints fades along its edges in the colours of the mask's stored
    gradients (set with setEdgeColours), to lay over other components. It lets
    every click through. Message thread only. */
class VtGradientMaskComponent : public Component
{
public:
    VtGradientMaskComponent();

    GradientEdgeMask& getMask() noexcept { return mask; }
    /** Colours one edge's gradient and repaints. */
    void setEdgeColours (GradientEdgeMask::Edge, Colour gradientStart, Colour gradientEnd);

    void resized() override;
    void paint (Graphics&) override;

private:
    GradientEdgeMask mask;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtGradientMaskComponent)
};

} // namespace juce
