/*
 * Bounds-checked access to the snapshot table and clipboard: an unknown index reads 0, and a write
 * outside the table is dropped.
 */
#include "plugin/core/SnapshotStore.h"
#include <JuceHeader.h>

static bool isParam (int index) { return juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS); }

float SnapshotStore::getClipboardValue (int index) const noexcept
{
    return isParam (index) ? clipboard[(size_t) index] : 0.0f;
}

float SnapshotStore::getSnapshotValue (int index, int row) const noexcept
{
    if (! isParam (index))
        return 0.0f;

    if (! juce::isPositiveAndBelow (row, numRows))
        row = currentRow;

    return table[(size_t) row][(size_t) index];
}

void SnapshotStore::setSnapshotValue (int index, float value, int row) noexcept
{
    // Unlike a read, a bad row is not redirected to the selected one, so a stray row cannot
    // overwrite it.
    if (isParam (index) && juce::isPositiveAndBelow (row, numRows))
        table[(size_t) row][(size_t) index] = value;
}

void SnapshotStore::setInAllSnapshots (int index, float value) noexcept
{
    if (isParam (index))
        for (auto& row : table)
            row[(size_t) index] = value;
}

void SnapshotStore::copyToClipboard() noexcept
{
    clipboard = table[(size_t) currentRow];
    // StoreModel pastes only once this is set; otherwise the clipboard's initial zeros would be
    // written as values.
    clipboardFilled = true;
}

int SnapshotStore::rowForSnapshotValue (float value, int currentRow) noexcept
{
    // Clamped as a float first: NaN and huge values must never reach the integer conversion.
    if (std::isnan (value))
        return currentRow;

    // The cast truncates after the limit: 4.9 gives row 4, 40 gives 31.
    return (int) juce::jlimit (0.0f, (float) (numRows - 1), value);
}
