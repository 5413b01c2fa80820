/*
 * Checks the settings menu from both sides: what it shows for a given store, and what a chosen id
 * does. The first test builds the menu again after each store change, since texts and ticks are
 * fixed at build time. The parameterised test then runs one id per row and compares the store's
 * non-automatable values, the command queue, the two settings windows and the bar's buttons with
 * what the row expects.
 */
#include "support/MenuBarFixture.h"
#include "support/TestPrinters.h"

using namespace menubar_test;

// The settings menu as the bar shows it: the bar's toggles mirror its choices.
using SettingsMenuTest = MenuBarFixture;

TEST_F (SettingsMenuTest, TicksAndTextsFollowTheStore)
{
    auto& b = makeBar();
    auto first = itemsOf (b.getSettingsMenu().build (false)).front();
    EXPECT_EQ (first.text, juce::String ("Hide hints"));
    EXPECT_TRUE (first.ticked);

    // The choice flips the visibility of the hints, and the item's text names the action now on
    // offer, so text and tick change together.
    b.getSettingsMenu().choose (SettingsMenu::hints);
    first = itemsOf (b.getSettingsMenu().build (false)).front();
    EXPECT_EQ (first.text, juce::String ("Show hints"));
    EXPECT_FALSE (first.ticked);

    struct Case
    {
        double scale;
        const char* ticked;
    };
    // A scale close to a step still ticks it, as 1.2499 ticks 125%, while 1.3 is too far from
    // every step and ticks none. Joining all ticked percentages also exposes two ticks at once.
    for (auto c : { Case { 1.2499, "125%" }, Case { 1.3, "" }, Case { 0.75, "75%" }, Case { 1.0, "100%" } })
    {
        store().setNonAutomatableValue (nullptr, SCALE_FACTOR, c.scale);
        juce::StringArray ticked;
        for (auto& item : itemsOf (b.getSettingsMenu().build (false)))
            if (item.ticked && item.text.endsWith ("%"))
                ticked.add (item.text);
        EXPECT_EQ (ticked.joinIntoString (","), juce::String (c.ticked)) << "scale " << c.scale;
    }

    // Built with true, the menu ends in the two preset items, 300 and 301, followed by the
    // disabled version line.
    auto items = itemsOf (b.getSettingsMenu().build (true));
    EXPECT_EQ (items.back().text, juce::String ("Plugin version: 1.0.6 build-08-26"));
    EXPECT_FALSE (items.back().enabled);
    EXPECT_EQ (items[items.size() - 3].id, 300);
    EXPECT_EQ (items[items.size() - 2].id, 301);
}

namespace
{
// One menu choice and its complete effect. A value missing from writes is expected to stay as it
// was, so a new side effect of a choice needs an entry here.
struct SettingsCase
{
    const char* name;
    int id;
    bool analyserWindowOpen;                       // before the choice
    std::vector<std::pair<int, juce::var>> writes; // non-automatable values that change
    std::vector<juce::String> commands;
    int snapshotWindows, analyserWindows; // existing after the choice
};

std::ostream& operator<< (std::ostream& os, const SettingsCase& c) { return os << c.name; }
}

struct SettingsMenuResult : MenuBarFixture, ::testing::WithParamInterface<SettingsCase>
{};

