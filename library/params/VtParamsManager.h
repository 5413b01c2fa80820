#pragma once

#include <JuceHeader.h>
#include "library/params/VtHostWriteWatch.h"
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

    Each automatable value is read from one place: the word of its host
    parameter (or the record's own atomic when it has none), which every
    reader (audio thread, state writer, host, views) reads without a lock.
    Telling the listeners is a separate step on the message thread that never
    writes a value back, so no notification can undo a write that came after
    the value it carries. A store that keeps more than the values (snapshots,
    history) orders host writes with its own changes by overriding hostWrote.

    Listener lists and gesture counters belong to the message thread.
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
        AutomatableParameter (VtParamsManager& manager, int index, AudioProcessorParameter* hostParameter, float initialValue);

        /** Clears timedGesture and ends one gesture with no source. Nothing in
            the product starts this timer (every gesture it opens, it closes);
            it stays for code built on the store that opens a gesture it cannot
            close itself and wants it closed after a quiet spell. */
        void timerCallback() override;

        AudioProcessorParameter* hostParameter;
        VtListenerArray<AutomatableParamListener> listeners;
        VtParamsManager& store;
        const int index;
        std::atomic<float> value;         // the value when no VtDawParameter holds it
        VtDawParameter* mirror = nullptr; // holds the value when set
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

    AudioProcessor* getOwner() const noexcept { return owner; }

    /** Appends a record mirrored by hostParameter (not owned). A VtDawParameter
        or VtDawParameter232P gives the record its initial value and becomes its
        first listener. */
    void addAutomatableParameter (AudioProcessorParameter* hostParameter);
    void addNonAutomatableParameter (const var& initialValue);

    int getNumAutomatableParameters() const noexcept { return automatable.size(); }
    int getNumNonAutomatableParameters() const noexcept { return nonAutomatable.size(); }
    AudioProcessorParameter* getHostParameter (int index) const;

    /** 0.0 for an unknown index. */
    float getAutomatableValue (int index) const;
    /** A copy; var (-1) for an unknown index. Safe from any thread: values are
        copied and replaced under a short spin flag, so a host thread saving
        state never reads a var while the message thread replaces it. */
    var getNonAutomatableValue (int index) const;
    /** Open gestures on the index; 0 for an unknown index. */
    int getGestureCount (int index) const;

    /** A host wrote a value through the parameter (any thread, the audio
        thread included): must not lock, allocate or wait. Here the value is
        held at once and the listeners are told on the message thread. */
    virtual void hostWrote (VtDawParameter& parameter, float normalised, float realValue) noexcept;

    void addAutomatableListener (AutomatableParamListener*, int index, bool silent);
    void removeAutomatableListener (AutomatableParamListener*, int index);
    void addNonAutomatableListener (NonAutomatableParamListener*, int index, bool silent);
    void removeNonAutomatableListener (NonAutomatableParamListener*, int index);

    virtual void setAutomatableValue (AutomatableParamListener* source, int index, float value);
    virtual void beginGesture (AutomatableParamListener* source, int index);
    virtual void endGesture (AutomatableParamListener* source, int index);
    virtual void setNonAutomatableValue (NonAutomatableParamListener* source, int index, var value);

    /** Tells the listeners of every host write they have not heard of yet
        (message thread). Runs by itself, posted by the host-write watch a few
        milliseconds after a write; tests may call it. */
    virtual void deliverPendingHostWrites();

    /** Whether deliverPendingHostWrites has anything to do. Any thread: the
        watching thread asks it, so it reads atomics only and calls nothing virtual. */
    bool hasPendingHostWrites() const noexcept { return pendingCheck != nullptr ? pendingCheck() : hostWritesToTell.load(); }

    /** Tells every listener but the source the value the index holds now,
        without writing it (message thread). */
    void announceAutomatableValue (AutomatableParamListener* source, int index);

    /** Tells every listener the value a non-automatable index holds now (message thread). */
    virtual void announceNonAutomatableValue (int index);

    /** Puts a value where every reader sees it without telling anyone: for a
        store that applies its changes in an order of its own and tells the
        listeners afterwards. Any thread; no lock. */
    void setAutomatableValueQuietly (int index, float value);
    /** As above for a non-automatable value; false when it held that value already. */
    bool setNonAutomatableValueQuietly (int index, var value);

protected:
    /** For a store that keeps its host writes itself (overriding hostWrote):
        what has it deliver. Atomics only; set in its constructor before the
        first parameter is added, and such a store stops the watch first thing
        in its destructor, while what the check reads still exists. */
    void setPendingHostWritesCheck (std::function<bool()> check) { pendingCheck = std::move (check); }
    /** Ends the watch that posts deliverPendingHostWrites (message thread). */
    void stopWatchingHostWrites() { hostWriteWatch.reset(); }

    AutomatableParameter* getAutomatableRecord (int index) const { return automatable[index]; }
    /** Tells every listener but the source this value of the index (message thread). */
    void tell (int index, AutomatableParamListener* source, float value);

private:
    AudioProcessor* owner;
    OwnedArray<AutomatableParameter> automatable;
    OwnedArray<NonAutomatableParameter> nonAutomatable;

    void writeValue (AutomatableParameter&, float value);

    Array<VtDawParameter*> dawParameters;
    VtSpinFlag valueGuard;
    // Host writes from other threads only raise a flag; the watch has it collected.
    std::atomic<bool> hostWritesToTell { false };
    std::function<bool()> pendingCheck;
    std::unique_ptr<VtHostWriteWatch::Watch> hostWriteWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtParamsManager)
};

} // namespace juce
