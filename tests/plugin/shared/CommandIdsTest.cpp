/*
 * Checks that a command can be recognised across source files, where each file holds its own
 * identifier objects, so that equality has to come from the text and not from the address. It also
 * pins the exact spelling of eight commands.
 */
#include "CommandIdsOtherUnit.h"
#include <gtest/gtest.h>

TEST (CommandIds, CopiesInDifferentSourceFilesCompareEqual)
{
    // Two separate objects ...
    EXPECT_NE (&CommandIds::undo, &undoFromAnotherSourceFile());
    // ... naming the same command, and only that one.
    EXPECT_EQ (CommandIds::undo, undoFromAnotherSourceFile());
    EXPECT_EQ (CommandIds::resetPreset, resetPresetFromAnotherSourceFile());
    EXPECT_NE (CommandIds::redo, undoFromAnotherSourceFile());

    // A command built on the spot from its text is recognised too.
    EXPECT_EQ (juce::Identifier ("undo"), undoFromAnotherSourceFile());
}

TEST (CommandIds, TextsAreDistinctAndExact)
{
    const std::pair<juce::Identifier, const char*> ids[] = {
        { CommandIds::copy, "copy" },
        { CommandIds::paste, "paste" },
        { CommandIds::pasteToAll, "pasteToAll" },
        { CommandIds::undo, "undo" },
        { CommandIds::redo, "redo" },
        { CommandIds::resetPreset, "resetPreset" },
        { CommandIds::showDeviceSelector, "showDeviceSelector" },
        { CommandIds::revertHardwareSettings, "revertHardwareSettings" },
    };

    // Repeated texts are not added a second time, so two commands sharing one text would leave
    // seven entries and fail the size check at the end.
    juce::StringArray seen;
    for (auto& [id, text] : ids)
    {
        EXPECT_EQ (id.toString(), juce::String (text));
        seen.addIfNotAlreadyThere (id.toString());
    }
    EXPECT_EQ (seen.size(), 8);
}