TEST_P (SettingsMenuResult, ChangesTheStoreTheQueueAndTheWindows)
{
    const auto& c = GetParam();
    // These three are switched by menu choices. Starting from false gives the rows that expect
    // true a known state to flip.
    store().setNonAutomatableValue (nullptr, ANALYSER_ON_OFF, false);
    store().setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, false);
    store().setNonAutomatableValue (nullptr, AUDITING_OPTION, false);
    auto& b = makeBar();

    // Written before the values are copied below, so a row lists this flag only if the choice
    // changes it: id 9 clears it, while id 102 leaves it true.
    if (c.analyserWindowOpen)
        store().setNonAutomatableValue (nullptr, ANALYSER_SETTINGS_WINDOW_OPEN, true);

    std::vector<juce::var> before;
    for (int i = 0; i < NUM_NON_AUTOMATABLE_PARAMS; ++i)
        before.push_back (na (i));
    // The result is dropped here: commands queued during the setup must not be counted as the
    // choice's own.
    postedCommands();

    b.getSettingsMenu().choose (c.id);

    for (int i = 0; i < NUM_NON_AUTOMATABLE_PARAMS; ++i)
    {
        auto expected = before[(size_t) i];
        for (auto& w : c.writes)
            if (w.first == i)
                expected = w.second;
        // Compared as text, so a bool true and an integer 1, which both read "1", count as equal.
        EXPECT_EQ (na (i).toString(), expected.toString()) << "NA " << i;
    }

    EXPECT_EQ (postedCommands(), c.commands);
    EXPECT_EQ (windows->getSnapshotWindow() != nullptr ? 1 : 0, c.snapshotWindows);
    EXPECT_EQ (windows->getAnalyserWindow() != nullptr ? 1 : 0, c.analyserWindows);
    // The button must be lit exactly while the analyser settings window exists.
    EXPECT_EQ (b.analyserSettingsButton.getToggleState(), c.analyserWindows == 1);
    EXPECT_EQ (b.auditionButton.getToggleState(), (bool) na (AUDITING_OPTION));
    EXPECT_EQ (b.analyserButton.getToggleState(), (bool) na (ANALYSER_ON_OFF));
}

// Ids 0 and 100 stand for a dismissed menu and the version line and must change nothing. The
// generated test name joins id and row index because id 102 occurs twice and GoogleTest wants
// unique names; the rows' own names hold spaces and percent signs, which it does not accept.
INSTANTIATE_TEST_SUITE_P (Ids, SettingsMenuResult, ::testing::Values (SettingsCase { "75% closes the analyser window", 9, true, { { SCALE_FACTOR, 0.75 }, { ANALYSER_SETTINGS_WINDOW_OPEN, false } }, {}, 0, 0 }, SettingsCase { "100%", 10, false, { { SCALE_FACTOR, 1.0 } }, {}, 0, 0 }, SettingsCase { "125%", 11, false, { { SCALE_FACTOR, 1.25 } }, {}, 0, 0 }, SettingsCase { "150% closes the analyser window", 12, true, { { SCALE_FACTOR, 1.5 }, { ANALYSER_SETTINGS_WINDOW_OPEN, false } }, {}, 0, 0 }, SettingsCase { "recall hardware", 15, false, {}, { "revertHardwareSettings" }, 0, 0 }, SettingsCase { "quantize", 16, false, { { QUANTIZE_KNOBS, true } }, {}, 0, 0 }, SettingsCase { "auto audition moves the button too", 17, false, { { AUDITING_OPTION, true } }, {}, 0, 0 }, SettingsCase { "snapshot settings on a fresh instance", 101, false, { { SNAPSHOTS_SETTINGS_WINDOW_OPEN, true } }, {}, 1, 0 }, SettingsCase { "analyser settings", 102, false, { { ANALYSER_SETTINGS_WINDOW_OPEN, true } }, {}, 0, 1 }, SettingsCase { "analyser settings while open", 102, true, {}, {}, 0, 1 }, SettingsCase { "analyser on lights its button", 103, false, { { ANALYSER_ON_OFF, true } }, {}, 0, 0 }, SettingsCase { "hints", 105, false, { { HINTS_VISIBLE, false } }, {}, 0, 0 }, SettingsCase { "dismissed", 0, false, {}, {}, 0, 0 }, SettingsCase { "version line", 100, false, {}, {}, 0, 0 }, SettingsCase { "save preset to file", 300, false, {}, { "Save preset" }, 0, 0 }, SettingsCase { "load preset from file", 301, false, {}, { "Load preset" }, 0, 0 }),
                          [] (const auto& testInfo) { return "id" + std::to_string (testInfo.param.id) + "_" + std::to_string (testInfo.index); });
