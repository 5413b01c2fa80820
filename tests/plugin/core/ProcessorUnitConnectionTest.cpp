#include "support/UnitLinkFixture.h"
#include "library/commands/CommandListener.h"
#include "plugin/shared/CommandIds.h"

using namespace juce;

namespace
{
using ProcessorUnitConnection = UnitLinkFixture;

// Takes the unit-selector commands a processor posts, as a menu bar would.
struct SelectorCounter : CommandListener
{
    int count = 0;
    bool handleCommand (VtCommand* c) override
    {
        if (c->getCommandID() != CommandIds::showDeviceSelector)
            return false;
        ++count;
        return true;
    }
};

int64 storedSerial (KVQqPluginInstance& p)
{
    return (int64) p.getProductParams().getNonAutomatableValue (CONNECTED_DEV_SN);
}

const KVQqHidManager::ConnectionInfo* lineOf (KVQqPluginInstance& p, int64 serial, std::vector<KVQqHidManager::ConnectionInfo>& list)
{
    list = p.getUnitManager()->getConnectionList();
    for (auto& line : list)
        if (line.serialNumber == serial)
            return &line;
    return nullptr;
}

bool serialsKnown (KVQqPluginInstance& p, size_t units)
{
    const auto list = p.getUnitManager()->getConnectionList();
    if (list.size() != units)
        return false;
    for (auto& line : list)
        if (line.serialNumber < 0 || line.status != KVQqHidManager::ConnectionInfo::idle)
            return false;
    return true;
}

// A few reconnect ticks, each with the message loop run after it.
void tick (KVQqPluginInstance& p, int times)
{
    for (int i = 0; i < times; ++i)
    {
        p.getUnitClaim().timerCallback();
        UnitLinkFixture::pump (5);
    }
}
} // namespace

TEST_F (ProcessorUnitConnection, EachProcessorClaimsTheUnitOfItsSerialAndNoOther)
{
    auto a = attach (101);
    auto b = attach (102);
    auto spare = attach (103);
    auto& pa = addProcessor (102);
    auto& pb = addProcessor (101);
    auto& absent = addProcessor (999);
    EXPECT_EQ (pa.getUnitManager(), pb.getUnitManager()) << "one manager serves all processors";

    ASSERT_TRUE (connect (pa));
    ASSERT_TRUE (connect (pb));

    std::vector<KVQqHidManager::ConnectionInfo> list;
    EXPECT_EQ (lineOf (pa, 102, list)->owner, pa.getHidBridge());
    EXPECT_EQ (lineOf (pb, 101, list)->owner, pb.getHidBridge());

    ASSERT_TRUE (waitFor ([&] { return lineOf (absent, 103, list) != nullptr && lineOf (absent, 103, list)->status == KVQqHidManager::ConnectionInfo::idle; }));
    tick (absent, 5);
    EXPECT_FALSE (isConnected (absent));
    EXPECT_EQ (lineOf (absent, 103, list)->owner, nullptr) << "a processor waiting for its unit took another";
    EXPECT_EQ (storedSerial (absent), (int64) 999);
}

TEST_F (ProcessorUnitConnection, BesideAUnitThatRefusesOrNeverAnswersTheGoodOneIsClaimed)
{
    struct Case
    {
        const char* label;
        bool refuseOpen;
    };

    for (auto c : { Case { "refuses to open", true }, Case { "never reports", false } })
    {
        auto bad = attach (201);
        if (c.refuseOpen)
            bad->setRefuseOpen (true);
        else
            bad->setReportPeriodMs (0);
        auto good = attach (202);
        auto& p = addProcessor (202);

        // Time runs on, so the bad unit's query runs out and the good one's
        // follows; but not while the good one is open: its first report comes
        // as soon as its thread runs, and a clock run ahead of a loaded
        // machine's threads would let its query run out too, every time.
        int polls = 0;
        EXPECT_TRUE (waitFor ([&] {
            if (++polls % 50 == 0 && good->getNumOpenHandles() == 0)
                clock.advance (500);
            if (! isConnected (p) && polls % 20 == 0)
                p.getUnitClaim().timerCallback();
            return isRunning (p);
        })) << c.label;

        processors.clear();
        bus.detach (*bad);
        bus.detach (*good);
    }
}

