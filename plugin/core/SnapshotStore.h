#pragma once

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include "plugin/core/AutomatableParamIndex.h"

class KVQqParamsManager;

/** 32 snapshots of the automatable values and a clipboard. Values are in real
    units. The selected row always holds the live values.

    The table's cells and the selected row are atomic: a host may write or
    restore state on its own thread while the message thread edits. */
class SnapshotStore
{
public:
    static constexpr int numRows = 32;
    using Row = std::array<float, NUM_AUTOMATABLE_PARAMS>;

    explicit SnapshotStore (KVQqParamsManager& store);

    float getClipboardValue (int index) const;
    bool hasClipboard() const noexcept { return clipboardFilled; }
    int getCurrentRow() const noexcept { return currentRow.load(); }
    /** A row outside 0..31 reads the current row; an unknown index reads 0. */
    float getSnapshotValue (int index, int row = -1) const;
    void setSnapshotValue (int index, float value, int row);
    void setInAllSnapshots (int index, float value);
    void copyToClipboard();

    /** Row for a SNAPSHOT value: truncated, limited to 0..31; NaN keeps the row. */
    static int rowForSnapshotValue (float value, int currentRow);
    void selectRow (int row) { currentRow.store (juce::jlimit (0, numRows - 1, row)); }

private:
    KVQqParamsManager& store;
    Row clipboard {};
    std::array<std::array<std::atomic<float>, NUM_AUTOMATABLE_PARAMS>, numRows> table {};
    bool clipboardFilled = false;
    std::atomic<int> currentRow { 0 };
};
