#include <JuceHeader.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include "support/hid/HidVirtualBus.h"
#include "library/params/VtDawParameter.h"
#include "plugin/core/KVQqPluginInstance.h"
#include "plugin/hardware/KVQqHidBridge.h"

namespace juce
{
// JUCE's own one-message step of the message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace juce;

// Both directions of the unit link through a real processor, its bridge and the
// shared unit manager, over the virtual bus. Compare with
// BM_HidReportToReplyOverVirtualBus (HidRoundTripBench.cpp) in the same run:
// a report in, a reply out, with nothing but an echo behind it.
namespace
{
struct LinkedProcessor
{
    ScopedJuceInitialiser_GUI juceInit;
    File home;
    std::unique_ptr<HidVirtualBus> bus;
    HidVirtualUnit::Ptr unit;
    std::unique_ptr<KVQqPluginInstance> processor;

    LinkedProcessor()
    {
        home = File::createTempFile ("kvq-unit-bench-home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        bus = std::make_unique<HidVirtualBus>();
        unit = bus->attachUnit();
        unit->setSerialNumber (777);
        unit->setFirmware (0x11); // no keep-alives among the replies measured
        processor = std::make_unique<KVQqPluginInstance>();
        processor->getProductParams().setNonAutomatableValue (nullptr, CONNECTED_DEV_SN, var ((int64) 777));

        // Connected and pushed, then one report at a time.
        HidVirtualBus::waitUntil ([this] {
            auto* b = processor->getHidBridge();
            if (! (bool) processor->getProductParams().getNonAutomatableValue (IS_CONNECTED))
                processor->getUnitClaim().timerCallback();
            return b != nullptr && b->getPhase() == running && (bool) processor->getProductParams().getNonAutomatableValue (IS_CONNECTED);
        },
                                  10000);
        HidVirtualBus::waitUntil ([] { return false; }, 100);
        unit->setReportPeriodMs (0);
    }

    ~LinkedProcessor()
    {
        processor.reset();
        bus.reset();
        home.deleteRecursively (false);
    }

    bool isReady() const
    {
        auto* b = processor->getHidBridge();
        return b != nullptr && b->getPhase() == running;
    }

    static void spinUntil (const std::function<bool()>& done)
    {
        const auto deadline = Time::getMillisecondCounter() + 2000;
        // Blocks in the message loop's own poll until a message comes: no
        // fixed sleeps, and no busy loop taking the CPU from the I/O thread.
        while (! done() && Time::getMillisecondCounter() < deadline)
            dispatchNextMessageOnSystemQueue (false);
    }
};
} // namespace

// A control moved on the unit: report in, code applied on the I/O thread, the
// store and the host parameter changed on the message thread.
static void BM_UnitControlToHostParameter (benchmark::State& state)
{
    LinkedProcessor link;
    if (! link.isReady())
    {
        state.SkipWithError ("no unit connected");
        return;
    }

    auto* host = dynamic_cast<VtDawParameter*> (link.processor->getProductParams().getHostParameter (LO_CUT));
    int code = 30;

    for (auto _ : state)
    {
        code = code == 30 ? 31 : 30;
        const float expected = (float) code * 0.1f;
        link.unit->setControl (1, (uint8) code); // LO CUT
        link.unit->pushReport();
        const auto arrived = [&] { return std::abs (host->getRealValue() - expected) < 0.001f; };
        LinkedProcessor::spinUntil (arrived);

        if (! arrived())
        {
            state.SkipWithError ("the host parameter did not follow the unit");
            break;
        }
    }
}
BENCHMARK (BM_UnitControlToHostParameter)->UseRealTime();

// A value changed by the host: pending on the message thread, written into the
// reply to the next report on the I/O thread.
static void BM_HostChangeToUnitReply (benchmark::State& state)
{
    LinkedProcessor link;
    if (! link.isReady())
    {
        state.SkipWithError ("no unit connected");
        return;
    }

    auto& store = link.processor->getProductParams();
    int expected = 0;
    float value = 3.0f;

    for (auto _ : state)
    {
        value = value == 3.0f ? 3.1f : 3.0f;
        store.setAutomatableValue (nullptr, LO_BOOST, value);
        link.unit->pushReport();

        if (! link.unit->waitForOutputs (++expected, 1000))
        {
            state.SkipWithError ("no reply");
            break;
        }

        if (expected > 10000)
        {
            state.PauseTiming();
            link.unit->clearOutputs();
            expected = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK (BM_HostChangeToUnitReply)->UseRealTime();
