/*
 * Builds a menu bar from a list of buttons plus four separate snapshot controls, and lays them out
 * in proportion to the bar's height. Clicks run through onClick lambdas to the settings menu, the
 * device selector or stepSnapshot, which reports the new index through onSnapshotChanged. Colours
 * come from the current look and are pushed to the buttons whenever it changes.
 */
#include "library/widgets/VtMainMenu.h"

#include "library/widgets/VtLookAndFeel.h"
#include "library/widgets/VtToolkitArt.h"

namespace juce
{

namespace
{
MenuBarShapeButton* shapeButton (const Path& icon)
{
    auto* b = new MenuBarShapeButton();
    b->setShape (icon);
    return b;
}

MenuBarTextButton* textButton (const String& text)
{
    auto* b = new MenuBarTextButton();
    b->setText (text);
    return b;
}
}

VtMainMenu::VtMainMenu()
{
    using VtToolkitArt::outline;
    using O = VtToolkitArt::Outline;
    auto undo = outline (O::undoArrow);
    auto redo = undo;
    redo.applyTransform (AffineTransform::scale (-1.0f, 1.0f));

    // The order of these add calls must match the index constants used with buttons[], such as
    // settingsButton and usbButton.
    buttons.add (shapeButton (outline (O::logo)));
    buttons.add (shapeButton (undo));
    buttons.add (shapeButton (redo));
    snapshotLabel.setText ("Snapshot:");
    previousSnapshotButton.setShape (outline (O::previousArrow));
    nextSnapshotButton.setShape (outline (O::nextArrow));
    buttons.add (textButton ("Copy"));
    buttons.add (textButton ("Paste"));
    buttons.add (textButton ("Reset"));
    buttons.add (new MenuBarUsbButton());

    for (auto* b : buttons)
        addAndMakeVisible (b);

    addAndMakeVisible (snapshotLabel);
    addAndMakeVisible (previousSnapshotButton);
    addAndMakeVisible (nextSnapshotButton);
    addAndMakeVisible (snapshotNumberLabel);

    // The handler is tested at click time, so the owner may set it after construction.
    snapshotLabel.onClick = [this] { if (onSnapshotLabelClicked) onSnapshotLabelClicked(); };
    buttons[settingsButton]->onClick = [this] { showSettingsMenu(); };
    buttons[usbButton]->onClick = [this] { openDeviceSelector(); };
    previousSnapshotButton.onClick = [this] { stepSnapshot (-1); };
    nextSnapshotButton.onClick = [this] { stepSnapshot (1); };

    // Comes last because it colours the buttons, which must exist by then.
    lookAndFeelChanged();
}

VtMainMenu::~VtMainMenu()
{
    for (int i = buttons.size(); --i >= 0;)
        buttons.remove (i);
}

void VtMainMenu::stepSnapshot (int delta)
{
    // Clamped, not wrapped: a step of -1 at index 0 stays at 0, and the callback below still runs.
    // The label counts from 1, so index 0 shows "1".
    snapshotIndex = jlimit (0, numSnapshots - 1, snapshotIndex + delta);
    snapshotNumberLabel.setText (String (snapshotIndex + 1));

    if (onSnapshotChanged)
        onSnapshotChanged (snapshotIndex);
}

// Unlike stepSnapshot this does not call onSnapshotChanged, so an owner can set the index without
// hearing it back.
void VtMainMenu::setSnapshotIndex (int index)
{
    snapshotIndex = jlimit (0, numSnapshots - 1, index);
    snapshotNumberLabel.setText (String (snapshotIndex + 1));
}

void VtMainMenu::lookAndFeelChanged()
{
    auto scheme = MenuColourScheme::defaults();

    if (auto* look = dynamic_cast<VtLookAndFeel*> (&getLookAndFeel()))
        scheme = look->menuColours;

    topColour = scheme[MenuColourScheme::backgroundTop];
    bottomColour = scheme[MenuColourScheme::backgroundBottom];

    for (auto* b : buttons)
        b->setColours (scheme);

    // These four are members outside the buttons array, so the loop above misses them.
    for (MenuBarButton* b : { (MenuBarButton*) &snapshotLabel, (MenuBarButton*) &previousSnapshotButton,
                              (MenuBarButton*) &snapshotNumberLabel, (MenuBarButton*) &nextSnapshotButton })
        b->setColours (scheme);

    repaint();
}

void VtMainMenu::paintBackground (Graphics& g)
{
    g.setGradientFill (ColourGradient (topColour, 0.0f, 0.0f, bottomColour, 0.0f, (float) getHeight(), false));
    g.fillAll();
    g.setColour (Colours::black);
    // The line is centred on the bottom edge, so only its upper half pixel falls inside the
    // component.
    g.drawLine (0.0f, (float) getHeight(), (float) getWidth(), (float) getHeight(), 1.0f);
}

void VtMainMenu::paint (Graphics& g)
{
    paintBackground (g);
}

void VtMainMenu::place (MenuBarButton& b, Rectangle<int> bounds, float contentHeight)
{
    b.setBounds (bounds);
    b.setContentHeight (contentHeight);
}

void VtMainMenu::resized()
{
    const int H = getHeight(), W = getWidth();
    const float Hf = (float) H;
    const int g = roundToInt (0.8f * Hf);
    const int p = H - roundToInt (0.6f * Hf);
    const float th = 0.6f * Hf;

    // Text widths are measured at th, the same content height the text buttons get below; p is
    // then added as padding.
    auto widthOf = [th] (MenuBarButton& b) { return b.getWidthForHeight (th); };
    const int wS = widthOf (snapshotLabel), wC = widthOf (*buttons[copyButton]),
              wP = widthOf (*buttons[pasteButton]), wR = widthOf (*buttons[resetButton]);

    // Centres the group from undo to reset by halving what its widths and gaps leave of W. With H
    // 50 and W 1000, g is 40 and p is 20; for text widths 80, 40, 45 and 45 the group takes 660,
    // so x0 is 340 / 2 = 170. The 2 and 3 times Hf stand for the five square buttons. A group
    // wider than the bar gives a negative x0.
    const int x0 = ((int) ((float) ((int) ((float) W - 2.0f * Hf) - g - p - wS) - 3.0f * Hf) - g - (wC + p) - (wP + g + p) - p - wR) / 2;

    place (*buttons[settingsButton], { 0, 0, H, H }, 0.7f * Hf);
    // From here each button starts at the right edge of the one before, so the calls must keep
    // this order, and a changed width or gap must also be changed in x0.
    place (*buttons[undoButton], { x0, 0, H, H }, 0.75f * Hf);
    place (*buttons[redoButton], { buttons[undoButton]->getRight(), 0, H, H }, 0.75f * Hf);
    place (snapshotLabel, { buttons[redoButton]->getRight() + g, 0, p + wS, H }, th);
    place (previousSnapshotButton, { snapshotLabel.getRight(), 0, H, H }, 0.4f * Hf);
    place (snapshotNumberLabel, { previousSnapshotButton.getRight(), 0, H, H }, th);
    place (nextSnapshotButton, { snapshotNumberLabel.getRight(), 0, H, H }, 0.4f * Hf);
    place (*buttons[copyButton], { nextSnapshotButton.getRight() + g, 0, p + wC, H }, th);
    place (*buttons[pasteButton], { buttons[copyButton]->getRight(), 0, p + wP, H }, th);
    place (*buttons[resetButton], { buttons[pasteButton]->getRight() + g, 0, p + wR, H }, th);
    // Placed from the right edge, apart from the centred group: with H 50 and W 1000 it spans 940
    // to 990, which leaves a margin of 0.2 times the height.
    place (*buttons[usbButton], { (int) ((float) W - 1.2f * Hf), 0, H, H }, Hf);

    repaint();
}

} // namespace juce
