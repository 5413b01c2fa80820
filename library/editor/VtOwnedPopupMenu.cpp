#include "library/editor/VtOwnedPopupMenu.h"

namespace juce
{

namespace
{
Array<Component*> desktopComponents()
{
    auto& desktop = Desktop::getInstance();
    Array<Component*> all;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        all.add (desktop.getComponent (i));
    return all;
}
}

void VtOwnedPopupMenu::show (PopupMenu menuToShow, const PopupMenu::Options& options, std::function<void (int)> callback)
{
    close();
    menu = std::make_unique<PopupMenu> (std::move (menuToShow));

    // JUCE makes the window inside the show call and hands out no handle to it:
    // it is the desktop component that the show added.
    const auto before = desktopComponents();

    if (callback)
        menu->showMenuAsync (options, std::move (callback));
    else
        menu->showMenuAsync (options);

    for (auto* c : desktopComponents())
        if (! before.contains (c))
            window = c;
}

void VtOwnedPopupMenu::close()
{
    if (auto* w = window.getComponent())
    {
        window = nullptr;
        // As JUCE's own dismissal does: the window is deleted on a later turn,
        // by when its look-and-feel may be gone.
        w->setLookAndFeel (nullptr);
        w->exitModalState (0);
        w->setVisible (false);
    }

    if (menu != nullptr)
    {
        menu->clear();
        menu.reset();
    }
}

} // namespace juce
