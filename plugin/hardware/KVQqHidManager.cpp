/*
 * Keeps a table of the attached units, learns their serial numbers and lends units to listeners,
 * through one shared, reference-counted manager. A unit with no known serial is opened briefly
 * with the manager itself as owner; a long enough report gives the serial, and the unit is closed
 * again for others to claim. The device lock guards the table and its owners, while a separate
 * holder lock guards the manager's creation and release. List listeners hear of changes later,
 * through the async update.
 */
#include "plugin/hardware/KVQqHidManager.h"
#include "plugin/hardware/UnitClock.h"
#include "plugin/hardware/UnitReport.h"

using namespace juce;

namespace
{
constexpr int queryWatchIntervalMs = 100;

struct SingletonHolder
{
    CriticalSection lock;
    std::atomic<KVQqHidManager*> instance { nullptr };
    bool creating = false;
};

SingletonHolder& holder()
{
    static SingletonHolder h;
    return h;
}
}

//==============================================================================
KVQqHidManager* KVQqHidManager::getInstance()
{
    auto& h = holder();

    if (auto* existing = h.instance.load())
        return existing;

    const ScopedLock sl (h.lock);

    // Another thread may have made it while this one waited for the lock.
    if (auto* existing = h.instance.load())
        return existing;

    // CriticalSection can be entered again by its own thread, so a call made from inside the
    // constructor gets this far; it is given null instead of a second manager.
    if (h.creating)
        return nullptr;

    h.creating = true;
    auto* made = new KVQqHidManager();
    h.instance.store (made);
    h.creating = false;
    return made;
}

KVQqHidManager* KVQqHidManager::getInstanceWithReference()
{
    // Lookup and count share one lock, so a release on another thread cannot delete the manager
    // between them.
    const ScopedLock sl (holder().lock);
    auto* instance = getInstance();

    if (instance != nullptr)
        ++instance->referenceCount;

    return instance;
}

void KVQqHidManager::addReference()
{
    const ScopedLock sl (holder().lock);
    ++referenceCount;
}

void KVQqHidManager::releaseReference()
{
    auto& h = holder();
    const ScopedLock sl (h.lock);

    if (--referenceCount > 0)
        return;

    // The pointer is cleared before the delete, so from then on getInstance cannot hand out the
    // dying manager. No member may be used after this.
    if (auto* instance = h.instance.exchange (nullptr))
        delete instance;
}

KVQqHidManager::KVQqHidManager() : HidManager ("KVQHidThread")
{
    onDeviceListChanged = [this] { syncDeviceTable(); };
    start (KVQ_UNIT_VENDOR_ID, KVQ_UNIT_PRODUCT_ID);
    queryWatch.startTimer (queryWatchIntervalMs);
}

KVQqHidManager::~KVQqHidManager()
{
    queryWatch.stopTimer();

    {
        const ScopedLock sl (getDeviceLock());
        // Set before stop, so a connection lost on the way down starts no new query. The lock is
        // let go first, so a callback waiting for it can finish.
        shuttingDown = true;
    }

    stop();
    stopTimer();
    onDeviceListChanged = nullptr;

    auto* self = this;
    holder().instance.compare_exchange_strong (self, nullptr);

    {
        const ScopedLock sl (getDeviceLock());

        for (auto* e : units)
            e->device->removeListener (this);

        listListeners.clear();
        units.clear();
    }

    cancelPendingUpdate();
}

//==============================================================================
void KVQqHidManager::withdrawOpen (HidDevice& device)
{
    // An open request still pending is withdrawn too: the unit would open later
    // with no owner and no listener, and could never be claimed.
    if (! device.compareExchangeState (HidDeviceState::open, HidDeviceState::closeRequested))
        device.compareExchangeState (HidDeviceState::openRequested, HidDeviceState::closeRequested);
}

// Async updates merge, so several changes before the message loop runs give one round of
// callbacks, while the version counts them all.
void KVQqHidManager::listChanged()
{
    ++listVersion;
    triggerAsyncUpdate();
}

