#include "plugin/editor/ValueBoxFocusKeeper.h"

using namespace juce;

ValueBoxFocusKeeper::ValueBoxFocusKeeper (Label& b) : box (b)
{
    box.addListener (this);
}

ValueBoxFocusKeeper::~ValueBoxFocusKeeper()
{
    box.removeListener (this);
    stopListening();
}

void ValueBoxFocusKeeper::editorShown (Label*, TextEditor&)
{
    if (! listening)
        Desktop::getInstance().addFocusChangeListener (this);
    listening = true;
}

void ValueBoxFocusKeeper::stopListening()
{
    if (listening)
        Desktop::getInstance().removeFocusChangeListener (this);
    listening = false;
}

void ValueBoxFocusKeeper::globalFocusChanged (Component* focused)
{
    // Focus that leaves the editor the ordinary way closes the box first; one
    // that moves to another control of the same window while the box is still
    // open was handed back by the window regaining focus.
    auto* editor = box.getCurrentTextEditor();
    if (editor == nullptr || focused == nullptr || focused == editor || ! editor->isShowing())
        return;

    if (auto* window = box.getTopLevelComponent(); window != nullptr && window->isParentOf (focused))
        editor->grabKeyboardFocus();
}