TEST_F (ProcessorUnitConnection, NoSerialIsStoredOrClaimedBeforeItIsKnown)
{
    auto silent = attach (301);
    silent->setReportPeriodMs (0);
    auto& p = addProcessor();

    for (int i = 0; i < 6; ++i)
    {
        clock.advance (1000); // the query runs out and starts again
        tick (p, 1);
    }

    EXPECT_FALSE (isConnected (p));
    EXPECT_EQ (storedSerial (p), (int64) 0) << "an unknown serial (-1) was stored";

    // A -1 stored by an older version names no unit: the only free one is taken.
    silent->setReportPeriodMs (10);
    p.getProductParams().setNonAutomatableValue (nullptr, CONNECTED_DEV_SN, var ((int64) -1));
    clock.advance (KVQqHidManager::serialQueryTimeoutMs);
    ASSERT_TRUE (connect (p));
    EXPECT_EQ (storedSerial (p), (int64) 301);
}

TEST_F (ProcessorUnitConnection, TwoIdleUnitsAskForTheSelectorOncePerChangeOfTheList)
{
    auto a = attach (401);
    auto b = attach (402);
    auto& p = addProcessor();
    SelectorCounter menuBar;

    ASSERT_TRUE (waitFor ([&] { return serialsKnown (p, 2); }));
    tick (p, 4);
    EXPECT_FALSE (isConnected (p));
    EXPECT_EQ (p.getNumQueuedCommands(), 0) << "the posted selector should have reached the fallback";

    // No editor: the command lands in the fallback and waits for the first one.
    std::unique_ptr<AudioProcessorEditor> editor (p.createEditor());
    p.CommandManager::addListener (&menuBar);
    p.dispatchPendingCommand();
    EXPECT_EQ (menuBar.count, 1) << "the first editor gets the waiting selector once";
    editor.reset();
    editor.reset (p.createEditor());
    // The counter stands in front of the new editor's own menu bar (the last
    // registered listener hears a command first).
    p.CommandManager::removeListener (&menuBar);
    p.CommandManager::addListener (&menuBar);
    p.dispatchPendingCommand();
    EXPECT_EQ (menuBar.count, 1) << "a second editor got it again";

    tick (p, 4);
    EXPECT_EQ (menuBar.count, 1) << "offered again with nothing changed";

    auto c = attach (403);
    ASSERT_TRUE (waitFor ([&] { return serialsKnown (p, 3); }));
    tick (p, 4);
    EXPECT_EQ (menuBar.count, 2) << "a new unit should offer the selector again";

    p.CommandManager::removeListener (&menuBar);
    editor.reset();
}

TEST_F (ProcessorUnitConnection, NotWantedMeansNoClaimAndNoBridge)
{
    auto unit = attach (501);
    auto& p = addProcessor();
    ASSERT_TRUE (waitFor ([&] { return serialsKnown (p, 1); }));

    p.getProductParams().setNonAutomatableValue (nullptr, SHOULD_BE_CONNECTED, false);
    auto* before = p.getHidBridge();
    tick (p, 3);
    EXPECT_EQ (p.getHidBridge(), before);
    EXPECT_FALSE (isConnected (p));
    EXPECT_EQ (p.getUnitManager()->getNumFreeUnits(), 1);

    p.getProductParams().setNonAutomatableValue (nullptr, SHOULD_BE_CONNECTED, true);
    EXPECT_TRUE (connect (p));
}

TEST_F (ProcessorUnitConnection, ConnectUnitSwitchesUnitsAndRefusesNegativeSerials)
{
    auto a = attach (601);
    auto b = attach (602);
    auto& p = addProcessor();
    ASSERT_TRUE (waitFor ([&] { return serialsKnown (p, 2); }));

    p.connectUnit (602); // free: claimed during the call
    EXPECT_EQ (storedSerial (p), (int64) 602);
    ASSERT_TRUE (connect (p));

    p.connectUnit (-5);
    EXPECT_EQ (storedSerial (p), (int64) 602) << "a negative serial was stored";
    EXPECT_TRUE (isConnected (p));

    p.connectUnit (601); // releases 602; 601 on a later tick
    ASSERT_TRUE (connect (p));
    std::vector<KVQqHidManager::ConnectionInfo> list;
    EXPECT_EQ (lineOf (p, 601, list)->owner, p.getHidBridge());
    EXPECT_EQ (lineOf (p, 602, list)->owner, nullptr);
}

TEST_F (ProcessorUnitConnection, TheLastProcessorTakesTheManagerWithIt)
{
    auto unit = attach (701);
    auto& first = addProcessor();
    auto& second = addProcessor();
    EXPECT_EQ (first.getUnitManager(), second.getUnitManager());
    ASSERT_TRUE (connect (first));

    processors.clear();
    auto& third = addProcessor();
    ASSERT_NE (third.getUnitManager(), nullptr);
    EXPECT_TRUE (connect (third)) << "a new manager after the last one went";
}
