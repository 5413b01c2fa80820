#include "plugin/hardware/UnitClaim.h"
#include "support/UnitLinkFixture.h"

using namespace juce;

namespace
{
// One claim on a store of its own, as a processor holds it, against simulated
// units; the unit selector offers are counted instead of posted.
struct UnitClaimTest : UnitLinkFixture
{
    OwnedArray<AudioProcessorParameter> hostParams; // a store without a processor leaves them to its owner
    std::unique_ptr<KVQqParamsManager> store;
    int offers = 0;
    std::unique_ptr<UnitClaim> claim;

    void TearDown() override
    {
        claim.reset();
        store.reset();
        hostParams.clear();
        UnitLinkFixture::TearDown();
    }

    // After the units are attached: the claim's unit manager starts on them.
    UnitClaim& makeClaim (int64 serial = 0)
    {
        store = std::make_unique<KVQqParamsManager> (nullptr);
        for (int i = 0; i < store->getNumAutomatableParameters(); ++i)
            hostParams.add (store->getHostParameter (i));

        if (serial != 0)
            store->setNonAutomatableValue (nullptr, CONNECTED_DEV_SN, var (serial));

        claim = std::make_unique<UnitClaim> (*store, [this] { ++offers; });
        return *claim;
    }

    int64 storedSerial() const { return (int64) store->getNonAutomatableValue (CONNECTED_DEV_SN); }
    bool connected() const { return (bool) store->getNonAutomatableValue (IS_CONNECTED); }

    HidDevice::Listener* ownerOf (int64 serial) const
    {
        for (auto& line : claim->getUnitManager()->getConnectionList())
            if (line.serialNumber == serial)
                return line.owner;
        return nullptr;
    }

    bool serialsKnown (size_t units) const
    {
        const auto list = claim->getUnitManager()->getConnectionList();
        return list.size() == units && std::all_of (list.begin(), list.end(), [] (auto& line) { return line.serialNumber >= 0 && line.status == KVQqHidManager::ConnectionInfo::idle; });
    }

    // Reconnect steps, each with the message loop run after it.
    void tick (int times)
    {
        for (int i = 0; i < times; ++i)
        {
            claim->timerCallback();
            pump (5);
        }
    }

    // Steps the claim by hand until its unit reports through the current bridge.
    bool claimUntilRunning()
    {
        int polls = 0;
        return waitFor ([&] {
            if (! connected() && ++polls % 20 == 0)
                claim->timerCallback();
            return connected() && claim->getBridge() != nullptr && claim->getBridge()->getPhase() == running;
        });
    }
};
} // namespace

TEST_F (UnitClaimTest, TheOnlyFreeUnitIsClaimedItsSerialStoredAndTheTimerStopped)
{
    auto unit = attach (801);
    auto& c = makeClaim();
    auto* unclaimed = c.getBridge();
    ASSERT_NE (unclaimed, nullptr) << "a claim starts with a bridge";
    EXPECT_TRUE (c.isTimerRunning());
    c.stopTimer(); // the steps below are taken by hand
    ASSERT_TRUE (waitFor ([&] { return serialsKnown (1); }));

    c.timerCallback();
    EXPECT_NE (c.getBridge(), unclaimed) << "the claim attempt's bridge replaces the first";
    EXPECT_EQ (ownerOf (801), c.getBridge());
    EXPECT_EQ (storedSerial(), (int64) 801);
    EXPECT_FALSE (c.isTimerRunning()) << "a claimed unit still looked for";

    ASSERT_TRUE (claimUntilRunning());
    tick (3);
    EXPECT_EQ (ownerOf (801), c.getBridge()) << "a connected claim claimed again";
    EXPECT_EQ (offers, 0);
}

TEST_F (UnitClaimTest, NothingIsClaimedWhileNoUnitIsWantedOrTheNamedOneIsAbsent)
{
    struct Case
    {
        const char* label;
        int64 serial;
        bool wanted;
    };
    const Case cases[] { { "not wanted", 0, false }, { "named unit absent", 999, true } };

    auto unit = attach (901);

    for (auto& k : cases)
    {
        auto& c = makeClaim (k.serial);
        store->setNonAutomatableValue (nullptr, SHOULD_BE_CONNECTED, k.wanted);
        auto* before = c.getBridge();
        ASSERT_TRUE (waitFor ([&] { return serialsKnown (1); })) << k.label;

        tick (3);
        EXPECT_EQ (c.getBridge(), before) << k.label;
        EXPECT_EQ (ownerOf (901), nullptr) << k.label;
        EXPECT_EQ (storedSerial(), k.serial) << k.label;
        EXPECT_TRUE (c.isTimerRunning()) << k.label << ": the reconnect gave up";
        EXPECT_EQ (offers, 0) << k.label << ": one free unit needs no selector";

        claim.reset();
    }
}

