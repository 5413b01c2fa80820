#include "plugin/core/SnapshotStore.h"
#include "plugin/core/KVQqParamsManager.h"

SnapshotStore::SnapshotStore (KVQqParamsManager& s) : store (s)
{
    for (auto& row : table)
        for (auto& cell : row)
            cell.store (0.0f);
}

static bool isParam (int index) { return juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS); }

float SnapshotStore::getClipboardValue (int index) const
{
    return isParam (index) ? clipboard[(size_t) index] : 0.0f;
}

float SnapshotStore::getSnapshotValue (int index, int row) const
{
    if (! isParam (index))
        return 0.0f;

    if (! juce::isPositiveAndBelow (row, numRows))
        row = currentRow.load();

    return table[(size_t) row][(size_t) index].load();
}

void SnapshotStore::setSnapshotValue (int index, float value, int row)
{
    if (isParam (index) && juce::isPositiveAndBelow (row, numRows))
        table[(size_t) row][(size_t) index].store (value);
}

void SnapshotStore::setInAllSnapshots (int index, float value)
{
    if (isParam (index))
        for (auto& row : table)
            row[(size_t) index].store (value);
}

void SnapshotStore::copyToClipboard()
{
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        clipboard[(size_t) i] = store.getAutomatableValue (i);

    clipboardFilled = true;
}

int SnapshotStore::rowForSnapshotValue (float value, int currentRow)
{
    // Clamped as a float first: NaN and huge values must never reach the integer conversion.
    if (std::isnan (value))
        return currentRow;

    return (int) juce::jlimit (0.0f, (float) (numRows - 1), value);
}
