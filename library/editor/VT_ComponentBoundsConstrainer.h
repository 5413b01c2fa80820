#pragma once

#include <JuceHeader.h>

namespace juce
{

/** A bounds constrainer that also knows the design size of what it resizes
    and the range of scales that the size limits allow, so a resize handle can
    turn a drag into a scale instead of a size. Without a design size it
    constrains plain resizing as JUCE's own does. */
class VT_ComponentBoundsConstrainer : public ComponentBoundsConstrainer
{
public:
    VT_ComponentBoundsConstrainer() = default;
    ~VT_ComponentBoundsConstrainer() override = default;

    /** Design size at scale 1 and the base size limits; the scale range comes
        from the limits as given, before the base class clamps them. */
    void setDesignSizeAndLimits (int designWidth, int designHeight,
                                 int minimumWidth, int minimumHeight,
                                 int maximumWidth, int maximumHeight);

    void applyBoundsToComponent (Component&, Rectangle<int> bounds) override;

    int getDesignWidth() const noexcept { return designWidth; }
    int getDesignHeight() const noexcept { return designHeight; }
    float getMinScale() const noexcept { return minScale; }
    float getMaxScale() const noexcept { return maxScale; }

    /** A width at the press plus a drag, as a scale within the range. */
    float scaleForWidth (int width) const noexcept;

private:
    int designWidth = 0, designHeight = 0;
    float minScale = 1.0f, maxScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (VT_ComponentBoundsConstrainer)
};

} // namespace juce
