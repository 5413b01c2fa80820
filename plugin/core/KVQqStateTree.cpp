#include "plugin/core/KVQqStateTree.h"
#include "library/params/VtStoredNumber.h"
#include "library/processor/VtMessageThread.h"
#include "plugin/core/KVQqParamsManager.h"
#include "plugin/core/ValueTreeBlobCheck.h"
#include "library/params/VtDawParameter.h"

using namespace juce;

namespace
{
// The node types and properties of the saved state: stored sessions and preset
// files hold these names.
const Identifier snapshotType ("SNAPSHOT"), paramType ("PARAM"), settingsType ("SETTINGS"), naParamType ("NA_PARAM"),
    nameId ("NAME"), paramId ("PARAM_ID"), valueId ("VALUE"), snapNo ("SNAP_NO");

// A stored state may name any index: one outside the set is simply not saved.
NonAutomatablePersistence persistenceOf (int index)
{
    return isPositiveAndBelow (index, (int) NUM_NON_AUTOMATABLE_PARAMS) ? NonAutomatableRows::table[index].persistence
                                                                        : NonAutomatablePersistence::notSaved;
}
} // namespace

KVQqStateTree::KVQqStateTree (KVQqParamsManager& s) : store (s)
{
    for (auto& flag : untold)
        flag.store (false);
}

KVQqStateTree::~KVQqStateTree()
{
    cancelPendingUpdate();
}

bool KVQqStateTree::isWritten (int index)
{
    return persistenceOf (index) != NonAutomatablePersistence::notSaved;
}

float KVQqStateTree::valueForState (int index, int row) const
{
    // The selected row's values live in the parameters (a host write counts
    // at once), a snapshot switch counts at once too, and SNAPSHOT's column is
    // the same in every row.
    return store.settledRowValue (index, row);
}

bool KVQqStateTree::isRead (int index)
{
    return persistenceOf (index) == NonAutomatablePersistence::savedAndRead;
}

ValueTree KVQqStateTree::write() const
{
    // One state that existed: no restore, recall or bulk change lands halfway.
    const ScopedLock saving (store.getRestoreLock());
    ValueTree root (KVQqParamsManager::stateRootType);

    for (int s = 0; s < SnapshotStore::numRows; ++s)
    {
        ValueTree snapshot (snapshotType);
        snapshot.setProperty (snapNo, s, nullptr);

        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            ValueTree param (paramType);
            param.setProperty (nameId, AutomatableParamNames[i], nullptr);
            param.setProperty (paramId, i, nullptr);
            param.setProperty (valueId, (double) valueForState (i, s), nullptr);
            snapshot.appendChild (param, nullptr);
        }

        root.appendChild (snapshot, nullptr);
    }

    ValueTree settings (settingsType);

    for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
    {
        if (! isWritten (j))
            continue;

        ValueTree na (naParamType);
        na.setProperty (nameId, NonAutomatableParamNames[j], nullptr);
        na.setProperty (paramId, j, nullptr);
        var value;
        if (! store.setters[j]->getUndelivered (value))
            value = store.getNonAutomatableValue (j); // a copy under the store's guard

        na.setProperty (valueId, value, nullptr);
        settings.appendChild (na, nullptr);
    }

    root.appendChild (settings, nullptr);
    return root;
}

namespace
{
// An integer id or row from the tree; -1 when it is missing or not a sane number.
int readIndex (const ValueTree& t, const Identifier& id, int whenMissing)
{
    if (! t.hasProperty (id))
        return whenMissing;

    const auto& v = t.getProperty (id);
    if (! VtStoredNumber::isNumber (v))
        return -1;

    const auto d = (double) v;
    if (! std::isfinite (d) || d < -1.0e6 || d > 1.0e6)
        return -1;

    return v.isInt64() ? (int) (int64) v : (int) d;
}
} // namespace

bool KVQqStateTree::readSnapshot (const ValueTree& snapshot)
{
    const int row = readIndex (snapshot, snapNo, 0);
    if (! isPositiveAndBelow (row, SnapshotStore::numRows))
        return false;

    for (const auto& param : snapshot)
    {
        if (! param.hasType (paramType) || ! param.hasProperty (paramId))
            continue;

        const int id = readIndex (param, paramId, -1);
        if (! isPositiveAndBelow (id, (int) NUM_AUTOMATABLE_PARAMS))
            continue;

        double value = KVQqParamsManager::getDefaultValue (id);

        if (param.hasProperty (valueId))
        {
            const auto& v = param.getProperty (valueId);
            if (! VtStoredNumber::isNumber (v) || ! std::isfinite ((double) v))
                continue; // the stored value stays

            value = (double) v;
        }

        // Clamped into the host range, never snapped: off-detent values survive.
        if (auto* host = dynamic_cast<VtDawParameter*> (store.getHostParameter (id)))
            value = jlimit (host->getRange().start, host->getRange().end, value);

        store.snapshots.setSnapshotValue (id, (float) value, row);
    }

    return true;
}

