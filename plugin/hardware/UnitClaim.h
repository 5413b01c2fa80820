#pragma once

#include <JuceHeader.h>
#include <atomic>
#include <functional>
#include <memory>
#include "library/params/ThreadBarierNonAutomatableParameter.h"

class KVQqHidBridge;
class KVQqHidManager;
class KVQqParamsManager;

/** One processor's hold on a unit: the current bridge, the reconnect step that
    claims a unit while SHOULD BE CONNECTED asks for one and none is held, the
    unit selector offered when the choice is not ours to make, and the steps
    after the unit is lost.

    The claim holds a reference to the process-wide unit manager for its life,
    so the manager outlives every bridge it may still call. A bridge is never
    deleted while a unit or a device refers to it: every replacement and every
    deletion of the current bridge releases it from its unit first.

    The reconnect timer runs while no unit is claimed, and stops on a successful
    claim; a tick while the claimed unit is still opening leaves it stopped, as
    the unit's connection or its loss decides what comes next. Everything runs
    on the message thread except handleUnitLost: the current bridge calls it on
    the I/O thread (device lock held) when its device closes or goes, and on the
    message thread when the manager releases it. It touches only atomics (the
    held claim, the cross-thread connection flag) and Timer::startTimer, so it
    never waits on the message thread. */
class UnitClaim : public juce::Timer
{
public:
    static constexpr int reconnectIntervalMs = 1000;

    /** offerSelector runs on the message thread when two or more units are
        free and none is named; once per change of the unit list. The claim
        starts with an unclaimed bridge and its timer running. */
    UnitClaim (KVQqParamsManager& store, std::function<void()> offerSelector);
    ~UnitClaim() override;

    /** The reconnect step: claims the unit of CONNECTED DEV SN, or the only
        free unit when none is named (its serial is then stored). */
    void timerCallback() override;

    /** Gives the unit back and deletes the bridge; the timer looks for a unit again. */
    void releaseUnit();

    /** Stores the serial of the unit to use (negative ones are refused) and
        tries to claim it at once; a held unit is given back first, and the new
        one is then claimed on a later tick, once IS CONNECTED reads false. */
    void connectUnit (juce::int64 serial);

    /** The unit was lost (any thread): IS CONNECTED false, the timer runs again. */
    void handleUnitLost();

    KVQqHidBridge* getBridge() const noexcept { return bridge.get(); }
    KVQqHidManager* getUnitManager() const noexcept { return unitManager; }

private:
    std::unique_ptr<KVQqHidBridge> makeBridge();
    void adoptBridge (std::unique_ptr<KVQqHidBridge> claimed);
    void offerUnitSelector();

    KVQqParamsManager& store;
    const std::function<void()> offerSelector;
    std::unique_ptr<KVQqHidBridge> bridge;
    KVQqHidManager* unitManager = nullptr; // counted reference
    juce::ThreadBarierNonAutomatableParameter connectionFlag;
    int selectorOfferedForList = -1;       // unit list version of the last offer
    std::atomic<bool> claimHeld { false }; // claimed, until handleUnitLost or a release

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnitClaim)
};
