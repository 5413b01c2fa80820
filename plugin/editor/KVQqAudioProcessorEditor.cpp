/*
 * Builds the plugin window and keeps its size and parts in step with values held in the parameter
 * store. Layout::compute works out the geometry from the scale and from which parts are open;
 * updateSize applies the outer size, and resized places the chart, the hint bar and the corner in
 * real pixels. The menu bar, snapshot panel and main view are laid out at twice the design size
 * and scaled by a transform. Store changes arrive as listener calls or by refreshFromStore and
 * meet in applyNonAutomatable. Mouse events from the children feed one flag that tells whether the
 * pointer is over the editor.
 */
#include "plugin/editor/KVQqAudioProcessorEditor.h"
#include "library/editor/VtOpenGestures.h"
#include "library/editor/VtScaleFactor.h"
#include "plugin/core/KVQqPluginInstance.h"
#include <cmath>
#include <mutex>

namespace
{
// Design heights of the parts that may be open, at scale 1.
constexpr float fixedHeight = 222.0f; // menu bar 25 + main view 197
constexpr float snapshotsHeight = 90.0f;
constexpr float hintBarHeight = 40.0f;
constexpr float chartHeights[] { 197.0f, 295.5f, 394.0f };

// The transformed children, in the space of twice the design size.
constexpr int menuBarHeight2x = 50, snapshotsHeight2x = 180, mainViewHeight2x = 394;

// An index outside 0 to 2 falls back to the smallest chart, so chartHeights is not read past its
// ends.
int chartHeightIndex (int analyserHeight) { return analyserHeight >= 0 && analyserHeight <= 2 ? analyserHeight : 0; }
}

KVQqAudioProcessorEditor::Layout KVQqAudioProcessorEditor::Layout::compute (const juce::var& scaleFactor, bool snapshots,
                                                                            bool analyser, int analyserHeight, bool hints)
{
    const auto s = juce::vtScaleFactor (scaleFactor);
    const auto h = chartHeightIndex (analyserHeight);

    Layout l;
    // Gives every combination of open parts its own number from 1 to 16. Without the analyser the
    // last term is 0 or 1, with it 2 to 7, and hints add 8: analyser at height 1 with snapshots
    // and no hints gives 1 + 2 + 3 + 1 = 7.
    l.sizeKey = 1 + (hints ? 8 : 0) + (analyser ? 2 + (snapshots ? 3 : 0) + h : (snapshots ? 1 : 0));
    l.designHeight = fixedHeight + (snapshots ? snapshotsHeight : 0.0f) + (analyser ? chartHeights[h] : 0.0f) + (hints ? hintBarHeight : 0.0f);
    l.width = juce::roundToInt (s * (float) designWidth);
    l.height = juce::roundToInt (l.designHeight * s);

    const int c = juce::roundToInt (18.0f * s);
    l.corner = { (int) ((float) l.width - (float) c), (int) ((float) l.height - (float) c), c, c };

    const float top = snapshots ? 312.0f : 222.0f;
    // The same doubling and halving as the transformed children above it; with snapshots at scale
    // 1.5 the top is 312 * 2 * 0.75 = 468.
    l.chart = { 0, juce::roundToInt (top * 2.0f * (s * 0.5f)), l.width, juce::roundToInt (s * chartHeights[h]) };

    const int hh = juce::roundToInt (s * hintBarHeight);
    l.hintBar = { 0, l.height - hh, l.width, hh };
    return l;
}

