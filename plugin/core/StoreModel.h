#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include "plugin/core/KVQqUndoManager.h"
#include "plugin/core/SnapshotStore.h"

/** What the product store does with its values, one change at a time.

    The 19 live values, the 32 snapshots, the clipboard, the recall flags and
    the undo history, changed by one Entry at a time: a write (SNAPSHOT's
    switches to another row and recalls what the flags choose), a gesture,
    copy and paste, reset, undo and redo, a restore.

    The live values are kept apart from the rows: a value whose recall flag is
    off stays live across a switch while the snapshot switched to keeps what it
    stores. A cell changes only by a write made while its snapshot is selected
    or by an operation that names it (setting a cell, paste, paste to all,
    reset, a restore, and undo or redo of those); a cell set in the selected
    snapshot is heard at once.
    No threads, locks or clocks: the store applies its ordered changes through
    this class in one place, and tests replay the same entries through a
    second instance to check the store against it.
*/
class StoreModel
{
public:
    using Values = SnapshotStore::Row;
    using IndexSet = std::bitset<NUM_AUTOMATABLE_PARAMS>;

    /** ENGAGE to HPF ENGAGE have recall flags; SNAPSHOT comes right after them. */
    static constexpr int numRecallFlags = SNAPSHOT;

    /** What a restore brings: the cells, live values and flags its tree holds,
        the rest keep theirs. A live value it does not hold is the selected row's. */
    struct Image
    {
        std::array<Values, SnapshotStore::numRows> rows {};
        std::array<IndexSet, SnapshotStore::numRows> held {};
        Values live {};
        IndexSet liveHeld {};
        std::array<bool, numRecallFlags> recalls {};
        std::bitset<numRecallFlags> recallsHeld {};
    };

    struct Entry
    {
        enum Kind : std::uint8_t
        {
            setValue,   // index, value; fromHost for the host's own writes
            gesture,    // index, starting
            setCell,    // index, value, row (row -1: every row)
            recallFlag, // index (0 .. numRecallFlags - 1), starting = on
            copy,
            paste,
            pasteToAll,
            reset,
            undo,
            redo,
            restore, // image
            save     // changes nothing: where a save read the store
        };

        Kind kind = setValue;
        int index = -1;
        float value = 0.0f;
        int row = -1;
        bool starting = false;
        bool fromHost = false;
        double timeMs = 0.0;
        const Image* image = nullptr;
        /** The thread that made it (StoreWriteLog::callerTag). */
        std::uint64_t caller = 0;
    };

    /** What an entry changed. */
    struct Changes
    {
        IndexSet values;       // live values that differ from before
        bool switched = false; // SNAPSHOT selected a row and recalled it
    };

    StoreModel();

    /** The defaults everywhere and one undo set; the merge window starts at nowMs. */
    void start (double nowMs) noexcept;

    Changes apply (const Entry& entry) noexcept;

    float getValue (int index) const noexcept;
    const Values& getValues() const noexcept { return live; }
    const SnapshotStore& getSnapshots() const noexcept { return snapshots; }
    const KVQqUndoManager& getUndoHistory() const noexcept { return history; }
    bool isRecalled (int index) const noexcept;
    bool getRecallFlag (int flag) const noexcept { return isFlag (flag) && recalls[(size_t) flag]; }

private:
    static bool isFlag (int flag) noexcept { return flag >= 0 && flag < numRecallFlags; }
    void writeValue (int index, float value, double nowMs) noexcept;
    void setCell (int index, float value, int row) noexcept;
    void switchTo (float snapshotValue, double nowMs) noexcept;
    void applyHistoryEntry() noexcept;
    void setEveryValue (const Values& values, bool toAllRows, double nowMs) noexcept;
    void restore (const Image& image, double nowMs) noexcept;

    SnapshotStore snapshots;
    Values live {};
    KVQqUndoManager history;
    std::array<bool, numRecallFlags> recalls {};
};
