#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"

namespace juce
{

/** The host's view of one automatable value of a VtParamsManager.

    Holds the normalised value for the host. Host writes (any thread, the audio
    thread included) only swap an atomic and raise a flag; the store is written
    later on the message thread. Store changes made by anyone else are passed on
    to the host, with the host's gestures around them.
*/
class VtDawParameter : public AudioProcessorParameter,
                       private AsyncUpdater,
                       public VtParamsManager::AutomatableParamListener
{
public:
    VtDawParameter (VtParamsManager* store, int index, const String& name,
                    NormalisableRange<double> range, float defaultValue, int versionHint);
    ~VtDawParameter() override;

    //==============================================================================
    float getValue() const override                      { return value.load(); }
    void setValue (float newValue) override;
    float getDefaultValue() const override               { return defaultValue; }
    String getName (int) const override                  { return name; }
    String getLabel() const override                     { return label; }
    String getText (float normalised, int maximumLength) const override;
    float getValueForText (const String& text) const override;
    bool isMetaParameter() const override                { return isMeta; }
    Category getCategory() const override                { return (Category) category; }

    //==============================================================================
    /** Has no effect once the parameter was handed to the host. */
    void setMetaParameter (bool shouldBeMeta);
    void setAddedToProcessor() noexcept                  { addedToProcessor = true; }
    bool isAddedToProcessor() const noexcept             { return addedToProcessor; }

    int getParamIndex() const noexcept                   { return index; }
    const NormalisableRange<double>& getRange() const noexcept { return range; }

    /** The current value in real units, as the store would receive it. */
    float getRealValue() const                           { return hostValueToReal (value.load()); }

    /** Runs on the message thread: hands a pending host write to the store. */
    void deliverPendingHostWrite();
    bool hasPendingHostWrite() const noexcept            { return hostWritePending.load(); }

    std::function<String (float normalised, int maximumLength)> valueToText;

protected:
    /** Maps a host value into the real value the store receives. */
    virtual float hostValueToReal (float normalised) const;
    float realToNormalised (double real) const;

    VtParamsManager* store;
    const int index;
    NormalisableRange<double> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    bool addedToProcessor = false;
    String name, label;
    int category = 0;
    bool isMeta = false;
    int decimals = 2;

private:
    void handleAsyncUpdate() override                    { deliverPendingHostWrite(); }
    void automatableParamChanged (int index, float realValue) override;
    void automatableParamGesture (int index, bool starting) override;

    std::atomic<bool> hostWritePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtDawParameter)
};

} // namespace juce
