#pragma once

#include "library/widgets/MenuBarTextButton.h"
#include "library/widgets/MenuBarUsbButton.h"
#include "library/widgets/Vt_ComponentWithHint.h"

namespace juce
{

/** The top bar of the maker's plug-ins: settings, undo, redo, the snapshot
    selector ("Snapshot:", arrows, number), "Copy", "Paste", "Reset" and the
    unit button, flat on a gradient. It touches no store: clicks go out
    through callbacks and the virtual operations a product bar overrides.
    Message thread only. */
class VtMainMenu : public Component
{
public:
    enum ButtonIndex
    {
        settingsButton,
        undoButton,
        redoButton,
        copyButton,
        pasteButton,
        resetButton,
        usbButton,
        numButtons
    };
    static constexpr int numSnapshots = 32;

    VtMainMenu();
    ~VtMainMenu() override;

    /** Called by the snapshot arrows with the new index 0..31, also at an end. */
    std::function<void (int)> onSnapshotChanged;
    std::function<void()> onSnapshotLabelClicked;

    virtual void showSettingsMenu() {}
    virtual void settingsMenuResult (int /*itemId*/) {}
    virtual void openDeviceSelector() {}

    /** Selects a snapshot (clamped to 0..31) without calling back. */
    void setSnapshotIndex (int index);
    int getSnapshotIndex() const noexcept { return snapshotIndex; }

    MenuBarButton* getButton (int i) const
    {
        jassert (isPositiveAndBelow (i, (int) numButtons));
        return buttons[i];
    }
    MenuBarTextButton& getTextButton (int i) const { return *static_cast<MenuBarTextButton*> (getButton (i)); }
    MenuBarUsbButton& getUsbButton() const { return *static_cast<MenuBarUsbButton*> (getButton (usbButton)); }

    Vt_ComponentWithHint<MenuBarTextButton> snapshotLabel;
    Vt_ComponentWithHint<MenuBarShapeButton> previousSnapshotButton;
    Vt_ComponentWithHint<MenuBarTextButton> snapshotNumberLabel;
    Vt_ComponentWithHint<MenuBarShapeButton> nextSnapshotButton;

    void lookAndFeelChanged() override;
    void paint (Graphics&) override;
    void resized() override;

protected:
    /** Paints the bar's background (also for a product bar's own paint). */
    void paintBackground (Graphics&);
    /** Gives a button its bounds, then its content height inside them. */
    static void place (MenuBarButton&, Rectangle<int> bounds, float contentHeight);

private:
    void stepSnapshot (int delta);

    Colour topColour, bottomColour;
    OwnedArray<MenuBarButton> buttons;
    int snapshotIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (VtMainMenu)
};

} // namespace juce
