#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"
#include "library/widgets/VtChosenFocus.h"
#include "library/widgets/platform/VtX11EventQueueWatch.h"

namespace juce
{

/** Base of a plug-in editor: a small table of editor-local values, kept in the
    store's own record type, one of which may be designated the editor's scale
    factor so that components deep inside read it without knowing the product.
    It keeps the control the user chose for the keys (VtChosenFocus) for
    every control inside it, and while it is open no X event waits unseen in
    Xlib's queue (VtX11EventQueueWatch). Message thread only. */
class VtPluginEditor : public AudioProcessorEditor,
                       public VtChosenFocus::Owner
{
public:
    explicit VtPluginEditor (AudioProcessor& owner);
    ~VtPluginEditor() override;

    /** Appends a value; its index is the previous count. */
    void addEditorParameter (const var& initialValue);
    /** Stores the value and tells every listener of the index but the source.
        An index outside the table does nothing. */
    virtual void setEditorParameterValue (VtParamsManager::NonAutomatableParamListener* source, int index, const var& value);
    /** A copy of the value; a void var for an index outside the table. */
    var getEditorParameterValue (int index) const;

    void addEditorParameterListener (VtParamsManager::NonAutomatableParamListener* listener, int index);
    void removeEditorParameterListener (VtParamsManager::NonAutomatableParamListener* listener, int index);

    int getNumEditorParameters() const noexcept { return editorValues.size(); }

    /** The value designated as the scale: 1.0 while none is, 0.0 when the
        designation names no value. */
    float getScaleFactor() const;

    VtChosenFocus& chosenFocus() noexcept override { return chosen; }
    void focusOfChildComponentChanged (FocusChangeType cause) override;

protected:
    /** Designates the editor-local value that holds the scale (-1: none). */
    void setScaleValueIndex (int index) noexcept { scaleValueIndex = index; }

private:
    int scaleValueIndex = -1;
    OwnedArray<VtParamsManager::NonAutomatableParameter> editorValues;
    VtChosenFocus chosen { *this };
    VtX11EventQueueWatch eventQueueWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtPluginEditor)
};

} // namespace juce
