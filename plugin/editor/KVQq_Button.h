#pragma once

#include <JuceHeader.h>
#include "library/processor/VtClock.h"
#include "library/editor/VtOpenGestures.h"
#include "library/widgets/VtViewRefresh.h"
#include "library/widgets/Vt_ComponentWithHint.h"
#include "plugin/editor/ButtonDarkDiode.h"
#include "plugin/editor/ButtonLightDiode.h"
#include "plugin/editor/DiodeLabel.h"
#include "plugin/editor/KVQq_ToggleButton.h"
#include <atomic>
#include <functional>

/** A hardware-style button bound to one automatable parameter: push areas at
    the bottom, dark sockets above them, the red lamp over the selected socket,
    a caption under the button and (for switches) a label over each socket.
    The button draws nothing itself: its looks are its parts.

    Writes name the button as source and are bracketed by a gesture; changes of
    the parameter from elsewhere move the button without writing back. A store
    notification from another thread is handed to the message thread, which
    re-reads the store. */
class KVQq_Button : public juce::Vt_ComponentWithHint<juce::Component>,
                    public juce::Timer,
                    public juce::VtParamsManager::AutomatableParamListener
{
public:
    static constexpr int repeatMs = 350;
    enum ClickMode
    {
        toggleMode = 0,
        stepMode = 1
    };

    ~KVQq_Button() override;

    void attach (juce::VtParamsManager* manager, const int& index);
    /** Adds the button, its caption and its position labels to parent and wires
        the mouse listeners; nothing for a null parent. */
    void addToParent (juce::Component* parent);
    void setCaption (const juce::String& text);
    void setButtonState (bool on);

    /** A push area was clicked (or flipped by a drag or the repeat). */
    virtual void innerButtonClicked (juce::Button* pushArea);

    void setClock (const juce::VtClock& newClock) { clock = &newClock; }

    //==============================================================================
    bool getValue() const noexcept { return value; }
    int getParameterIndex() const noexcept { return parameterIndex; }
    int getClickMode() const noexcept { return clickMode; }
    int getNumPositions() const noexcept { return (int) positionCount; }
    int getNumPushAreas() const noexcept { return innerButtons.size(); }
    KVQq_ToggleButton& getPushArea (int i) const { return *innerButtons[i]; }
    ButtonDarkDiode& getSocket (int i) const { return *diodes[i]; }
    DiodeLabel& getPositionLabel (int i) const { return *positionLabels[i]; }
    ButtonLightDiode& getLamp() const noexcept { return *lamp; }
    juce::Label& getCaption() noexcept { return caption; }
    int getLastPressedButton() const noexcept { return lastPressedButton.load(); }
    /** Whether a component is one of the button's siblings in the parent (its
        caption or a position label). */
    bool ownsSibling (const juce::Component* c) const;

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    /** The caption and the labels live in the parent: they follow a move. */
    void moved() override { resized(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void timerCallback() override {}
    void automatableParamChanged (int index, float value) override;

    /** Step mode: a held push area repeats its step every repeatMs on the clock. */
    void startRepeat();
    void stopRepeat();
    bool isRepeating() const { return isTimerRunning(); }

protected:
    KVQq_Button (const juce::int64& innerButtonCount, const juce::int64& positionCount);

    class DescrLabel : public juce::Label
    {
    public:
        DescrLabel() : juce::Label ({}, {}) {}
    };

    /** The socket the lamp sits on. */
    virtual int selectedSocket() const { return 0; }
    /** Follows a change of a parameter the button listens to (message thread). */
    virtual void followStore (int index, float newValue);
    /** Re-reads the store on the message thread after an off-thread change. */
    virtual void refreshFromStore();
    /** Whether the repeat is due; moves the next due time on when it is. */
    bool repeatDue();
    /** A store value, 0 for an index outside the store. */
    float storeValue (int index) const;
    bool isValidIndex (int index) const;
    /** The values as one edit of the user's, with this button as source. */
    void writeAsOneEdit (const std::vector<juce::VtOpenGestures::Write>& writes) { gestures.write (writes); }
    void placeLamp();

    const juce::int64 innerButtonCount;
    const juce::int64 positionCount;
    juce::OwnedArray<KVQq_ToggleButton> innerButtons;
    juce::OwnedArray<ButtonDarkDiode> diodes;
    juce::OwnedArray<DiodeLabel> positionLabels;
    std::unique_ptr<ButtonLightDiode> lamp;
    bool value = false;
    DescrLabel caption;
    std::atomic<int> lastPressedButton { 0 };
    juce::VtParamsManager* manager = nullptr;
    int parameterIndex = -1;
    int clickMode = toggleMode;
    bool productLookAndFeel = false;
    juce::Font labelFont;
    juce::VtViewRefresh refresh { [this] { refreshFromStore(); } };

private:
    juce::VtOpenGestures gestures { nullptr, this };
    const juce::VtClock* clock = &juce::VtClock::monotonic();
    double nextRepeatAt = 0.0;
    juce::Component::SafePointer<juce::Component> parent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQq_Button)
};
