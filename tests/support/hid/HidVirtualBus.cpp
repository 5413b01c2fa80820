/*
 * Plays USB HID units in memory: platforms open handles on attached units, and the units' reports
 * and the writes sent to them pass through those handles. A started read parks its buffer on the
 * handle until a queued report fills it; finished reads and writes become entries in the
 * platform's ready list, and wait() runs their completions. One mutex in the shared core guards
 * the units, handles and lists, and functions named Locked expect the caller to hold it. It is not
 * recursive, so completions and change callbacks run with it released.
 */
#include "support/hid/HidVirtualBus.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace juce
{

class HidVirtualPlatform;

namespace
{
constexpr size_t inputQueueSize = 32;

double nowMs() noexcept { return Time::getMillisecondCounterHiRes(); }

// Owned by its platform and held weakly by posted notices, so a notice that arrives after the
// platform has gone finds nothing to call.
struct ChangeHook
{
    std::function<void()> callback; // message thread only
};
}

//==============================================================================
struct HidVirtualBusCore
{
    std::mutex mutex;
    std::condition_variable outputsChanged;
    std::vector<HidVirtualUnit::Ptr> attached;
    // Raw pointers: each platform adds itself when constructed and removes itself when destroyed,
    // under the mutex, so a walk over the list never meets a dead one.
    std::vector<HidVirtualPlatform*> ports;
    int nextUnitNumber = 1;

    void detachLocked (HidVirtualUnit&);

    /** Calls fn (port, handle) for every open handle of the unit, on every port;
        the caller holds the mutex. */
    template <typename Fn>
    void forEachHandleOf (const HidVirtualUnit&, Fn&& fn);

    /** Runs change() under the mutex; when it returns true, every port hears of a
        device change, posted after the mutex is released (the callbacks may call
        back into the bus). */
    template <typename Change>
    void changeAndNotify (Change&& change)
    {
        // Stays empty when change() returns false, and then nothing is posted.
        std::vector<std::weak_ptr<ChangeHook>> hooks;

        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (change())
                hooks = hooksLocked();
        }

        postChange (hooks);
    }

private:
    std::vector<std::weak_ptr<ChangeHook>> hooksLocked() const;

    static void postChange (const std::vector<std::weak_ptr<ChangeHook>>& hooks)
    {
        for (auto& weakHook : hooks)
            MessageManager::callAsync ([weakHook] {
                // The local copy keeps the function alive while it runs, even if it replaces the
                // platform's callback.
                if (auto hook = weakHook.lock())
                    if (auto callback = hook->callback)
                        callback();
            });
    }
};

//==============================================================================
class HidVirtualPlatform final : public HidPlatform
{
public:
    explicit HidVirtualPlatform (std::shared_ptr<HidVirtualBusCore> c) : core (std::move (c))
    {
        const std::lock_guard<std::mutex> lock (core->mutex);
        core->ports.push_back (this);
    }

    ~HidVirtualPlatform() override
    {
        const std::lock_guard<std::mutex> lock (core->mutex);
        core->ports.erase (std::remove (core->ports.begin(), core->ports.end(), this), core->ports.end());
    }

    StringArray enumerate (uint16 vendorId, uint16 productId) override
    {
        const std::lock_guard<std::mutex> lock (core->mutex);
        StringArray paths;

        for (auto& unit : core->attached)
            if (unit->vendorId == vendorId && unit->productId == productId)
                paths.add (unit->path);

        return paths;
    }

    void setDeviceChangeCallback (std::function<void()> callback) override
    {
        const std::lock_guard<std::mutex> lock (core->mutex);
        hook->callback = std::move (callback);
    }

    // The first attached unit with the path decides: when it refuses, a second one under the same
    // path is not tried. Handle numbers are not reused, so a closed handle cannot come to mean a
    // newer one. The lengths are set only on success.
    Handle open (const String& path, ReportLengths& lengths) override
    {
        const std::lock_guard<std::mutex> lock (core->mutex);

        for (auto& unit : core->attached)
        {
            if (unit->path != path)
                continue;

            if (unit->refuseOpen)
                return invalidHandle;

            const auto handle = nextHandle++;
            auto& h = handles[handle];
            h.unit = unit;
            h.nextDueMs = nowMs() + unit->periodMs;
            ++unit->opens;
            lengths.input = unit->inputLength;
            lengths.output = unit->outputLength;
            return handle;
        }

        return invalidHandle;
    }