void KVQqStateTree::readSetting (const ValueTree& setting, bool isPresetLoad)
{
    if (! setting.hasProperty (paramId))
        return;

    const int id = readIndex (setting, paramId, -1);

    if (! isRead (id))
        return;

    if (id == CONNECTED_DEV_SN && (isPresetLoad || store.getNonAutomatableValue (CONNECTED_DEV_SN) != var ((int64) 0)))
        return;

    // What a setter holds from before this read is superseded by it.
    store.setters[id]->dropUndelivered();

    if (! setting.hasProperty (valueId))
        return; // the current value stays

    const auto& raw = setting.getProperty (valueId);
    const auto def = KVQqParamsManager::getNonAutomatableDefault (id);
    var value;

    if (def.isString())
    {
        if (! raw.isString())
            return;
        value = raw;
    }
    else
    {
        if (! VtStoredNumber::isNumber (raw))
            return;

        if (def.isInt64())
        {
            if (raw.isInt64() || raw.isInt() || raw.isBool())
                value = (int64) raw;
            else if (std::isfinite ((double) raw) && std::abs ((double) raw) < 9.0e18)
                value = (int64) (double) raw;
            else
                return;
        }
        else
        {
            auto d = (double) raw;
            if (! std::isfinite (d))
                return;

            const auto& range = NonAutomatableRows::table[id].range;
            if (range.isOwn())
                d = jlimit (range.start, range.end, d);

            if (def.isBool())
                value = raw.isBool() ? (bool) raw : d != 0.0;
            else if (def.isInt())
                value = roundToInt (jlimit (-1.0e9, 1.0e9, d));
            else
                value = d;
        }
    }

    if (store.setNonAutomatableValueQuietly (id, std::move (value)))
        untold[(size_t) id] = true;
}

bool KVQqStateTree::read (const void* data, size_t size, bool isPresetLoad)
{
    const auto tree = ValueTreeBlobCheck::read (data, size);
    if (! tree.isValid() || ! (tree.hasType (KVQqParamsManager::stateRootType) || tree.hasType (KVQqParamsManager::olderStateRootType)))
        return false;

    // From here on the rows and the values are written as one. Nobody holds
    // the lock while calling out, so the wait is short and the restore never
    // writes without it.
    {
        const ScopedLock writing (store.getRestoreLock());

        // Rows the tree does not hold keep what they have, the selected one
        // included, with a switch and its recall counted as done.
        auto& snapshots = store.snapshots;
        store.followSnapshot();
        store.keepLiveValuesInRow (std::numeric_limits<std::uint64_t>::max());

        for (const auto& child : tree)
        {
            if (child.hasType (snapshotType))
                readSnapshot (child);
            else if (child.hasType (settingsType))
                for (const auto& setting : child)
                    readSetting (setting, isPresetLoad);
        }

        // Select the row that snapshot 0 names, and make SNAPSHOT say that very row,
        // so a tree that disagrees with itself cannot leave them apart.
        const auto stored = snapshots.getSnapshotValue (SNAPSHOT, 0);
        const int row = std::isfinite (stored) && stored >= 0.0f && stored < (float) SnapshotStore::numRows
                            ? (int) stored
                            : snapshots.getCurrentRow();

        snapshots.selectRow (row);
        snapshots.setInAllSnapshots (SNAPSHOT, (float) row);

        // SNAPSHOT first: the rows follow this write, and every value after it
        // is the row's, so no recall replaces one.
        store.setAutomatableValueQuietly (SNAPSHOT, (float) row);
        for (int j = 0; j < NUM_AUTOMATABLE_PARAMS; ++j)
            if (j != SNAPSHOT)
                store.setAutomatableValueQuietly (j, snapshots.getSnapshotValue (j, row));

        store.switchStamp.store (store.getLastWrite (SNAPSHOT));
        store.recallOwed.store (false);

        // The host's own restore: it reads the values back as its call ends.
        // A preset the plug-in loads is news to the host and is told.
        if (! isPresetLoad)
            store.hostHoldsCurrentValues();
    }

    if (VtMessageThread::isCurrent())
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }

    return true;
}

void KVQqStateTree::handleAsyncUpdate()
{
    // SNAPSHOT first, so its recall and the undo history see the row change.
    store.announceInGesture (SNAPSHOT);

    // A restore that changes values is a step of its own, however soon after
    // the last edit it comes; one that changes nothing adds no step.
    for (int j = 0; j < NUM_AUTOMATABLE_PARAMS; ++j)
        if (j != SNAPSHOT && ! (store.undoHistory.getValue (j) == store.getAutomatableValue (j)))
        {
            store.undoHistory.restoreAnnounced();
            break;
        }

    for (int j = 0; j < NUM_AUTOMATABLE_PARAMS; ++j)
        if (j != SNAPSHOT)
            store.announceInGesture (j);

    for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
        if (untold[(size_t) j].exchange (false))
            store.announceNonAutomatableValue (j);
}
