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

// The values heard when the state was saved, as PARAM children like a
// snapshot's. Written after SETTINGS, so readers that know only the snapshots
// and the settings skip it.
const Identifier liveType ("LIVE_PARAMS");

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

bool KVQqStateTree::isWritten (int index)
{
    return persistenceOf (index) != NonAutomatablePersistence::notSaved;
}

bool KVQqStateTree::isRead (int index)
{
    return persistenceOf (index) == NonAutomatablePersistence::savedAndRead;
}

ValueTree KVQqStateTree::write() const
{
    // One fixed-size copy at the save's place in the store's order; the tree
    // is built from it afterwards.
    SnapshotStore rows;
    StoreModel::Values live;
    Settings settings;
    {
        const StoreOrder::Applying applying (store.order);
        rows = store.order.getModel().getSnapshots();
        live = store.order.getModel().getValues();

        for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
            if (isWritten (j) && ! store.setters[j]->getUndelivered (settings[(size_t) j]))
                settings[(size_t) j] = store.getNonAutomatableValue (j); // a copy under the store's guard

        store.order.apply (store.order.makeEntry (StoreModel::Entry::save));
    }

    ValueTree root (KVQqParamsManager::stateRootType);

    const auto appendParams = [] (ValueTree& node, const StoreModel::Values& values) {
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        {
            ValueTree param (paramType);
            param.setProperty (nameId, AutomatableParamNames[i], nullptr);
            param.setProperty (paramId, i, nullptr);
            param.setProperty (valueId, (double) values[(size_t) i], nullptr);
            node.appendChild (param, nullptr);
        }
    };

    for (int s = 0; s < SnapshotStore::numRows; ++s)
    {
        ValueTree snapshot (snapshotType);
        snapshot.setProperty (snapNo, s, nullptr);
        appendParams (snapshot, rows.getRow (s));
        root.appendChild (snapshot, nullptr);
    }

    ValueTree settingsNode (settingsType);

    for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
    {
        if (! isWritten (j))
            continue;

        ValueTree na (naParamType);
        na.setProperty (nameId, NonAutomatableParamNames[j], nullptr);
        na.setProperty (paramId, j, nullptr);
        na.setProperty (valueId, settings[(size_t) j], nullptr);
        settingsNode.appendChild (na, nullptr);
    }

    root.appendChild (settingsNode, nullptr);

    ValueTree liveNode (liveType);
    appendParams (liveNode, live);
    root.appendChild (liveNode, nullptr);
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

bool KVQqStateTree::readSnapshot (const ValueTree& snapshot, StoreModel::Image& image) const
{
    const int row = readIndex (snapshot, snapNo, 0);
    if (! isPositiveAndBelow (row, SnapshotStore::numRows))
        return false;

    readParams (snapshot, image.rows[(size_t) row], image.held[(size_t) row]);
    return true;
}

void KVQqStateTree::readParams (const ValueTree& node, StoreModel::Values& values, StoreModel::IndexSet& held) const
{
    for (const auto& param : node)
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

        values[(size_t) id] = (float) value;
        held.set ((size_t) id);
    }
}

bool KVQqStateTree::readSetting (const ValueTree& setting, Settings& values, std::bitset<NUM_NON_AUTOMATABLE_PARAMS>& held)
{
    if (! setting.hasProperty (paramId))
        return false;

    const int id = readIndex (setting, paramId, -1);

    if (! isRead (id))
        return false;

    held.set ((size_t) id); // even without a value: a setter's older value is superseded

    if (! setting.hasProperty (valueId))
        return true; // the current value stays

    const auto& raw = setting.getProperty (valueId);
    const auto def = KVQqParamsManager::getNonAutomatableDefault (id);
    var value;

    if (def.isString())
    {
        if (! raw.isString())
            return true;
        value = raw;
    }
    else
    {
        if (! VtStoredNumber::isNumber (raw))
            return true;

        if (def.isInt64())
        {
            if (raw.isInt64() || raw.isInt() || raw.isBool())
                value = (int64) raw;
            else if (std::isfinite ((double) raw) && std::abs ((double) raw) < 9.0e18)
                value = (int64) (double) raw;
            else
                return true;
        }
        else
        {
            auto d = (double) raw;
            if (! std::isfinite (d))
                return true;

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

    values[(size_t) id] = value;
    return true;
}

void KVQqStateTree::applySetting (int id, const var& value, bool isPresetLoad)
{
    if (id == CONNECTED_DEV_SN && (isPresetLoad || store.getNonAutomatableValue (CONNECTED_DEV_SN) != var ((int64) 0)))
        return;

    // What a setter holds from before this read is superseded by it.
    store.setters[id]->dropUndelivered();

    if (! value.isVoid() && store.setNonAutomatableValueQuietly (id, value))
    {
        untold[(size_t) id] = true;
        anyUntold = true;
    }
}

bool KVQqStateTree::read (const void* data, size_t size, bool isPresetLoad)
{
    const auto tree = ValueTreeBlobCheck::read (data, size);
    if (! tree.isValid() || ! (tree.hasType (KVQqParamsManager::stateRootType) || tree.hasType (KVQqParamsManager::olderStateRootType)))
        return false;

    // Everything the tree holds, read and checked before the store is touched.
    StoreModel::Image image;
    Settings settings;
    std::bitset<NUM_NON_AUTOMATABLE_PARAMS> held;

    for (const auto& child : tree)
    {
        if (child.hasType (snapshotType))
            readSnapshot (child, image);
        else if (child.hasType (liveType))
            readParams (child, image.live, image.liveHeld);
        else if (child.hasType (settingsType))
            for (const auto& setting : child)
                readSetting (setting, settings, held);
    }

    {
        // One entry in the store's order: whoever applies next waits only for this.
        const StoreOrder::Applying applying (store.order);

        for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
            if (held[(size_t) j])
                applySetting (j, settings[(size_t) j], isPresetLoad);

        for (int f = 0; f < StoreModel::numRecallFlags; ++f)
            image.recalls[(size_t) f] = (bool) store.getNonAutomatableValue (SNAPSHOT_ENGAGE + f);
        image.recallsHeld.set();

        auto entry = store.order.makeEntry (StoreModel::Entry::restore);
        entry.image = &image;
        store.order.apply (entry);

        // The host's own restore: it holds these values. A preset the
        // plug-in loads is news to the host and is told.
        if (! isPresetLoad)
            store.order.hostHoldsAppliedValues();
    }

    store.order.tellPending();
    return true;
}

void KVQqStateTree::announceSettings()
{
    if (! anyUntold.exchange (false))
        return;

    for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
        if (untold[(size_t) j].exchange (false))
            store.announceNonAutomatableValue (j);
}