void KVQqHidManager::syncDeviceTable()
{
    const ScopedLock sl (getDeviceLock());
    bool changed = false;

    // Marks all entries, then clears the mark on those still listed. With A and B in the table and
    // B and C attached, B keeps its owner, C is added and A is removed.
    for (auto* e : units)
        e->stale = true;

    for (auto* device : getDevices())
    {
        bool known = false;

        for (auto* e : units)
        {
            if (e->device.get() == device)
            {
                e->stale = false;
                known = true;
            }
        }

        if (! known)
        {
            auto* e = units.add (new UnitEntry());
            e->device = device;
            changed = true;
        }
    }

    for (int i = units.size(); --i >= 0;)
    {
        auto* e = units.getUnchecked (i);

        if (! e->stale)
            continue;

        e->device->removeListener (this);

        if (e->owner != nullptr && e->owner != this)
            e->device->removeListener (e->owner);

        units.remove (i);
        changed = true;
    }

    if (changed)
    {
        listChanged();
        // A removed entry may have been the one being queried, which frees the turn for another.
        queryNextSerial();
    }
}

// The manager as owner marks the unit being asked for its serial. queryNextSerial starts nothing
// while one is found, so queries run one at a time. Call it with the device lock held.
KVQqHidManager::UnitEntry* KVQqHidManager::findQueried()
{
    for (auto* e : units)
        if (e->owner == this)
            return e;

    return nullptr;
}

void KVQqHidManager::queryNextSerial()
{
    const ScopedLock sl (getDeviceLock());

    if (shuttingDown || findQueried() != nullptr)
        return;

    UnitEntry* next = nullptr;

    // The lowest round goes first, and a tie goes to the earlier entry. A unit given up gets a new
    // round from the counter, which puts it behind those given up before.
    for (auto* e : units)
        if (isPresent (*e) && e->owner == nullptr && e->device->getSerialNumber() < 0 && (next == nullptr || e->queryRound < next->queryRound))
            next = e;

    if (next == nullptr)
        return;

    queryStartedAt = UnitClock::now();
    next->owner = this;
    next->device->addListener (this);
    next->device->requestOpen();
}

void KVQqHidManager::abandonQuery (UnitEntry& e)
{
    // Stops listening first, so the close asked for next does not come back here as a lost
    // connection.
    e.device->removeListener (this);
    withdrawOpen (*e.device);

    e.owner = nullptr;
    e.queryRound = nextQueryRound++;
}

void KVQqHidManager::checkSerialQuery()
{
    const ScopedLock sl (getDeviceLock());
    auto* e = findQueried();

    if (e == nullptr || UnitClock::now() - queryStartedAt < serialQueryTimeoutMs)
        return;

    // Without this a silent unit would hold up the queries of all others.
    abandonQuery (*e);
    queryNextSerial();
    triggerAsyncUpdate();
}

void KVQqHidManager::reportReceived (const uint8* payload, int length, uint8**, int*)
{
    const ScopedLock sl (getDeviceLock());
    auto* e = findQueried();

    // Too short to hold the serial: wait for the next report.
    if (e == nullptr || length < UnitReport::serialByte + 4)
        return;

    // A serial of zero or more keeps the unit out of later queries; once it is closed, claimUnit
    // can find it by that number.
    e->device->setSerialNumber (UnitReport::readSerial (payload));
    e->device->removeListener (this);
    e->device->requestClose();
    e->owner = nullptr;

    queryNextSerial();
    listChanged();
}

void KVQqHidManager::connectionStateChanged (bool connected)
{
    if (connected)
        return;

    const ScopedLock sl (getDeviceLock());

    if (shuttingDown)
        return;

    if (auto* e = findQueried())
    {
        abandonQuery (*e);
        queryNextSerial();
    }
}

//==============================================================================
bool KVQqHidManager::claimUnit (int64 serial, HidDevice::Listener* listener)
{
    // A negative serial means not yet read and would match any unread unit.
    if (serial < 0 || listener == nullptr)
        return false;

    const ScopedLock sl (getDeviceLock());

    for (auto* e : units)
    {
        auto& device = *e->device;

        if (! isPresent (*e) || device.getSerialNumber() != serial || device.getState() != HidDeviceState::closed)
            continue;

        // A bridge that lost this unit without a rescan may still be listening;
        // its processor is about to delete it.
        if (e->owner != nullptr && e->owner != listener)
            device.removeListener (e->owner);

        // The state may have changed since the test above, so the exchange decides. The listener
        // is added after it, so a failed claim leaves none behind.
        if (! device.compareExchangeState (HidDeviceState::closed, HidDeviceState::openRequested))
            continue;

        device.addListener (listener);
        e->owner = listener;
        triggerAsyncUpdate();
        return true;
    }

    return false;
}

