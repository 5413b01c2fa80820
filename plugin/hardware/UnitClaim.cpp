#include "plugin/hardware/UnitClaim.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/hardware/KVQqHidBridge.h"
#include "plugin/hardware/KVQqHidManager.h"

UnitClaim::UnitClaim (KVQqParamsManager& s, std::function<void()> offer)
    : store (s),
      offerSelector (std::move (offer)),
      bridge (makeBridge()),
      unitManager (KVQqHidManager::getInstanceWithReference()),
      connectionFlag (&s, IS_CONNECTED)
{
    startTimer (reconnectIntervalMs);
}

UnitClaim::~UnitClaim()
{
    releaseUnit();
    stopTimer();

    if (auto* manager = std::exchange (unitManager, nullptr))
        manager->releaseReference();
}

std::unique_ptr<KVQqHidBridge> UnitClaim::makeBridge()
{
    return std::make_unique<KVQqHidBridge> (store, [this] { handleUnitLost(); });
}

//==============================================================================
void UnitClaim::timerCallback()
{
    if (! (bool) store.getNonAutomatableValue (SHOULD_BE_CONNECTED))
        return;

    stopTimer();

    // A claim still opening or connected ends only through handleUnitLost,
    // which lets it go before it starts the timer again: a loss not seen here
    // starts the timer after the stop above.
    if (claimHeld.load())
        return;

    if ((bool) store.getNonAutomatableValue (IS_CONNECTED) || unitManager == nullptr)
    {
        startTimer (reconnectIntervalMs);
        return;
    }

    auto candidate = makeBridge();
    const auto stored = store.getNonAutomatableValue (CONNECTED_DEV_SN);
    const auto serial = stored.isInt64() || stored.isInt() ? (juce::int64) stored : (juce::int64) 0;

    // Only a real serial names a unit; anything else (a -1 kept by an older
    // version, say) counts as none.
    if (serial > 0)
    {
        if (unitManager->claimUnit (serial, candidate.get()))
            return adoptBridge (std::move (candidate));
    }
    else
    {
        juce::int64 claimed = -1;

        if (unitManager->claimSingleFreeUnit (candidate.get(), claimed))
        {
            store.setNonAutomatableValue (nullptr, CONNECTED_DEV_SN, juce::var (claimed));
            return adoptBridge (std::move (candidate));
        }

        offerUnitSelector();
    }

    startTimer (reconnectIntervalMs);
}

void UnitClaim::adoptBridge (std::unique_ptr<KVQqHidBridge> claimed)
{
    // Nothing may still call a bridge that is deleted.
    if (bridge != nullptr)
        unitManager->releaseUnit (bridge.get());

    bridge = std::move (claimed);
    claimHeld.store (true);
}

void UnitClaim::offerUnitSelector()
{
    // Once per change of the unit list, not every tick: a selector that is
    // open would be opened again every second.
    const int version = unitManager->getListVersion();

    if (unitManager->getNumFreeUnits() < 2 || version == selectorOfferedForList)
        return;

    selectorOfferedForList = version;

    if (offerSelector != nullptr)
        offerSelector();
}

void UnitClaim::releaseUnit()
{
    if (bridge != nullptr)
    {
        if (unitManager != nullptr)
            unitManager->releaseUnit (bridge.get());

        bridge.reset();
    }

    claimHeld.store (false);
    startTimer (reconnectIntervalMs);
}

void UnitClaim::connectUnit (juce::int64 serial)
{
    if (serial < 0)
        return;

    store.setNonAutomatableValue (nullptr, CONNECTED_DEV_SN, juce::var (serial));

    if (claimHeld.load() || (bool) store.getNonAutomatableValue (IS_CONNECTED))
        releaseUnit();

    timerCallback();
}

void UnitClaim::handleUnitLost()
{
    claimHeld.store (false);
    connectionFlag.set (false);
    startTimer (reconnectIntervalMs);
}
