#pragma once

#include "library/hid/HidDeviceIo.h"

#include <atomic>
#include <memory>

namespace juce
{

class HidManager;

/** Open and close requests travel through this state: anyone may write
    openRequested or closeRequested; only the I/O thread writes closed and open. */
enum class HidDeviceState : int32
{
    closed = 0,
    openRequested = 1,
    open = 2,
    closeRequested = 3
};

/** One attached unit. Records are shared: the manager's device array holds one
    reference, and a record removed by a rescan stays alive for as long as the I/O
    thread still has to close it or anyone else (a unit table) holds a Ptr. */
class HidDevice : public ReferenceCountedObject
{
public:
    using Ptr = ReferenceCountedObjectPtr<HidDevice>;

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** I/O thread, device lock held. payload is the input report without its
            id byte. To answer, write at most (output report length - 1) bytes to
            *reply and set *replySize to their number; it starts at -1 (no reply). */
        virtual void reportReceived (const uint8* payload, int length, uint8** reply, int* replySize) = 0;

        /** True after the device was opened; false when it is closed, fails or is removed. */
        virtual void connectionStateChanged (bool connected) { ignoreUnused (connected); }

        /** I/O thread, device lock held: a reply written to the open device
            failed, so the device never got it. */
        virtual void writeFailed() {}
    };

    HidDevice (std::unique_ptr<HidDeviceIo>, HidManager& owner);
    ~HidDevice() override;

    /** Both take the device lock. */
    void addListener (Listener*);
    void removeListener (Listener*);
    bool hasListener (Listener*) const;
    int getNumListeners() const;

    HidDeviceState getState() const noexcept { return state.load(); }
    HidDeviceState exchangeState (HidDeviceState s) noexcept { return state.exchange (s); }
    bool compareExchangeState (HidDeviceState expected, HidDeviceState desired) noexcept
    {
        return state.compare_exchange_strong (expected, desired);
    }

    void requestOpen() noexcept { exchangeState (HidDeviceState::openRequested); }
    void requestClose() noexcept { exchangeState (HidDeviceState::closeRequested); }

    int64 getSerialNumber() const noexcept { return serialNumber.load (std::memory_order_relaxed); }
    void setSerialNumber (int64 serial) noexcept { serialNumber.store (serial, std::memory_order_relaxed); }

    const String& getPath() const noexcept { return io->path; }

    /** True once a rescan has dropped the device; it then counts as absent. */
    bool isRemoved() const noexcept { return removed.load(); }

    HidManager& getManager() const noexcept { return manager; }
    const CriticalSection& getLock() const noexcept;

private:
    friend class HidManager;

    /** Calls each listener in order, coping with listeners that remove themselves. */
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        for (int i = 0; i < listeners.size(); ++i)
        {
            auto* listener = listeners.getUnchecked (i);
            callback (*listener);

            if (i < listeners.size() && listeners.getUnchecked (i) != listener)
                --i;
        }
    }

    std::unique_ptr<HidDeviceIo> io;
    std::atomic<HidDeviceState> state { HidDeviceState::closed };
    Array<Listener*> listeners;
    std::atomic<int64> serialNumber { -1 };
    std::atomic<bool> removed { false };
    HidManager& manager;

    JUCE_DECLARE_NON_COPYABLE (HidDevice)
};

} // namespace juce
