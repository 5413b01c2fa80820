/*
 * Sends the close button, plain Escape and closeWindowOf() through close(), whose flag is never
 * cleared, so each window object closes at most once and is not meant to be reopened.
 */
#include "plugin/editor/SelfClosingWindow.h"

using namespace juce;

SelfClosingWindow::SelfClosingWindow (const String& title)
    : DocumentWindow (title, Colour (0xff36383d), DocumentWindow::closeButton, false)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    setAlwaysOnTop (true);
}

SelfClosingWindow::~SelfClosingWindow()
{
    clearContentComponent();
}

void SelfClosingWindow::openCentredOn (Component* centreOn, int width, int height)
{
    addToDesktop();
    centreAroundComponent (centreOn, width, height);
    setVisible (true);
    setAlwaysOnTop (true);
}

void SelfClosingWindow::close()
{
    if (closing)
        return;

    // Set before onClose runs, so a close requested from inside the callback stops at the check
    // above.
    closing = true;
    if (onClose != nullptr)
        onClose();

    // This object is still used after onClose, so the callback must not delete it on the spot.
    setVisible (false);
}

void SelfClosingWindow::closeWindowOf (Component& component)
{
    if (auto* window = component.findParentComponentOfClass<SelfClosingWindow>())
        window->close();
}

bool SelfClosingWindow::keyPressed (const KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    close();
    return true;
}

void SelfClosingWindow::closeButtonPressed()
{
    close();
}
