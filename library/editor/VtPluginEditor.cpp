/*
 * Holds editor-local values in a table that callers set, read and listen to by index. Indices
 * follow the order of addition, so a value must be added before it is used: calls for an absent
 * index have no effect. The scale factor is read from the same table.
 */
#include "library/editor/VtPluginEditor.h"
#include "library/widgets/platform/VtX11ErrorTrap.h"

namespace juce
{

VtPluginEditor::VtPluginEditor (AudioProcessor& owner) : AudioProcessorEditor (owner)
{
    // Before the editor's window exists: every X call it leads to is guarded.
    VtX11ErrorTrap::install();
}

VtPluginEditor::~VtPluginEditor()
{
    editorValues.clear();
}

void VtPluginEditor::focusOfChildComponentChanged (FocusChangeType cause)
{
    // This is also called when focus leaves, so only focus now inside the editor is passed on.
    if (hasKeyboardFocus (true))
        chosen.focusCameIn (cause);
}

void VtPluginEditor::addEditorParameter (const var& initialValue)
{
    editorValues.add (new VtParamsManager::NonAutomatableParameter (initialValue));
}

void VtPluginEditor::setEditorParameterValue (VtParamsManager::NonAutomatableParamListener* source, int index, const var& value)
{
    auto* record = editorValues[index];

    if (record == nullptr)
        return;

    // Stored before the calls, so a listener that reads the index back gets the new value.
    record->value = value;
    record->listeners.call ([&] (VtParamsManager::NonAutomatableParamListener* l) {
        if (l != source)
            l->nonAutomatableParamChanged (index, var (value));
    });
}

var VtPluginEditor::getEditorParameterValue (int index) const
{
    if (auto* record = editorValues[index])
        return record->value;

    return {};
}

void VtPluginEditor::addEditorParameterListener (VtParamsManager::NonAutomatableParamListener* listener, int index)
{
    if (auto* record = editorValues[index])
        record->listeners.add (listener);
}

void VtPluginEditor::removeEditorParameterListener (VtParamsManager::NonAutomatableParamListener* listener, int index)
{
    if (auto* record = editorValues[index])
        record->listeners.remove (listener);
}

float VtPluginEditor::getScaleFactor() const
{
    if (scaleValueIndex < 0)
        return 1.0f;

    if (auto* record = editorValues[scaleValueIndex])
        return (float) (double) record->value;

    // With two values and a scale index of 2, the lookup gives null and this returns 0.0, which
    // vtScaleFactor reads as 1.
    return (float) (double) var();
}

} // namespace juce
