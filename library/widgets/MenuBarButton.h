#pragma once

#include "library/widgets/MenuColourScheme.h"
#include <functional>

namespace juce
{

/** A flat button of the menu bar: its content shrinks while pressed and takes
    its colour from a MenuColourScheme (disabled, else toggled, else normal;
    hovering changes nothing). Every mouse button clicks it; a click handler can
    ask wasRightClick() whether the right one did. */
class MenuBarButton : public Button
{
public:
    MenuBarButton();
    ~MenuBarButton() override = default;

    std::function<void()> onMouseEnter, onMouseDown, onMouseUp, onMouseExit;

    virtual void setColours (const MenuColourScheme&);
    /** Sizes the content (text height, or icon height) inside the button. */
    virtual void setContentHeight (float height) = 0;
    /** The width the content needs at this content height. */
    virtual int getWidthForHeight (float height) = 0;

    /** True inside the click handlers of a right-button press or release. */
    bool wasRightClick() const noexcept { return rightClickInProgress; }

    Colour getContentColour() const;
    Colour getNormalColour() const noexcept { return normalColour; }
    Colour getToggledColour() const noexcept { return toggledColour; }
    Colour getDisabledColour() const noexcept { return disabledColour; }

    void mouseEnter (const MouseEvent&) override;
    void mouseExit (const MouseEvent&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;

protected:
    Colour normalColour, toggledColour, disabledColour;
    float pressShrink = 0.04f;

private:
    bool rightClickInProgress = false;

    JUCE_DECLARE_NON_COPYABLE (MenuBarButton)
};

} // namespace juce