TEST_F (UnitClaimTest, TwoFreeUnitsAndNoneNamedOfferTheSelectorOncePerChangeOfTheList)
{
    auto a = attach (1001);
    auto b = attach (1002);
    auto& c = makeClaim();
    ASSERT_TRUE (waitFor ([&] { return serialsKnown (2); }));

    tick (4);
    EXPECT_EQ (offers, 1);
    EXPECT_FALSE (connected());
    EXPECT_TRUE (c.isTimerRunning());

    tick (4);
    EXPECT_EQ (offers, 1) << "offered again with nothing changed";

    auto third = attach (1003);
    ASSERT_TRUE (waitFor ([&] { return serialsKnown (3); }));
    tick (4);
    EXPECT_EQ (offers, 2) << "a new unit should offer the selector again";

    // The user's choice is claimed during the call; a named unit offers nothing.
    c.connectUnit (1002);
    EXPECT_EQ (ownerOf (1002), c.getBridge());
    ASSERT_TRUE (claimUntilRunning());
    EXPECT_EQ (offers, 2);
}

TEST_F (UnitClaimTest, ASecondChoiceBeforeTheFirstUnitOpenedReleasesTheFirst)
{
    auto a = attach (1101);
    auto b = attach (1102);
    auto& c = makeClaim();
    ASSERT_TRUE (waitFor ([&] { return serialsKnown (2); }));

    // No message runs between the two calls, so IS CONNECTED still reads false
    // and the second claim replaces a bridge that owns the first unit.
    c.connectUnit (1101);
    auto* first = c.getBridge();
    ASSERT_EQ (ownerOf (1101), first);
    c.connectUnit (1102);

    EXPECT_EQ (ownerOf (1101), nullptr) << "the first unit still names a deleted bridge";
    EXPECT_EQ (ownerOf (1102), c.getBridge());
    ASSERT_TRUE (claimUntilRunning());
    EXPECT_EQ (c.getUnitManager()->getNumFreeUnits(), 1);
    EXPECT_EQ (storedSerial(), (int64) 1102);
}

TEST_F (UnitClaimTest, ALostUnitRestartsTheTimerAndIsClaimedAgainOnItsReturn)
{
    auto unit = attach (1201);
    auto& c = makeClaim();
    ASSERT_TRUE (claimUntilRunning());
    ASSERT_FALSE (c.isTimerRunning());

    // The bridge hears the loss on the I/O thread, under the device lock, and
    // tells the claim there: the flag falls first, then the timer restarts. Once
    // the flag reads false, taking the lock waits for the rest of that call.
    bus.detach (*unit);
    ASSERT_TRUE (waitFor ([&] { return ! connected(); })) << "the loss is not heard";
    {
        const ScopedLock sl (c.getUnitManager()->getDeviceLock());
    }
    EXPECT_TRUE (c.isTimerRunning()) << "the lost unit is not looked for again";

    bus.reattach (*unit);
    ASSERT_TRUE (claimUntilRunning());
    EXPECT_EQ (ownerOf (1201), c.getBridge());
    EXPECT_EQ (storedSerial(), (int64) 1201);
}

TEST_F (UnitClaimTest, ReleaseGivesTheUnitBackAndLooksForOneAgain)
{
    auto unit = attach (1301);
    auto& c = makeClaim();
    ASSERT_TRUE (claimUntilRunning());

    c.releaseUnit();
    EXPECT_EQ (c.getBridge(), nullptr);
    EXPECT_EQ (ownerOf (1301), nullptr);
    EXPECT_TRUE (c.isTimerRunning());
    ASSERT_TRUE (waitFor ([&] { return ! connected(); })) << "IS CONNECTED outlived the released bridge";

    // Still wanted and still the only free unit: the next steps take it back.
    ASSERT_TRUE (claimUntilRunning());
    EXPECT_EQ (ownerOf (1301), c.getBridge());
}
