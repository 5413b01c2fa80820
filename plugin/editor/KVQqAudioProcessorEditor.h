#pragma once

#include "library/editor/VtPluginEditor.h"
#include "library/editor/VT_MyResizableCornerComponent.h"
#include "library/widgets/VtViewRefresh.h"
#include "library/widgets/VtWindowShown.h"
#include "plugin/chart/KvqqChartView.h"
#include "plugin/editor/HintBar.h"
#include "plugin/editor/KVQq_LAF.h"
#include "plugin/editor/MainView.h"
#include "plugin/editor/MenuBar.h"
#include "plugin/editor/ProcessorMenuBarLink.h"
#include "plugin/editor/VtSnapshotsAnimated.h"

class KVQqPluginInstance;

/** The plug-in's window content: the snapshot panel, the unit's front panel,
    the EQ chart, the menu bar, the hint strip and the resize corner.

    The editor sizes itself: 1332 design pixels wide and one of sixteen design
    heights (by which of snapshot panel, chart at one of three heights and
    hint strip are open), both times the GUI scale (SCALE FACTOR, read through
    vtScaleFactor). The host may not resize it. The menu bar, snapshot panel
    and main view are laid out once at twice the design size and shown through
    a transform of scale / 2; the chart, hint strip and corner are placed in
    real pixels.

    Message thread only. A store listener called on another thread (a host
    restoring state) asks for a refresh that re-reads the store on the message
    thread. A size change heard from the store (a host restoring state, the
    resize corner, the menus) is applied on a later turn of the message loop,
    never inside the call that changed the store: a host that restores state
    while the editor is open is inside its own setState then, and resizing
    its window from in there leaves the host's embedding with a message that
    outlives the editor when it is closed at once. The editor's own layout
    changes (the snapshot strip's slide) resize at once.

    While the host hides the editor's window (VtWindowShown) nothing in it
    takes frames or repaints; the analyser catches up at the first paint after. */
class KVQqAudioProcessorEditor : public juce::VtPluginEditor,
                                 public juce::VtParamsManager::NonAutomatableParamListener,
                                 public juce::VtParamsManager::AutomatableParamListener
{
public:
    static constexpr int designWidth = 1332;

    /** What the open areas and the scale make of the editor and its real-pixel children. */
    struct Layout
    {
        int sizeKey;        // 1..16
        float designHeight; // at scale 1
        int width, height;
        juce::Rectangle<int> chart, hintBar, corner;

        /** From the stored values as they stand; an ANALYSER HEIGHT outside 0..2 counts as 0. */
        static Layout compute (const juce::var& scaleFactor, bool snapshots, bool analyser, int analyserHeight, bool hints);
    };

    KVQqAudioProcessorEditor (KVQqPluginInstance& processor, KVQqParamsManager* manager);
    ~KVQqAudioProcessorEditor() override;

    Layout currentLayout() const;
    /** Sizes the editor for the stored values: now, or on a later turn when
        called while a store change is being applied. */
    void updateSize();
    bool isResizePending() const { return pendingResize.isRefreshPending(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    int getControlParameterIndex (juce::Component&) override;

    void automatableParamChanged (int index, float value) override;
    void nonAutomatableParamChanged (int index, const juce::var& value) override;

    void layoutForSnapshotsPanel();
    void selectSnapshot (int n);
    void toggleSnapshotsPanel();

    // The children, for tests and benchmarks.
    juce::VtSnapshotsAnimated& getSnapshotsPanel() noexcept { return snapshotsPanel; }
    MainView& getMainView() noexcept { return mainView; }
    KvqqChartView& getChartView() noexcept { return chartView; }
    MenuBar& getMenuBar() noexcept { return menuBar; }
    juce::VtWindowShown& getWindowShown() noexcept { return windowShown; }
    HintBar& getHintBar() noexcept { return hintBar; }
    juce::VT_MyResizableCornerComponent& getResizeCorner() noexcept { return resizeCorner; }
    int getResetModifiers() const noexcept { return resetModifiers; }
    int getFineModifiers() const noexcept { return fineModifiers; }

private:
    void applyNonAutomatable (int index, const juce::var& value);
    void lightSnapshot (float value);
    void refreshFromStore();
    void pointerLeft();
    void lookForThePointerAfterTheModal();

    KVQqParamsManager* manager;
    KVQq_LAF lookAndFeel;
    juce::VtSnapshotsAnimated snapshotsPanel;
    MainView mainView;
    KvqqChartView chartView;
    ProcessorMenuBarLink menuBarLink;
    MenuBar menuBar;
    HintBar hintBar;
    juce::VT_MyResizableCornerComponent resizeCorner;
    int lastSizeKey = 0;
    int resetModifiers = 0, fineModifiers = 0;
    juce::VtViewRefresh refresh { [this] { refreshFromStore(); } };
    bool applyingStoreChange = false;
    juce::VtViewRefresh pendingResize { [this] { updateSize(); } };
    // While the host hides the window: no frames, no repaints.
    juce::VtWindowShown windowShown { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqAudioProcessorEditor)
};
