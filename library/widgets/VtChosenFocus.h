#pragma once

#include <JuceHeader.h>

namespace juce
{

/** The control the user chose for the keys in an area (a plug-in editor),
    held whatever the host's window does with the keyboard focus.

    A host whose window manager gives the host's window X focus on every click
    (Ardour under openbox) takes focus from the embedded editor between a
    click and the keys that follow it. JUCE drops a focus request its window
    cannot grant at once, and when the window gets focus back it hands it to
    the component that had it at the last loss, or, with none, to the first
    control in focus order: keys then move a control nobody clicked, and a
    value typed into an open box goes to the knob under it.

    The choice is kept here instead: the control that takes focus on the last
    press in the area (none for a press on no control: the chart, a panel),
    the text editor of a value box while the box is open, and where Tab moves
    focus. JUCE's own focus then only carries the choice out:
    - a key that reaches a control other than the chosen one goes to the
      chosen one, which takes focus: a control that edits with keys asks
      before it acts (handOn), with none chosen such a key is dropped; any
      other key the area hears first (an open box is modal, so JUCE gives
      keys to the box's label, not its text editor);
    - focus handed back to the component remembered from the last loss goes
      to the chosen one at once, or, with none, away (focusCameIn, which the
      owner calls when focus comes into the area);
    - focus that moves to another component of the area while a box is open
      goes back to the box once the desktop tells of it (the window can
      hand focus back without the area losing it first), so the box shows
      its selection and caret.
    Message thread only.
*/
class VtChosenFocus : private MouseListener,
                      private KeyListener,
                      private FocusChangeListener
{
public:
    /** Whatever holds one for the components inside it. */
    struct Owner
    {
        virtual ~Owner() = default;
        virtual VtChosenFocus& chosenFocus() noexcept = 0;
    };

    explicit VtChosenFocus (Component& area);
    ~VtChosenFocus() override;

    /** The one of the nearest owner around c; nullptr outside any. */
    static VtChosenFocus* around (Component& c);

    /** Chooses a value box's text editor for as long as the box is open. */
    void chooseOpenBox (Component& textEditor);

    /** Where keys go now: an open box, else the control pressed last; nullptr for none. */
    Component* chosen() const;

    /** Called by a control before it acts on a key. False when the key is
        the receiver's own; true when it was handed to the chosen control or
        dropped (with none chosen, a key the receiver edits with). */
    bool handOn (Component& receiver, const KeyPress& key, bool receiverEditsWithIt);

    /** Called by the owner when focus comes into the area (its
        focusOfChildComponentChanged, once it holds focus). */
    void focusCameIn (Component::FocusChangeType cause);

private:
    void mouseDown (const MouseEvent&) override;
    bool keyPressed (const KeyPress&, Component*) override;
    void globalFocusChanged (Component* focused) override;
    void moveFocusTo (Component* target);

    Component& area;
    Component::SafePointer<Component> pressed, openBox;
    bool pressedOnce = false;

    JUCE_DECLARE_NON_COPYABLE (VtChosenFocus)
};

} // namespace juce
