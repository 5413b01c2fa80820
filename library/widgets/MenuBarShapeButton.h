#pragma once

#include "library/widgets/MenuBarButton.h"

namespace juce
{

/** A menu-bar button showing an icon path, kept in button coordinates:
    setContentHeight fits it to a height, resizing the button re-centres it. */
class MenuBarShapeButton : public MenuBarButton
{
public:
    MenuBarShapeButton() = default;

    /** A first shape stays in its own coordinates until the next
        setContentHeight or resize; a later one takes the old one's height. */
    void setShape (const Path&);
    const Path& getShape() const noexcept { return shape; }
    void setNormalColour (Colour);

    void setContentHeight (float height) override;
    int getWidthForHeight (float height) override;

    void resized() override;
    void paintButton (Graphics&, bool highlighted, bool down) override;

protected:
    void fitShape (float inset, float height);

    Path shape;
};

} // namespace juce