    bool startRead (Handle handle, uint8* buffer, int length, HidIoRequest& request) override
    {
        // Kept apart from the lambda's result, which tells changeAndNotify whether the set of
        // devices changed, not whether the read began.
        bool started = false;

        core->changeAndNotify ([&] {
            auto* h = find (handle);

            if (h == nullptr || h->gone || h->readPending || buffer == nullptr || length < 1)
                return false;

            started = true;
            h->readPending = true;
            h->buffer = buffer;
            h->length = length;
            h->request = &request;

            auto& unit = *h->unit;

            if (unit.vanishAfter == 0)
            {
                // Back to -1, so that the unit does not vanish again on its first read after a
                // reattach. The read is already pending here, so the unplugging completes it as
                // gone.
                unit.vanishAfter = -1;
                core->detachLocked (unit);
                return true;
            }

            deliverLocked (*h);
            return false;
        });

        return started;
    }

    // False means that nothing was started and no completion will follow; true means that the
    // outcome arrives through wait(). A stalled write completes when its handle is cancelled or
    // closed, or the unit unplugged.
    bool startWrite (Handle handle, const uint8* data, int length, HidIoRequest& request) override
    {
        const std::lock_guard<std::mutex> lock (core->mutex);
        auto* h = find (handle);

        if (h == nullptr || h->gone || data == nullptr || length < 1)
            return false;

        auto& unit = *h->unit;

        if (length > unit.outputLength || unit.writeMode == HidVirtualUnit::WriteMode::fail)
        {
            ready.push_back ({ &request, HidIoStatus::error, 0 });
            return true;
        }

        if (unit.writeMode == HidVirtualUnit::WriteMode::stall)
        {
            h->stalledWrites.push_back (&request);
            return true;
        }

        unit.outputs.push_back ({ nowMs(), std::vector<uint8> (data, data + length) });

        if (length > 1 && data[1] == HidVirtualUnit::replyMarker)
        {
            if (unit.writeMode == HidVirtualUnit::WriteMode::adopt)
                unit.adoptLocked (unit.outputs.back().bytes);
            else if (unit.writeMode == HidVirtualUnit::WriteMode::hold)
                unit.heldReplies.push_back (unit.outputs.back().bytes);
        }

        ready.push_back ({ &request, HidIoStatus::ok, length });
        core->outputsChanged.notify_all();
        return true;
    }

    void cancel (Handle handle) override
    {
        const std::lock_guard<std::mutex> lock (core->mutex);

        if (auto* h = find (handle))
            abortLocked (*h, HidIoStatus::aborted);
    }

    void close (Handle handle) override
    {
        const std::lock_guard<std::mutex> lock (core->mutex);
        auto it = handles.find (handle);

        if (it != handles.end())
        {
            // The ready entries point to the requests and not to this handle, so it can be erased
            // at once; the requests must live until wait() has completed them.
            abortLocked (it->second, HidIoStatus::aborted);
            handles.erase (it);
        }
    }

    // Each pass queues the reports that have come due, then runs what is ready, or else sleeps
    // until the next due time. Returns the number of completions run, or 0 on a wake() or
    // time-out.
    int wait (int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock (core->mutex);
        const auto deadline = nowMs() + jmax (0, timeoutMs);

        for (;;)
        {
            auto now = nowMs();
            double nextDue = deadline;

            for (auto& entry : handles)
            {
                auto& h = entry.second;
                const auto period = h.unit->periodMs;

                if (h.gone || period <= 0)
                    continue;

                // At a 10 ms period, a handle 60 ms behind catches up with seven reports; one more
                // than 100 ms behind makes a single report and starts a new schedule from now.
                if (now - h.nextDueMs > 10.0 * period)
                    h.nextDueMs = now; // fell far behind (a stalled thread): don't burst

                while (h.nextDueMs <= now)
                {
                    enqueueLocked (h);
                    h.nextDueMs += period;
                }

                // Serves at most one report, as delivery ends the pending read; the others stay
                // queued for later reads.
                deliverLocked (h);
                nextDue = jmin (nextDue, h.nextDueMs);
            }

            if (! ready.empty())
            {
                // Taken out of the member so that a completion can start a read or write, which
                // locks the mutex and may add to ready, without disturbing this loop. A moved-from
                // vector has no specified content, hence the clear().
                auto toRun = std::move (ready);
                ready.clear();
                lock.unlock();

                for (auto& c : toRun)
                    if (c.request->completion != nullptr)
                        c.request->completion (*c.request, c.status, c.bytes);

                lock.lock();

                // Counted after the whole batch has returned, so a reply written by a completion
                // is recorded before isCaughtUp() can turn true. The request itself is not touched
                // again once its completion has run.
                for (auto& c : toRun)
                    if (c.reportFrom != nullptr)
                        ++c.reportFrom->reportsHandled;

                return (int) toRun.size();
            }

            // Finished requests come first; a wake() that arrives with them, or while no thread is
            // waiting, stays set for a later call. Several wakes count as one.
            if (woken)
            {
                woken = false;
                return 0;
            }

            if (now >= deadline)
                return 0;

            // The extra microsecond keeps a remainder below one microsecond from becoming a zero
            // wait: 2.5 ms left gives 2501. An early or spurious wake-up just makes another pass.
            wakeUp.wait_for (lock, std::chrono::microseconds ((int64) ((nextDue - now) * 1000.0) + 1));
        }
    }

