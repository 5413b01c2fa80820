/*
 * Times how long a report pushed by a simulated HID unit takes to come back as a written reply
 * and, beside it, one wake-up there and back between two threads over a pair of eventfds. In the
 * first benchmark a listener on the opened device answers each report with a copy whose first byte
 * is changed. Both keep one exchange in flight at a time and report real time, because part of the
 * work happens on another thread.
 */
#include "library/hid/HidManager.h"
#include "support/hid/HidVirtualBus.h"

#include <benchmark/benchmark.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

using namespace juce;

namespace
{
struct EchoListener : HidDevice::Listener
{
    void reportReceived (const uint8* payload, int length, uint8** reply, int* replySize) override
    {
        std::memcpy (*reply, payload, (size_t) length);
        (*reply)[0] = 6;
        *replySize = length;
    }
};
}

// From a simulated unit's report to the reply being written, through the I/O thread.
static void BM_HidReportToReplyOverVirtualBus (benchmark::State& state)
{
    static ScopedJuceInitialiser_GUI juceInit;

    HidVirtualBus bus;
    auto unit = bus.attachUnit();
    unit->setReportPeriodMs (0);

    HidManager manager ("KVQHidThread", bus.createPlatform());
    manager.start (KVQ_UNIT_VENDOR_ID, KVQ_UNIT_PRODUCT_ID);
    auto device = manager.getDevice (0);
    EchoListener listener;
    device->addListener (&listener);
    device->requestOpen();

    while (device->getState() != HidDeviceState::open)
        Thread::sleep (1);

    int expected = 0;

    for (auto _ : state)
    {
        unit->pushReport();

        // The count is a running total since the last clear: the third round waits for 3 outputs,
        // not for 1.
        if (! unit->waitForOutputs (++expected, 1000))
        {
            state.SkipWithError ("no reply");
            break;
        }

        // Dropping the stored outputs and restarting the count belong together; otherwise the next
        // round would wait for 10002 outputs from an emptied list.
        if (expected > 10000)
        {
            state.PauseTiming();
            unit->clearOutputs();
            expected = 0;
            state.ResumeTiming();
        }
    }

    // The listener lives on this stack frame and is destroyed before the manager, so it is
    // detached first.
    device->removeListener (&listener);
    manager.stop();
}
BENCHMARK (BM_HidReportToReplyOverVirtualBus)->UseRealTime();

// Baseline: a bare eventfd wake-up there and back between two threads.
static void BM_EventfdRoundTripBaseline (benchmark::State& state)
{
    const int ping = ::eventfd (0, EFD_CLOEXEC);
    const int pong = ::eventfd (0, EFD_CLOEXEC);
    std::atomic<bool> done { false };

    std::thread echo ([&] {
        uint64_t value;

        while (::read (ping, &value, sizeof (value)) == sizeof (value) && ! done.load())
        {
            value = 1;
            [[maybe_unused]] auto n = ::write (pong, &value, sizeof (value));
        }
    });

    for (auto _ : state)
    {
        uint64_t value = 1;
        [[maybe_unused]] auto n = ::write (ping, &value, sizeof (value));
        n = ::read (pong, &value, sizeof (value));
    }

    // The flag must be set before the last write: that write ends the blocking read, and the echo
    // thread then sees the flag and leaves without answering. Without the write, join would wait
    // forever.
    done.store (true);
    uint64_t value = 1;
    [[maybe_unused]] auto n = ::write (ping, &value, sizeof (value));
    echo.join();
    ::close (ping);
    ::close (pong);
}
BENCHMARK (BM_EventfdRoundTripBaseline)->UseRealTime();
