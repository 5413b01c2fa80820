/*
 * Drives the unit selector of one processor against simulated units, from the rows it builds to
 * the effect of their buttons. Rows come from the unit manager's connection list, which fills in
 * over time, so tests that depend on several units wait for listed() before they build the menu. A
 * click changes the wish in the product parameters as well as the link to the unit, and the tests
 * check both.
 */
#include "plugin/editor/UnitSelector.h"
#include "plugin/editor/ProcessorMenuBarLink.h"
#include "plugin/editor/UnitSelectorRow.h"
#include "support/UnitLinkFixture.h"
#include "support/UnitSelectorRows.h"
#include <gtest/gtest.h>
#include <list>

namespace
{
using namespace UnitSelectorRows;
}

// One processor's selector over the simulated units on the virtual bus.
struct UnitSelectorTest : UnitLinkFixture
{
    // A list keeps its elements in place when more are added, so the reference handed to an
    // earlier selector stays valid. As fixture members, the links also outlive selectors that are
    // local to a test.
    std::list<ProcessorMenuBarLink> links;
    juce::MenuBarUsbButton usb;

    std::unique_ptr<UnitSelector> makeSelector (KVQqPluginInstance& p)
    {
        usb.setBounds (0, 0, 60, 50);
        return std::make_unique<UnitSelector> (p.getProductParams(), links.emplace_back (p), usb);
    }

    // Waits until the list has the given number of units, each with a known serial and none busy.
    // Rows built sooner could be disabled ones, since a unit without a serial or in a busy state
    // offers no action.
    bool listed (KVQqPluginInstance& p, size_t units)
    {
        return waitFor ([&] {
            auto list = p.getUnitManager()->getConnectionList();
            if (list.size() != units)
                return false;
            for (auto& line : list)
                if (line.serialNumber < 0 || line.status == KVQqHidManager::ConnectionInfo::busy)
                    return false;
            return true;
        });
    }
};

TEST_F (UnitSelectorTest, RowsOfferWhatEachUnitAllows)
{
    auto idle = attach (0x1003);
    auto ours = attach (0x1001);
    auto theirs = attach (0x1002);
    auto& p = addProcessor (0x1001);
    auto& other = addProcessor (0x1002);
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (connect (other));
    ASSERT_TRUE (listed (p, 3));

    auto selector = makeSelector (p);
    auto rows = rowsOf (selector->build());
    // Sorted by serial because the checks below go by position, while the menu's own order is not
    // part of this test.
    std::sort (rows.begin(), rows.end(), [] (auto& a, auto& b) { return a.serial < b.serial; });

    ASSERT_EQ (rows.size(), 3u);
    // Each expected row borrows the actual id, which takes the id out of the comparison; the ids
    // are checked as a set further down.
    EXPECT_EQ (rows[0], (Row { rows[0].id, 0x1001, "DISCONNECT", true }));
    EXPECT_EQ (rows[1], (Row { rows[1].id, 0x1002, "", false }));
    EXPECT_EQ (rows[2], (Row { rows[2].id, 0x1003, "CONNECT", false }));

    std::vector<int> ids;
    for (auto& r : rows)
        ids.push_back (r.id);
    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 3 })) << "ids follow the rows, not the serials";
}

TEST_F (UnitSelectorTest, DisconnectLetsGoOfTheWishBeforeTheUnit)
{
    auto unit = attach (0x2001);
    auto& p = addProcessor (0x2001);
    ASSERT_TRUE (connect (p));
    auto selector = makeSelector (p);

    std::vector<bool> bridgeHeldWhenWishCleared;
    struct Probe : juce::VtParamsManager::NonAutomatableParamListener
    {
        std::function<void()> f;
        void nonAutomatableParamChanged (int, const juce::var&) override { f(); }
    } probe;
    // Notes at each change of the wish whether the bridge is still held. The single true expected
    // below means one change, made before the unit was let go.
    probe.f = [&] { bridgeHeldWhenWishCleared.push_back (p.getHidBridge() != nullptr); };
    p.getProductParams().addNonAutomatableListener (&probe, SHOULD_BE_CONNECTED, true);

    // The row comes out of this menu, so the menu stays in a local variable until the click is
    // done.
    auto menu = selector->build();
    auto* row = rowFor (menu, 0x2001);
    ASSERT_NE (row, nullptr);
    row->getButton().onClick();
    // The probe is local to this test and must be off the list before it goes out of scope.
    p.getProductParams().removeNonAutomatableListener (&probe, SHOULD_BE_CONNECTED);

    EXPECT_EQ (bridgeHeldWhenWishCleared, (std::vector<bool> { true }));
    EXPECT_EQ (p.getHidBridge(), nullptr);
    EXPECT_FALSE ((bool) p.getProductParams().getNonAutomatableValue (SHOULD_BE_CONNECTED));
}

TEST_F (UnitSelectorTest, ConnectWhileHoldingAUnitSwapsToTheChosenOne)
{
    auto first = attach (0x3001);
    auto second = attach (0x3002);
    auto& p = addProcessor (0x3001);
    ASSERT_TRUE (connect (p));
    ASSERT_TRUE (listed (p, 2));
    auto selector = makeSelector (p);

    auto menu = selector->build();
    auto* row = rowFor (menu, 0x3002);
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getButton().getButtonText(), juce::String ("CONNECT"));
    row->getButton().onClick();

    EXPECT_EQ ((juce::int64) p.getProductParams().getNonAutomatableValue (CONNECTED_DEV_SN), (juce::int64) 0x3002);
    // The click has already stored the new serial; this step brings the connection to it about
    // before ownership is checked.
    ASSERT_TRUE (connect (p));
    std::vector<KVQqHidManager::ConnectionInfo> list = p.getUnitManager()->getConnectionList();
    for (auto& line : list)
        EXPECT_EQ (line.owner == p.getHidBridge(), line.serialNumber == 0x3002) << "serial " << line.serialNumber;
}

TEST_F (UnitSelectorTest, OpeningTwiceLeavesOnePopupWithOneRowPerUnit)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "popup menus need a display";

    auto a = attach (0x4001);
    auto b = attach (0x4002);
    // No attached unit has this serial, so the processor holds none and the USB button has a
    // reason to blink.
    auto& p = addProcessor (0x4009);
    ASSERT_TRUE (listed (p, 2));
    auto selector = makeSelector (p);
    pump();

    selector->open();
    // The second call must not stack another popup: one modal component and one row for each of
    // the two units remain.
    selector->open();

    ASSERT_NE (selector->getOpenMenu(), nullptr);
    EXPECT_EQ (rowsOf (*selector->getOpenMenu()).size(), 2u);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    EXPECT_TRUE (usb.isBlinking()) << "units listed, none ours";

    // The popup is closed while its selector still exists, and the last pump handles the messages
    // this leaves behind before the fixture is taken down.
    selector->close();
    selector.reset();
    pump();
}
