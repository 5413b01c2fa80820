#pragma once

#include <JuceHeader.h>
#include "library/params/VtListenerArray.h"
#include "library/params/VtSpinFlag.h"

namespace juce
{

class VtDawParameter;

/** The value store of one plug-in instance.

    Automatable values are floats in real units, each mirrored to the host by a
    host parameter; non-automatable values are vars the host never sees. Both are
    addressed by fixed integer indices. Every change names its source listener,
    which is then not told of its own change.

    Listener lists and gesture counters belong to the message thread. Values are
    atomic, so the state writer and a state restore on a host thread may read
    and write them; other threads come in through the host parameters and
    ThreadBarierNonAutomatableParameter.
*/
class VtParamsManager
{
public:
    //==============================================================================
    class AutomatableParamListener
    {
    public:
        virtual ~AutomatableParamListener() = default;

        virtual void automatableParamChanged (int /*index*/, float /*value*/) {}

        virtual void automatableParamChangedBy (AutomatableParamListener* source, int index, float value)
        {
            if (source != this)
                automatableParamChanged (index, value);
        }

        virtual void automatableParamGesture (int /*index*/, bool /*starting*/) {}

        virtual void automatableParamGestureBy (AutomatableParamListener* source, int index, bool starting)
        {
            if (source != this)
                automatableParamGesture (index, starting);
        }
    };

    class NonAutomatableParamListener
    {
    public:
        virtual ~NonAutomatableParamListener() = default;
        virtual void nonAutomatableParamChanged (int index, const var& value) = 0;
    };

    //==============================================================================
    class AutomatableParameter : public Timer
    {
    public:
        AutomatableParameter (VtParamsManager& owner, int index, AudioProcessorParameter* hostParameter, float initialValue);

        /** Clears timedGesture and ends one gesture with no source. */
        void timerCallback() override;

        AudioProcessorParameter* hostParameter;
        VtListenerArray<AutomatableParamListener> listeners;
        VtParamsManager& store;
        const int index;
        std::atomic<float> value;   // read from any thread (state writer, restore)
        int gestureCount = 0;
        bool timedGesture = false;

        JUCE_DECLARE_NON_COPYABLE (AutomatableParameter)
    };

    struct NonAutomatableParameter
    {
        explicit NonAutomatableParameter (const var& initial) : value (initial) {}

        var value;
        VtListenerArray<NonAutomatableParamListener> listeners;

        JUCE_DECLARE_NON_COPYABLE (NonAutomatableParameter)
    };

    //==============================================================================
    explicit VtParamsManager (AudioProcessor* owner);
    virtual ~VtParamsManager();

    AudioProcessor* getOwner() const noexcept                 { return owner; }

    /** Appends a record mirrored by hostParameter (not owned). A VtDawParameter
        or VtDawParameter232P gives the record its initial value and becomes its
        first listener. */
    void addAutomatableParameter (AudioProcessorParameter* hostParameter);
    void addNonAutomatableParameter (const var& initialValue);

    int getNumAutomatableParameters() const noexcept          { return automatable.size(); }
    int getNumNonAutomatableParameters() const noexcept       { return nonAutomatable.size(); }
    AudioProcessorParameter* getHostParameter (int index) const;

    /** 0.0 for an unknown index. */
    float getAutomatableValue (int index) const;
    /** A copy; var (-1) for an unknown index. Safe from any thread: values are
        copied and replaced under a short spin flag, so a host thread saving
        state never reads a var while the message thread replaces it. */
    var getNonAutomatableValue (int index) const;
    /** Open gestures on the index; 0 for an unknown index. */
    int getGestureCount (int index) const;

    void addAutomatableListener (AutomatableParamListener*, int index, bool silent);
    void removeAutomatableListener (AutomatableParamListener*, int index);
    void addNonAutomatableListener (NonAutomatableParamListener*, int index, bool silent);
    void removeNonAutomatableListener (NonAutomatableParamListener*, int index);

    virtual void setAutomatableValue (AutomatableParamListener* source, int index, float value);
    virtual void beginGesture (AutomatableParamListener* source, int index);
    virtual void endGesture (AutomatableParamListener* source, int index);
    virtual void setNonAutomatableValue (NonAutomatableParamListener* source, int index, var value);

    /** Hands every host write still waiting to the store (message thread).
        Runs by itself every few milliseconds; tests may call it directly. */
    void deliverPendingHostWrites();

protected:
    /** Writes a value and its host parameter's copy without telling anyone:
        for a restore off the message thread, which notifies later. Any thread. */
    void setAutomatableValueQuietly (int index, float value);

    AutomatableParameter* getAutomatableRecord (int index) const     { return automatable[index]; }

private:
    AudioProcessor* owner;
    OwnedArray<AutomatableParameter> automatable;
    OwnedArray<NonAutomatableParameter> nonAutomatable;

    // Host writes from other threads only raise a flag; this collects them.
    struct HostWritePoller : Timer
    {
        explicit HostWritePoller (VtParamsManager& s) : store (s) {}
        void timerCallback() override   { store.deliverPendingHostWrites(); }
        VtParamsManager& store;
    };

    Array<VtDawParameter*> dawParameters;
    VtSpinFlag valueGuard;
    HostWritePoller hostWritePoller { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtParamsManager)
};

} // namespace juce