//==============================================================================
KVQqAudioProcessorEditor::KVQqAudioProcessorEditor (KVQqPluginInstance& p, KVQqParamsManager* m)
    : juce::VtPluginEditor (p),
      manager (m),
      mainView (m, &lookAndFeel),
      chartView (p, *m),
      menuBarLink (p),
      menuBar (this, menuBarLink, m, &lookAndFeel),
      hintBar (m),
      resizeCorner (this, m)
{
    // Editor parameter 0 is the scale, and applyNonAutomatable writes it by that index.
    addEditorParameter (1.0);
    setScaleValueIndex (0);

    // Rendered images are shared by every editor of the process by id: keep
    // them between openings, from the first editor on.
    static std::once_flag cacheKept;
    // The flag is shared by all editors, so this runs once per process; the timeout is a day in
    // milliseconds, 86,400,000, which still fits an int.
    std::call_once (cacheKept, [] { juce::ImageCache::setCacheTimeout (24 * 60 * 60 * 1000); });

    // The keys must be settled before they are handed to the menu bar and the main view. Ctrl
    // means reset in one branch and fine adjustment in the other.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_AAX)
    {
        resetModifiers = juce::ModifierKeys::altModifier;
        fineModifiers = juce::ModifierKeys::ctrlModifier;
    }
    else
    {
        resetModifiers = juce::ModifierKeys::ctrlModifier;
        fineModifiers = juce::ModifierKeys::shiftModifier;
    }

    addChildComponent (snapshotsPanel, -1);
    snapshotsPanel.onShownChanged = [this] { layoutForSnapshotsPanel(); };
    snapshotsPanel.getSnapshots().onSnapshotClicked = [this] (int n) { selectSnapshot (n); };
    // The second argument takes in nested children, so the editor's mouseEnter and mouseExit hear
    // about every part of the panel.
    snapshotsPanel.addMouseListener (this, true);

    addChildComponent (chartView, -1);
    chartView.addMouseListener (this, true);

    menuBar.onSnapshotLabelClicked = [this] { toggleSnapshotsPanel(); };
    menuBar.setGestureModifiers (resetModifiers, fineModifiers);
    addAndMakeVisible (menuBar, -1);
    menuBar.setAlwaysOnTop (true);
    menuBar.addMouseListener (this, true);

    mainView.setGestureModifiers (resetModifiers, fineModifiers);
    addAndMakeVisible (mainView, -1);
    mainView.setAlwaysOnTop (true);
    mainView.addMouseListener (this, true);

    addAndMakeVisible (resizeCorner, -1);
    resizeCorner.setAlwaysOnTop (true);
    resizeCorner.addMouseListener (this, true);

    // The strip lets clicks through, so the editor hears them without listening to it.
    addChildComponent (hintBar, -1);
    hintBar.setAlwaysOnTop (true);

    menuBar.setBounds (0, 0, 2 * designWidth, menuBarHeight2x);
    snapshotsPanel.setBounds (0, menuBarHeight2x, 2 * designWidth, snapshotsHeight2x);
    // Starts directly under the menu bar, in the place of the still hidden snapshot panel;
    // layoutForSnapshotsPanel moves it down by the panel's height.
    mainView.setBounds (0, menuBarHeight2x, 2 * designWidth, mainViewHeight2x);

    manager->addAutomatableListener (this, SNAPSHOT, false);
    for (int index : { SCALE_FACTOR, ANALYSER_ON_OFF, ANALYSER_HEIGHT, SNAPSHOT_VISIBLE, HINTS_VISIBLE })
        manager->addNonAutomatableListener (this, index, false);

    updateSize();

    setResizable (false, false);
    setWantsKeyboardFocus (false);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
}

KVQqAudioProcessorEditor::~KVQqAudioProcessorEditor()
{
    // The flag lives in the store, not in the editor, so it must not stay set after closing.
    manager->setNonAutomatableValue (nullptr, MOUSE_OVER_EDITOR, false);
    manager->removeAutomatableListener (this, SNAPSHOT);
    for (int index : { SCALE_FACTOR, ANALYSER_ON_OFF, ANALYSER_HEIGHT, SNAPSHOT_VISIBLE, HINTS_VISIBLE })
        manager->removeNonAutomatableListener (this, index);
}

//==============================================================================
KVQqAudioProcessorEditor::Layout KVQqAudioProcessorEditor::currentLayout() const
{
    return Layout::compute (manager->getNonAutomatableValue (SCALE_FACTOR),
                            (bool) manager->getNonAutomatableValue (SNAPSHOT_VISIBLE),
                            (bool) manager->getNonAutomatableValue (ANALYSER_ON_OFF),
                            (int) manager->getNonAutomatableValue (ANALYSER_HEIGHT),
                            (bool) manager->getNonAutomatableValue (HINTS_VISIBLE));
}