    void wake() override
    {
        const std::lock_guard<std::mutex> lock (core->mutex);
        woken = true;
        wakeUp.notify_all();
    }

    //==============================================================================
    struct VirtualHandle
    {
        HidVirtualUnit::Ptr unit;
        // Never cleared: after the unit is reattached, this handle stays dead and the unit has to
        // be opened again.
        bool gone = false;
        bool readPending = false;
        uint8* buffer = nullptr;
        int length = 0;
        HidIoRequest* request = nullptr;
        std::deque<std::vector<uint8>> input;
        std::vector<HidIoRequest*> stalledWrites;
        double nextDueMs = 0;
    };

    struct Completion
    {
        HidIoRequest* request;
        HidIoStatus status;
        int bytes;
        HidVirtualUnit::Ptr reportFrom = nullptr; // a report delivered to a read
    };

    VirtualHandle* find (Handle handle)
    {
        auto it = handles.find (handle);
        return it != handles.end() ? &it->second : nullptr;
    }

    // A 33rd unread report pushes out the oldest. The report is built now, so later changes to the
    // payload do not reach the ones already queued.
    void enqueueLocked (VirtualHandle& h)
    {
        if (h.input.size() >= inputQueueSize)
            h.input.pop_front();

        h.input.push_back (h.unit->makeReportLocked());
    }

    // Does nothing unless a read and a report are both there, so it may be called after either one
    // arrives. The copy stops at the reader's buffer while the completion carries the report's own
    // length: an 80-byte report for a 65-byte buffer copies 65 bytes and completes with 80.
    void deliverLocked (VirtualHandle& h)
    {
        if (h.gone || ! h.readPending || h.input.empty())
            return;

        const auto& report = h.input.front();
        if (! report.empty())
            std::memcpy (h.buffer, report.data(), jmin (report.size(), (size_t) h.length));
        ready.push_back ({ h.request, HidIoStatus::ok, (int) report.size(), h.unit });
        h.input.pop_front();
        h.readPending = false;

        auto& unit = *h.unit;
        ++unit.reportsDelivered;

        // After setVanishAfterReports (2), two deliveries bring this to 0 and the next startRead()
        // unplugs the unit. The count is shared by the unit's handles.
        if (unit.vanishAfter > 0)
            --unit.vanishAfter;

        wakeUp.notify_all();
    }

    // Leaves the input queue alone and only moves the pending requests to ready; the status is
    // aborted for a cancel or close and gone for an unplug.
    void abortLocked (VirtualHandle& h, HidIoStatus status)
    {
        if (h.readPending)
            ready.push_back ({ h.request, status, 0 });

        for (auto* write : h.stalledWrites)
            ready.push_back ({ write, status, 0 });

        h.readPending = false;
        h.stalledWrites.clear();
        wakeUp.notify_all();
    }

    std::shared_ptr<HidVirtualBusCore> core;
    std::shared_ptr<ChangeHook> hook = std::make_shared<ChangeHook>();
    std::condition_variable wakeUp;
    bool woken = false;
    std::map<Handle, VirtualHandle> handles;
    std::vector<Completion> ready;
    Handle nextHandle = 1;
};

//==============================================================================
template <typename Fn>
void HidVirtualBusCore::forEachHandleOf (const HidVirtualUnit& unit, Fn&& fn)
{
    // Handles of an unplugged unit are visited too until they are closed, so callers that must
    // leave them out test gone.
    for (auto* port : ports)
        for (auto& entry : port->handles)
            if (entry.second.unit.get() == &unit)
                fn (*port, entry.second);
}