bool KVQqHidManager::claimSingleFreeUnit (HidDevice::Listener* listener, int64& serial)
{
    if (listener == nullptr)
        return false;

    const ScopedLock sl (getDeviceLock());
    // Stays null when nothing is free; the count is tested first below, so it is not followed
    // then. Two free units are refused, as nothing tells which is meant.
    UnitEntry* single = nullptr;
    int free = 0;

    for (auto* e : units)
    {
        if (isPresent (*e) && e->owner == nullptr)
        {
            single = e;
            ++free;
        }
    }

    // An unknown serial could not be stored, so the instance could never find
    // its unit again.
    if (free != 1 || single->device->getSerialNumber() < 0 || ! single->device->compareExchangeState (HidDeviceState::closed, HidDeviceState::openRequested))
        return false;

    single->device->addListener (listener);
    single->owner = listener;
    serial = single->device->getSerialNumber();
    triggerAsyncUpdate();
    return true;
}

void KVQqHidManager::releaseUnit (HidDevice::Listener* listener)
{
    if (listener == nullptr)
        return;

    const ScopedLock sl (getDeviceLock());

    for (auto* e : units)
    {
        if (e->owner != listener)
            continue;

        withdrawOpen (*e->device);

        // Told directly, with the device lock held, because its listening ends below and a later
        // close would not reach it.
        listener->connectionStateChanged (false);
        e->owner = nullptr;
        triggerAsyncUpdate();
        break;
    }

    // The device list and the table can differ until the next sync, so the listener is removed
    // from both.
    for (auto* device : getDevices())
        device->removeListener (listener);

    for (auto* e : units)
        e->device->removeListener (listener);
}

int KVQqHidManager::getNumFreeUnits() const
{
    const ScopedLock sl (getDeviceLock());
    int n = 0;

    for (auto* e : units)
        if (isPresent (*e) && e->device->getState() == HidDeviceState::closed)
            ++n;

    return n;
}

std::vector<KVQqHidManager::ConnectionInfo> KVQqHidManager::getConnectionList() const
{
    const ScopedLock sl (getDeviceLock());
    std::vector<ConnectionInfo> list;

    for (auto* e : units)
    {
        if (! isPresent (*e))
            continue;

        ConnectionInfo info;
        info.serialNumber = e->device->getSerialNumber();
        info.owner = e->owner;

        switch (e->device->getState())
        {
            case HidDeviceState::closed: info.status = ConnectionInfo::idle; break;
            case HidDeviceState::open: info.status = ConnectionInfo::connected; break;
            case HidDeviceState::openRequested:
            case HidDeviceState::closeRequested:
            default: info.status = ConnectionInfo::busy; break;
        }

        list.push_back (info);
    }

    return list;
}

//==============================================================================
void KVQqHidManager::addConnectionListListener (ConnectionListListener* l)
{
    const ScopedLock sl (getDeviceLock());
    listListeners.add (l);
}

void KVQqHidManager::removeConnectionListListener (ConnectionListListener* l)
{
    const ScopedLock sl (getDeviceLock());
    listListeners.removeAllInstancesOf (l);
    listListeners.minimiseStorageOverheads();
}

void KVQqHidManager::handleAsyncUpdate()
{
    Array<ConnectionListListener*> toCall;

    {
        const ScopedLock sl (getDeviceLock());
        toCall = listListeners;
    }

    // A listener may remove itself or another one while we walk.
    for (auto* l : toCall)
    {
        // The copy may hold a listener deleted since, so its pointer is used only if the live list
        // still has it. The callback itself runs without this lock scope.
        bool stillThere;

        {
            const ScopedLock sl (getDeviceLock());
            stillThere = listListeners.contains (l);
        }

        if (stillThere)
            l->connectionListChanged();
    }
}
