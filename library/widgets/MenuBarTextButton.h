#pragma once

#include "library/widgets/MenuBarButton.h"

namespace juce
{

/** A menu-bar button showing a text, centred, in the bar's text face. */
class MenuBarTextButton : public MenuBarButton
{
public:
    MenuBarTextButton();

    void setText (const String&);
    const String& getText() const noexcept { return text; }
    const Font& getFont() const noexcept { return font; }

    void setContentHeight (float height) override;
    int getWidthForHeight (float height) override;

    void resized() override { repaint(); }
    void paintButton (Graphics&, bool highlighted, bool down) override;

private:
    Font font;
    String text;
};

} // namespace juce