void HidVirtualBusCore::detachLocked (HidVirtualUnit& unit)
{
    const auto keepAlive = unit.shared_from_this(); // the attached list may hold the last reference

    attached.erase (std::remove_if (attached.begin(), attached.end(),
                                    [&unit] (const HidVirtualUnit::Ptr& p) { return p.get() == &unit; }),
                    attached.end());
    unit.attached = false;

    forEachHandleOf (unit, [] (HidVirtualPlatform& port, HidVirtualPlatform::VirtualHandle& h) {
        if (h.gone)
            return;

        port.abortLocked (h, HidIoStatus::gone);
        h.gone = true;
        h.input.clear();
    });
}

std::vector<std::weak_ptr<ChangeHook>> HidVirtualBusCore::hooksLocked() const
{
    std::vector<std::weak_ptr<ChangeHook>> hooks;

    for (auto* port : ports)
        hooks.push_back (port->hook);

    return hooks;
}

//==============================================================================
HidVirtualUnit::HidVirtualUnit (std::shared_ptr<HidVirtualBusCore> c, const String& p, uint16 v, uint16 pr)
    : core (std::move (c)), path (p), vendorId (v), productId (pr)
{
}

HidVirtualUnit::~HidVirtualUnit() = default;

bool HidVirtualUnit::isAttached() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    return attached;
}

void HidVirtualUnit::setSerialNumber (uint32 serial)
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    setSerialNumberLocked (serial);
}

// Most significant byte first: serial 258 (0x0102) is stored as 0, 0, 1, 2.
void HidVirtualUnit::setSerialNumberLocked (uint32 serial)
{
    for (int i = 0; i < 4; ++i)
        payload[(size_t) (serialOffset + i)] = (uint8) (serial >> (8 * (3 - i)));
}

uint32 HidVirtualUnit::getSerialNumber() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    uint32 serial = 0;

    for (int i = 0; i < 4; ++i)
        serial = (serial << 8) | payload[(size_t) (serialOffset + i)];

    return serial;
}

void HidVirtualUnit::setFirmware (uint8 versionByte) { setPayloadByte (firmwareOffset, versionByte); }
void HidVirtualUnit::setFlags (uint8 flags) { setPayloadByte (flagsOffset, flags); }
uint8 HidVirtualUnit::getFlags() const { return getPayloadByte (flagsOffset); }

// An index out of range is clamped after the assertion, so 9 sets control 8, payload byte 20.
void HidVirtualUnit::setControl (int index, uint8 code)
{
    jassert (isPositiveAndBelow (index, (int) numControls));
    setPayloadByte (controlsOffset + jlimit (0, numControls - 1, index), code);
}

uint8 HidVirtualUnit::getControl (int index) const
{
    return getPayloadByte (controlsOffset + jlimit (0, numControls - 1, index));
}

// Two's complement, high byte first: -12.5 dB comes in as -125, which is 0xff83, and is stored as
// 0xff, 0x83. One lock covers both bytes, so no report carries half of a new value.
void HidVirtualUnit::setMeter (int index, int16 tenthsOfDb)
{
    const auto offset = metersOffset + 2 * jlimit (0, numMeters - 1, index);
    const auto raw = (uint16) tenthsOfDb;
    const std::lock_guard<std::mutex> lock (core->mutex);
    payload[(size_t) offset] = (uint8) (raw >> 8);
    payload[(size_t) offset + 1] = (uint8) (raw & 0xff);
}

void HidVirtualUnit::setPayloadByte (int offset, uint8 value)
{
    if (! isPositiveAndBelow (offset, (int) payloadSize))
        return;

    const std::lock_guard<std::mutex> lock (core->mutex);
    payload[(size_t) offset] = value;
}

uint8 HidVirtualUnit::getPayloadByte (int offset) const
{
    if (! isPositiveAndBelow (offset, (int) payloadSize))
        return 0;

    const std::lock_guard<std::mutex> lock (core->mutex);
    return payload[(size_t) offset];
}

std::array<uint8, HidVirtualUnit::payloadSize> HidVirtualUnit::getPayload() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    return payload;
}

void HidVirtualUnit::setReportPeriodMs (int milliseconds)
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    periodMs = jmax (0, milliseconds);
    rescheduleLocked();
}

