/*
 * Checks how a row's look and action follow from a unit's connection info and the listener this
 * processor holds. The status picks connect or disconnect, and ownership and a known serial decide
 * whether the button works.
 */
#include "support/UnitLinkFixture.h"
#include "support/UnitSelectorRows.h"
#include "plugin/editor/UnitSelectorRow.h"
#include <gtest/gtest.h>

namespace
{
using namespace UnitSelectorRows;
}

TEST (UnitSelectorRowKind, FollowsStatusOwnerAndWhetherTheSerialIsKnown)
{
    using Info = KVQqHidManager::ConnectionInfo;
    // Typed as a bridge and not a bare nullptr, so the last case goes through the same pointer
    // conversion as a real bridge.
    KVQqHidBridge* none = nullptr;
    // Made-up addresses that serve only for comparison and must not be dereferenced.
    auto* mine = reinterpret_cast<juce::HidDevice::Listener*> (0x10);
    auto* another = reinterpret_cast<juce::HidDevice::Listener*> (0x20);

    struct Case
    {
        const char* name;
        Info info;
        const juce::HidDevice::Listener* own;
        bool disconnect, enabled, accent;
    };
    for (auto& c : { Case { "idle", { 5, Info::idle, nullptr }, mine, false, true, false },
                     Case { "idle, serial unknown", { -1, Info::idle, nullptr }, mine, false, false, false },
                     Case { "busy", { 5, Info::busy, nullptr }, mine, false, false, false },
                     Case { "ours", { 5, Info::connected, mine }, mine, true, true, true },
                     Case { "another's", { 5, Info::connected, another }, mine, true, false, false },
                     Case { "we hold none", { 5, Info::connected, nullptr }, none, true, false, false } })
    {
        const auto k = UnitSelectorRow::Kind::of (c.info, c.own);
        EXPECT_EQ (k.disconnect, c.disconnect) << c.name;
        EXPECT_EQ (k.enabled, c.enabled) << c.name;
        EXPECT_EQ (k.accentText, c.accent) << c.name;
    }
}
