#include "plugin/core/StoreModel.h"
#include "plugin/core/KVQqParamsManager.h"

namespace
{
bool differs (float a, float b) { return ! (a == b); } // NaN on either side counts as different

StoreModel::Values defaults()
{
    StoreModel::Values v {};
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        v[(size_t) i] = (float) KVQqParamsManager::getDefaultValue (i);
    return v;
}
} // namespace

StoreModel::StoreModel() { start (0.0); }

void StoreModel::start (double nowMs) noexcept
{
    static const auto initial = defaults();
    snapshots = {};

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        snapshots.setInAllSnapshots (i, initial[(size_t) i]);

    live = initial;
    recalls.fill (true);
    history.start (initial, nowMs);
}

float StoreModel::getValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS) ? live[(size_t) index] : 0.0f;
}

bool StoreModel::isRecalled (int index) const noexcept
{
    // 0..11 follow their recall flags; the digital section always travels with the snapshot.
    return index > SNAPSHOT || (index < SNAPSHOT && index >= 0 && recalls[(size_t) index]);
}

StoreModel::Changes StoreModel::apply (const Entry& e) noexcept
{
    const auto before = live;
    const int rowBefore = snapshots.getCurrentRow();
    Changes changes;

    switch (e.kind)
    {
        case Entry::setValue:
            if (! std::isfinite (e.value) || ! juce::isPositiveAndBelow (e.index, (int) NUM_AUTOMATABLE_PARAMS))
                break; // an outside value that is no number changes nothing

            if (e.index == SNAPSHOT)
            {
                switchTo (e.value, e.timeMs);
                changes.switched = true;
            }
            else
            {
                writeValue (e.index, e.value, e.timeMs);
            }
            break;

        case Entry::gesture:
            history.gesture (e.index, e.starting, e.timeMs);
            break;

        case Entry::setCell:
            setCell (e.index, e.value, e.row);
            break;

        case Entry::recallFlag:
            if (isFlag (e.index))
                recalls[(size_t) e.index] = e.starting;
            break;

        case Entry::copy:
            snapshots.copyToClipboard();
            break;

        case Entry::paste:
        case Entry::pasteToAll:
            if (snapshots.hasClipboard())
            {
                Values pasted {};
                for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
                    pasted[(size_t) i] = snapshots.getClipboardValue (i);
                setEveryValue (pasted, e.kind == Entry::pasteToAll, e.timeMs);
            }
            break;

        case Entry::reset:
        {
            static const auto initial = defaults();
            setEveryValue (initial, false, e.timeMs);
            break;
        }

        case Entry::undo:
        case Entry::redo:
            if (e.kind == Entry::undo ? history.canUndo() : history.canRedo())
            {
                if (e.kind == Entry::undo)
                    history.stepBack();
                else
                    history.stepForward();

                applyHistoryEntry();
                history.finishApply();
            }
            break;

        case Entry::restore:
            if (e.image != nullptr)
                restore (*e.image, e.timeMs);
            break;

        case Entry::save:
            break;
    }

    history.follow (live, snapshots.getRow (snapshots.getCurrentRow()));

    for (size_t i = 0; i < live.size(); ++i)
        if (differs (before[i], live[i]))
            changes.values.set (i);

    changes.switched = changes.switched || rowBefore != snapshots.getCurrentRow();
    return changes;
}

void StoreModel::writeValue (int index, float value, double nowMs) noexcept
{
    live[(size_t) index] = value;
    snapshots.setSnapshotValue (index, value, snapshots.getCurrentRow());
    history.valueChanged (index, value, nowMs);
}

void StoreModel::setCell (int index, float value, int row) noexcept
{
    if (row < 0)
        snapshots.setInAllSnapshots (index, value);
    else
        snapshots.setSnapshotValue (index, value, row);

    // What the selected snapshot is set to is heard.
    if (juce::isPositiveAndBelow (index, (int) NUM_AUTOMATABLE_PARAMS) && (row < 0 || row == snapshots.getCurrentRow()))
        live[(size_t) index] = value;
}

void StoreModel::switchTo (float snapshotValue, double nowMs) noexcept
{
    // SNAPSHOT's change reaches the history first, so its step opens while the
    // set still names the row the values came from.
    history.valueChanged (SNAPSHOT, snapshotValue, nowMs);

    const int to = SnapshotStore::rowForSnapshotValue (snapshotValue, snapshots.getCurrentRow());
    snapshots.selectRow (to);
    snapshots.setInAllSnapshots (SNAPSHOT, snapshotValue);
    live[SNAPSHOT] = snapshotValue;

    // The recalled values become live; the others stay live as they are, and
    // neither row's cells change: the row left holds what was written in it,
    // the new row what it stored. The history takes them as the entry ends
    // (apply's follow), in the step SNAPSHOT's change opened.
    const auto& recalled = snapshots.getRow (to);
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (i != SNAPSHOT && isRecalled (i))
            live[(size_t) i] = recalled[(size_t) i];

    history.snapshotRecalled();
}

void StoreModel::applyHistoryEntry() noexcept
{
    // The step says what was heard and what its snapshot stored; no recall.
    const auto& values = history.getCurrentEntry();
    const auto& cells = history.getCurrentCells();
    const int row = SnapshotStore::rowForSnapshotValue (values[SNAPSHOT], snapshots.getCurrentRow());

    snapshots.selectRow (row);
    snapshots.setInAllSnapshots (SNAPSHOT, values[SNAPSHOT]);

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        if (i != SNAPSHOT)
            snapshots.setSnapshotValue (i, cells[(size_t) i], row);

    live = values;
}

void StoreModel::setEveryValue (const Values& values, bool toAllRows, double nowMs) noexcept
{
    // One bulk change: each value as one short gesture, so the history makes
    // one step of them, or joins a step still open within the merge window.
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
    {
        if (i == SNAPSHOT)
            continue;

        const auto v = values[(size_t) i];
        history.gesture (i, true, nowMs);

        if (toAllRows)
            snapshots.setInAllSnapshots (i, v);

        writeValue (i, v, nowMs);
        history.gesture (i, false, nowMs);
    }
}

void StoreModel::restore (const Image& image, double nowMs) noexcept
{
    // Cells and flags the tree does not hold keep what they have.
    for (int r = 0; r < SnapshotStore::numRows; ++r)
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            if (image.held[(size_t) r][(size_t) i])
                snapshots.setSnapshotValue (i, image.rows[(size_t) r][(size_t) i], r);

    for (int f = 0; f < numRecallFlags; ++f)
        if (image.recallsHeld[(size_t) f])
            recalls[(size_t) f] = image.recalls[(size_t) f];

    // Select the row that snapshot 0 names, and make SNAPSHOT say that very row,
    // so a tree that disagrees with itself cannot leave them apart.
    const auto stored = snapshots.getSnapshotValue (SNAPSHOT, 0);
    const int row = std::isfinite (stored) && stored >= 0.0f && stored < (float) SnapshotStore::numRows
                        ? (int) stored
                        : snapshots.getCurrentRow();

    snapshots.selectRow (row);
    snapshots.setInAllSnapshots (SNAPSHOT, (float) row);

    // The live values as saved, so the state sounds as it did; a tree without
    // them (older versions wrote none) makes the selected row live.
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        live[(size_t) i] = image.liveHeld[(size_t) i] && i != SNAPSHOT ? image.live[(size_t) i] : snapshots.getSnapshotValue (i, row);

    history.restored (live, snapshots.getRow (row), nowMs);
}
