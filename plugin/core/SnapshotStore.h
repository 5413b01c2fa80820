#pragma once

#include <array>
#include "plugin/core/AutomatableParamIndex.h"

/** 32 snapshots of the automatable values, the selected one and a clipboard.
    Values are in real units. The live values are the store's (StoreModel):
    a value a recall does not set can differ from the selected row's cell.

    Plain data: the store changes and reads it only in the order of its
    changes (see StoreModel), never from two threads at once. */
class SnapshotStore
{
public:
    static constexpr int numRows = 32;
    using Row = std::array<float, NUM_AUTOMATABLE_PARAMS>;

    float getClipboardValue (int index) const noexcept;
    bool hasClipboard() const noexcept { return clipboardFilled; }
    int getCurrentRow() const noexcept { return currentRow; }
    /** A row outside 0..31 reads the current row; an unknown index reads 0. */
    float getSnapshotValue (int index, int row = -1) const noexcept;
    void setSnapshotValue (int index, float value, int row) noexcept;
    void setInAllSnapshots (int index, float value) noexcept;
    const Row& getRow (int row) const noexcept { return table[(size_t) clampRow (row)]; }
    void copyToClipboard() noexcept;

    /** Row for a SNAPSHOT value: truncated, limited to 0..31; NaN keeps the row. */
    static int rowForSnapshotValue (float value, int currentRow) noexcept;
    void selectRow (int row) noexcept { currentRow = clampRow (row); }

private:
    static int clampRow (int row) noexcept { return row < 0 ? 0 : (row >= numRows ? numRows - 1 : row); }

    std::array<Row, numRows> table {};
    Row clipboard {};
    bool clipboardFilled = false;
    int currentRow = 0;
};
