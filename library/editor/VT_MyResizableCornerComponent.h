#pragma once

#include "library/editor/VT_ComponentBoundsConstrainer.h"
#include "library/params/VtParamsManager.h"
#include <atomic>

namespace juce
{

/** The triangular handle at the lower right of an editor that the host may
    not resize. A drag does not resize the editor: it turns the horizontal
    distance into a GUI scale within the constrainer's range and writes it to
    SCALE FACTOR, which the editor follows. A press with Ctrl writes 1.0. Any
    press closes the analyser settings window. The triangle shows only while
    the mouse is over the editor (MOUSE OVER EDITOR).

    Message thread only. */
class VT_MyResizableCornerComponent : public Component,
                                      public VtParamsManager::NonAutomatableParamListener
{
public:
    // The store values the handle reads and writes.
    static constexpr int scaleFactorIndex = 3, mouseOverEditorIndex = 8, analyserSettingsOpenIndex = 44;

    VT_MyResizableCornerComponent (Component* componentToScale, VtParamsManager* manager);
    ~VT_MyResizableCornerComponent() override;

    void setSizeLimits (int designWidth, int designHeight, int minimumWidth, int minimumHeight,
                        int maximumWidth, int maximumHeight);
    void setFixedAspectRatio (double ratio);
    const VT_ComponentBoundsConstrainer& getConstrainer() const noexcept { return constrainer; }

    void nonAutomatableParamChanged (int index, const var& value) override;

    void mouseExit (const MouseEvent&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (Graphics&) override;
    void resized() override;

private:
    Component::SafePointer<Component> target;
    VT_ComponentBoundsConstrainer constrainer;
    VtParamsManager* manager;
    Rectangle<int> pressBounds;
    Path cornerPath;
    std::atomic<bool> mouseOverEditor { false };
    bool ctrlPressActive = false;

    JUCE_DECLARE_NON_COPYABLE (VT_MyResizableCornerComponent)
};

} // namespace juce
