#pragma once

#include <JuceHeader.h>
#include <functional>
#include <memory>

namespace juce
{

/** A popup menu that one owner shows and can close again, alone.

    JUCE closes popups only all at once (PopupMenu::dismissAllActiveMenus),
    and that includes the menus another plug-in instance in the same host has
    open. This keeps the menu it shows and a safe pointer to the window that
    show made, and closes exactly that window: on close(), when it shows the
    next menu, and when it is destroyed. The window's look-and-feel is
    released before it goes, because the menu's look-and-feel may belong to
    an editor that is closing.

    Message thread only.
*/
class VtOwnedPopupMenu
{
public:
    VtOwnedPopupMenu() = default;
    ~VtOwnedPopupMenu() { close(); }

    /** Closes what was shown before, then shows menu with the options;
        callback gets the chosen id, 0 when dismissed. */
    void show (PopupMenu menu, const PopupMenu::Options& options, std::function<void (int)> callback = {});

    /** Closes the window of the last show, if it is still open, and drops its menu. */
    void close();

    /** The menu of the last show until close (nullptr before and after). */
    PopupMenu* getMenu() const noexcept { return menu.get(); }
    /** The window of the last show while it is open, else nullptr. */
    Component* getWindow() const noexcept { return window.getComponent(); }
    bool isOpen() const noexcept { return window != nullptr; }

private:
    std::unique_ptr<PopupMenu> menu;
    Component::SafePointer<Component> window;

    JUCE_DECLARE_NON_COPYABLE (VtOwnedPopupMenu)
};

} // namespace juce