// Counts the new period from now; otherwise a change from 1000 ms to 10 would wait out the old due
// time. The threads are notified without setting woken, so a sleeping wait() recomputes its due
// time and does not return.
void HidVirtualUnit::rescheduleLocked()
{
    const auto due = nowMs() + periodMs;

    core->forEachHandleOf (*this, [due] (HidVirtualPlatform&, HidVirtualPlatform::VirtualHandle& h) { h.nextDueMs = due; });

    for (auto* port : core->ports)
        port->wakeUp.notify_all();
}

void HidVirtualUnit::setReportLengths (int input, int output)
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    inputLength = jmax (0, input);
    outputLength = jmax (0, output);
}

void HidVirtualUnit::setDeliveredLength (int bytes)
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    deliveredLength = bytes;
}

void HidVirtualUnit::setRefuseOpen (bool shouldRefuse)
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    refuseOpen = shouldRefuse;
}

void HidVirtualUnit::setWriteMode (WriteMode mode)
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    writeMode = mode;
}

bool HidVirtualUnit::releaseHeldReply()
{
    const std::lock_guard<std::mutex> lock (core->mutex);

    if (heldReplies.empty())
        return false;

    adoptLocked (heldReplies.front());
    heldReplies.pop_front();
    return true;
}

void HidVirtualUnit::adoptLocked (const std::vector<uint8>& written)
{
    const auto* reply = written.data() + 1;
    const int replyLength = (int) written.size() - 1;

    // A short reply sets just the controls it reaches: with 14 payload bytes, controls 0 and 1
    // change and the other seven keep their codes.
    for (int i = controlsOffset; i < controlsOffset + numControls && i < replyLength; ++i)
        payload[(size_t) i] = reply[i];

    if (flagsOffset < replyLength)
    {
        constexpr uint8 writable = engageFlag | quantizeFlag;
        auto& flags = payload[flagsOffset];
        // Flags other than ENGAGE and QUANTIZE are the unit's own: with flags 0x12, a reply of
        // 0x08 gives 0x18, dropping ENGAGE, setting QUANTIZE and keeping 0x10.
        flags = (uint8) ((flags & ~writable) | (reply[flagsOffset] & writable));
    }
}

void HidVirtualUnit::setVanishAfterReports (int reports)
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    vanishAfter = reports;
}

std::vector<uint8> HidVirtualUnit::makeReportLocked() const
{
    const auto length = (size_t) jmax (0, deliveredLength >= 0 ? deliveredLength : inputLength);
    std::vector<uint8> report (length, 0);

    // Byte 0 stays 0 as the report id, which shifts the payload up by one. A length of 10 carries
    // payload bytes 0 to 8; a length of 70 ends in five zeros.
    for (size_t i = 1; i < length && i <= (size_t) payloadSize; ++i)
        report[i] = payload[i - 1];

    return report;
}

void HidVirtualUnit::pushReport()
{
    const std::lock_guard<std::mutex> lock (core->mutex);

    core->forEachHandleOf (*this, [] (HidVirtualPlatform& port, HidVirtualPlatform::VirtualHandle& h) {
        if (h.gone)
            return;

        port.enqueueLocked (h);
        port.deliverLocked (h);
    });
}

std::vector<HidVirtualOutput> HidVirtualUnit::getOutputs() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    return outputs;
}

int HidVirtualUnit::getNumOutputs() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    return (int) outputs.size();
}

void HidVirtualUnit::clearOutputs()
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    outputs.clear();
}

bool HidVirtualUnit::waitForOutputs (int count, int timeoutMs) const
{
    const auto enough = [this, count] { return (int) outputs.size() >= count; };

    if (! MessageManager::existsAndIsCurrentThread())
    {
        std::unique_lock<std::mutex> lock (core->mutex);
        return core->outputsChanged.wait_for (lock, std::chrono::milliseconds (timeoutMs), enough);
    }

    // Wake on the write itself, and keep the message loop going between waits in
    // case the reply depends on work posted to it.
    const auto deadline = nowMs() + timeoutMs;

    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock (core->mutex);

            if (core->outputsChanged.wait_for (lock, std::chrono::milliseconds (2), enough))
                return true;
        }

        if (nowMs() >= deadline)
            return getNumOutputs() >= count;

        // Outside the lock's scope, because a dispatched message may call into the bus.
        MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