void KVQqAudioProcessorEditor::updateSize()
{
    const auto l = currentLayout();

    // The limits depend only on which parts are open, not on the scale. For a design height of 312
    // they run from 156 to 624, half to twice the size.
    if (l.sizeKey != lastSizeKey)
    {
        lastSizeKey = l.sizeKey;
        const auto c = l.designHeight;
        resizeCorner.setFixedAspectRatio ((double) ((float) designWidth / c));
        resizeCorner.setSizeLimits (designWidth, (int) c,
                                    designWidth / 2, juce::roundToInt (c * 0.5f),
                                    designWidth * 2, juce::roundToInt (c * 2.0f));
    }

    // Only a change of height is applied: a scale that leaves the height alone
    // leaves the width alone too.
    if (l.height == getHeight())
        return;

    // True while nonAutomatableParamChanged applies a store change; the bounds then stay as they
    // are and the resize is left to pendingResize.
    if (applyingStoreChange)
    {
        pendingResize.refreshLater();
        return;
    }

    setBounds (getX(), getY(), l.width, l.height);
}

void KVQqAudioProcessorEditor::resized()
{
    const auto l = currentLayout();
    // Uses the window's real size, not the one in the layout, since the two differ while a resize
    // is pending.
    resizeCorner.setBounds (l.corner.withPosition ((int) ((float) getWidth() - (float) l.corner.getWidth()),
                                                   (int) ((float) getHeight() - (float) l.corner.getHeight())));
    chartView.setBounds (l.chart.withWidth (getWidth()));
    hintBar.setBounds (0, getHeight() - l.hintBar.getHeight(), getWidth(), l.hintBar.getHeight());
}

void KVQqAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000u));

    if (chartView.isVisible())
    {
        const auto y = (float) (chartView.getY() - 1);
        g.setColour (juce::Colour (0x40ffffffu));
        g.drawLine (0.0f, y, (float) getWidth(), y, 1.0f);
    }
}

//==============================================================================
void KVQqAudioProcessorEditor::mouseEnter (const juce::MouseEvent&)
{
    // Comes for each child the pointer enters, so the store is written only when the flag really
    // changes.
    if (! (bool) manager->getNonAutomatableValue (MOUSE_OVER_EDITOR))
        manager->setNonAutomatableValue (nullptr, MOUSE_OVER_EDITOR, true);
}

void KVQqAudioProcessorEditor::mouseExit (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).position;
    if (p.x >= 0.0f && p.y >= 0.0f && p.x < (float) getWidth() && p.y < (float) getHeight())
    {
        // Moving from one child to another is no exit. But a box or menu
        // going modal sends its exit to the component still under the pointer,
        // and while it is up that component hears nothing, the pointer's
        // leaving included: look again once it has gone.
        if (e.source.getComponentUnderMouse() == e.eventComponent)
            lookForThePointerAfterTheModal();
        return;
    }

    pointerLeft();
}

void KVQqAudioProcessorEditor::pointerLeft()
{
    if ((bool) manager->getNonAutomatableValue (MOUSE_OVER_EDITOR))
        manager->setNonAutomatableValue (nullptr, MOUSE_OVER_EDITOR, false);
}

void KVQqAudioProcessorEditor::lookForThePointerAfterTheModal()
{
    // The modal is registered only after its exits are sent.
    juce::MessageManager::callAsync ([safe = SafePointer<KVQqAudioProcessorEditor> (this)] {
        // The editor may be closed before either callback runs, hence the safe pointer in both
        // lambdas.
        const auto look = [safe] (int) {
            if (safe != nullptr && ! safe->isMouseOver (true))
                safe->pointerLeft();
        };

        // JUCE's modal manager takes ownership of the callback. With no modal up, the check is
        // made at once.
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            juce::ModalComponentManager::getInstance()->attachCallback (modal, juce::ModalCallbackFunction::create (look));
        else
            look (0);
    });
}

int KVQqAudioProcessorEditor::getControlParameterIndex (juce::Component& c)
{
    const auto index = mainView.getControlParameterIndex (&c);

    // The panel wins over the main view's answer: the panel and all inside it belong to SNAPSHOT.
    if (&c == &snapshotsPanel || snapshotsPanel.isParentOf (&c))
        return SNAPSHOT;

    return index;
}

