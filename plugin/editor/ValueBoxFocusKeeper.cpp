/*
 * Listens to one label and, when its editor opens, hands that editor to the VtChosenFocus around
 * the box, if there is one.
 */
#include "plugin/editor/ValueBoxFocusKeeper.h"
#include "library/widgets/VtChosenFocus.h"

using namespace juce;

ValueBoxFocusKeeper::ValueBoxFocusKeeper (Label& b) : box (b)
{
    box.addListener (this);
}

ValueBoxFocusKeeper::~ValueBoxFocusKeeper()
{
    box.removeListener (this);
}

void ValueBoxFocusKeeper::editorShown (Label*, TextEditor& editor)
{
    if (auto* chosen = VtChosenFocus::around (box))
        chosen->chooseOpenBox (editor);
}