int HidVirtualUnit::getNumOpenHandles() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    int n = 0;
    // Includes dead handles of an unplugged unit that their owner has not closed yet.
    core->forEachHandleOf (*this, [&n] (HidVirtualPlatform&, HidVirtualPlatform::VirtualHandle&) { ++n; });
    return n;
}

int HidVirtualUnit::getNumOpens() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    return opens;
}

int HidVirtualUnit::getNumReportsDelivered() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    return reportsDelivered;
}

int HidVirtualUnit::getNumReportsHandled() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    return reportsHandled;
}

bool HidVirtualUnit::isCaughtUp() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    bool queued = false;
    // A report leaves the queue and is counted as delivered under one lock, so it cannot be missed
    // between the two tests. Reads that were aborted count on neither side.
    core->forEachHandleOf (*this, [&queued] (HidVirtualPlatform&, HidVirtualPlatform::VirtualHandle& h) { queued |= ! h.input.empty(); });
    return ! queued && reportsHandled == reportsDelivered;
}

bool HidVirtualUnit::hasPendingRead() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    bool pending = false;
    core->forEachHandleOf (*this, [&pending] (HidVirtualPlatform&, HidVirtualPlatform::VirtualHandle& h) { pending |= h.readPending; });
    return pending;
}

int HidVirtualUnit::getNumWritesInFlight() const
{
    const std::lock_guard<std::mutex> lock (core->mutex);
    int n = 0;
    core->forEachHandleOf (*this, [&n] (HidVirtualPlatform&, HidVirtualPlatform::VirtualHandle& h) { n += (int) h.stalledWrites.size(); });
    return n;
}

//==============================================================================
HidVirtualBus::HidVirtualBus() : core (std::make_shared<HidVirtualBusCore>())
{
    previousFactory = HidPlatform::setDefaultFactory ([c = core] { return std::make_unique<HidVirtualPlatform> (c); });
}

HidVirtualBus::~HidVirtualBus()
{
    // Buses may nest if they are destroyed in reverse order, since each puts back the factory it
    // found.
    HidPlatform::setDefaultFactory (std::move (previousFactory));

    // Units keep the core alive; unplugging them all breaks that cycle.
    const std::lock_guard<std::mutex> lock (core->mutex);

    // Detaching here posts no change notice; pending requests on open handles complete as gone.
    while (! core->attached.empty())
        core->detachLocked (*core->attached.back());
}

// The number is used up even when a path is given, and serves as the initial serial: after two
// units with their own paths, a third without one is virtual:3 with serial 3.
HidVirtualUnit::Ptr HidVirtualBus::attachUnit (const String& path, uint16 vendorId, uint16 productId)
{
    HidVirtualUnit::Ptr unit;

    core->changeAndNotify ([&] {
        const auto number = core->nextUnitNumber++;
        unit.reset (new HidVirtualUnit (core, path.isNotEmpty() ? path : "virtual:" + String (number),
                                        vendorId, productId));
        unit->setSerialNumberLocked ((uint32) number);
        unit->attached = true;
        core->attached.push_back (unit);
        return true;
    });

    return unit;
}

void HidVirtualBus::detach (HidVirtualUnit& unit)
{
    core->changeAndNotify ([&] {
        if (! unit.attached)
            return false;

        core->detachLocked (unit);
        return true;
    });
}

// Payload, counters and scripted settings carry over, but handles from before stay gone. A unit
// from another bus trips the assertion and is left alone.
void HidVirtualBus::reattach (HidVirtualUnit& unit)
{
    jassert (unit.core == core);

    core->changeAndNotify ([&] {
        if (unit.attached || unit.core != core)
            return false;

        unit.attached = true;
        core->attached.push_back (unit.shared_from_this());
        return true;
    });
}

void HidVirtualBus::notifyUnrelatedChange()
{
    core->changeAndNotify ([] { return true; });
}

std::unique_ptr<HidPlatform> HidVirtualBus::createPlatform()
{
    return std::make_unique<HidVirtualPlatform> (core);
}

// The condition runs without the bus's mutex, so it may call the units' methods. It gets a last
// test once the time is up, in case it came true during the final pause.
bool HidVirtualBus::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = nowMs() + timeoutMs;
    const bool onMessageThread = MessageManager::existsAndIsCurrentThread();

    for (;;)
    {
        if (condition())
            return true;

        if (nowMs() >= deadline)
            return condition();

        if (onMessageThread)
            MessageManager::getInstance()->runDispatchLoopUntil (1);
        else
            Thread::sleep (1);
    }
}

} // namespace juce