//==============================================================================
void KVQqAudioProcessorEditor::automatableParamChanged (int index, float value)
{
    if (index == SNAPSHOT)
        refresh.applyNowOrRefreshLater ([&] { lightSnapshot (value); });
}

// Fractions are cut off and the ends held: 5.9 selects 5, 40 selects 31 and -3 selects 0.
void KVQqAudioProcessorEditor::lightSnapshot (float value)
{
    // Clamped as a float first: a stored 1e30 or NaN must not reach an int.
    const auto n = std::isfinite (value) ? (int) juce::jlimit (0.0f, 31.0f, value) : 0;
    snapshotsPanel.getSnapshots().setSelectedSnapshot (n);
}

void KVQqAudioProcessorEditor::nonAutomatableParamChanged (int index, const juce::var& value)
{
    refresh.applyNowOrRefreshLater ([&] {
        // The setter puts the flag back on leaving the scope, so updateSize sees it only during
        // this call.
        const juce::ScopedValueSetter<bool> fromStore (applyingStoreChange, true);
        applyNonAutomatable (index, value);
    });
}

void KVQqAudioProcessorEditor::applyNonAutomatable (int index, const juce::var& value)
{
    switch (index)
    {
        case SCALE_FACTOR:
        {
            const auto s = juce::vtScaleFactor (value);
            setEditorParameterValue (nullptr, 0, (double) s);
            updateSize();
            // Half the scale, because these three have bounds at twice the design size: 1.5 gives
            // 0.75.
            const auto transform = juce::AffineTransform::scale (s * 0.5f);
            menuBar.setTransform (transform);
            snapshotsPanel.setTransform (transform);
            mainView.setTransform (transform);
            break;
        }
        case SNAPSHOT_VISIBLE:
            // No updateSize here: layoutForSnapshotsPanel does it when the panel reports a change.
            snapshotsPanel.setShown ((bool) value, false);
            break;
        case ANALYSER_ON_OFF:
            // Reads the switch from the store and not from the chart's visibility, so the store
            // must already hold the new value.
            updateSize();
            chartView.setVisible ((bool) value);
            break;
        case ANALYSER_HEIGHT:
            updateSize();
            break;
        case HINTS_VISIBLE:
            updateSize();
            hintBar.setVisible ((bool) value);
            break;
        default:
            break;
    }
}

void KVQqAudioProcessorEditor::refreshFromStore()
{
    lightSnapshot (manager->getAutomatableValue (SNAPSHOT));
    // This path does not set applyingStoreChange, so a new height is applied straight away.
    for (int index : { SCALE_FACTOR, ANALYSER_ON_OFF, ANALYSER_HEIGHT, SNAPSHOT_VISIBLE, HINTS_VISIBLE })
        applyNonAutomatable (index, manager->getNonAutomatableValue (index));
}

//==============================================================================
void KVQqAudioProcessorEditor::layoutForSnapshotsPanel()
{
    const bool hidden = snapshotsPanel.getState() == juce::VtSnapshotsAnimated::hidden;
    snapshotsPanel.setVisible (! hidden);
    updateSize();
    // In the doubled space: 50 with the panel hidden, 50 + 180 = 230 with the panel at its full
    // height.
    mainView.setTopLeftPosition (0, menuBar.getY() + menuBar.getHeight() + (hidden ? 0 : snapshotsPanel.getHeight()));
}

void KVQqAudioProcessorEditor::selectSnapshot (int n)
{
    // The button is not lit here; lightSnapshot does that from the store's value.
    juce::VtOpenGestures (manager, nullptr).write (SNAPSHOT, (float) n);
}

void KVQqAudioProcessorEditor::toggleSnapshotsPanel()
{
    const bool shown = (bool) manager->getNonAutomatableValue (SNAPSHOT_VISIBLE);
    manager->setNonAutomatableValue (this, SNAPSHOT_VISIBLE, ! shown);
    snapshotsPanel.setShown (! shown, true);
}
