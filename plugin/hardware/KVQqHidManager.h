#pragma once

#include <JuceHeader.h>
#include <vector>
#include "library/hid/HidManager.h"

/** The one manager of the attached units that every processor of the process
    shares. It learns each unit's serial number by opening the unit briefly and
    reading its first report (one unit at a time), lets each processor's bridge
    claim one unit and give it back, and tells whoever shows the unit list when
    the list changes.

    Every table, owner and listener change holds the HID layer's device lock.
    The message thread calls the public operations; the I/O thread runs the
    serial query's listener calls.
*/
class KVQqHidManager : public juce::HidManager,
                       public juce::HidDevice::Listener,
                       private juce::AsyncUpdater
{
public:
    /** One line of the unit list. */
    struct ConnectionInfo
    {
        enum Status
        {
            busy = 0,
            connected = 1,
            idle = 2
        };

        juce::int64 serialNumber = -1; // -1 while unknown
        int status = idle;
        juce::HidDevice::Listener* owner = nullptr;
    };

    class ConnectionListListener
    {
    public:
        virtual ~ConnectionListListener() = default;
        /** Message thread, after the unit list changed. */
        virtual void connectionListChanged() = 0;
    };

    /** A unit that gives no first report within this time is let go and queried
        again after the others, so it cannot hold up their queries. */
    static constexpr int serialQueryTimeoutMs = 2000;

    ~KVQqHidManager() override;

    //==============================================================================
    /** The instance, made on first use; nullptr when called from inside its own
        construction. Holds no reference. */
    static KVQqHidManager* getInstance();

    /** getInstance and addReference under one hold of the global lock, so the
        instance cannot be deleted between the two. */
    static KVQqHidManager* getInstanceWithReference();

    void addReference();
    /** At zero the instance is deleted. */
    void releaseReference();

    //==============================================================================
    /** Claims the unit with this serial whose device is closed. A negative
        serial matches nothing. A previous owner is unhooked from the device. */
    bool claimUnit (juce::int64 serial, juce::HidDevice::Listener*);

    /** Claims the only unit nobody holds, if it is closed and its serial known. */
    bool claimSingleFreeUnit (juce::HidDevice::Listener*, juce::int64& serial);

    /** Gives back the unit the listener holds and unhooks the listener from
        every device; the owner hears false. */
    void releaseUnit (juce::HidDevice::Listener*);

    /** Units whose device is closed. */
    int getNumFreeUnits() const;

    std::vector<ConnectionInfo> getConnectionList() const;

    /** Changes whenever a unit comes, goes or makes its serial known. */
    int getListVersion() const noexcept { return listVersion.load(); }

    void addConnectionListListener (ConnectionListListener*);
    void removeConnectionListListener (ConnectionListListener*);

    //==============================================================================
    void reportReceived (const juce::uint8* payload, int length, juce::uint8** reply, int* replySize) override;
    void connectionStateChanged (bool connected) override;

    /** Runs the unit-list notification now (tests). */
    void deliverListChange() { handleUpdateNowIfNeeded(); }

    /** The periodic check of a running serial query (message thread). */
    void checkSerialQuery();

private:
    KVQqHidManager();

    struct UnitEntry
    {
        juce::HidDevice::Ptr device;
        juce::HidDevice::Listener* owner = nullptr;
        bool stale = false;
        int queryRound = 0; // lower is queried first; a failed query moves a unit back
    };

    struct QueryWatch : juce::Timer
    {
        explicit QueryWatch (KVQqHidManager& m) : manager (m) {}
        void timerCallback() override { manager.checkSerialQuery(); }
        KVQqHidManager& manager;
    };

    void syncDeviceTable();
    void queryNextSerial();
    void abandonQuery (UnitEntry&);
    static void withdrawOpen (juce::HidDevice&);
    UnitEntry* findQueried();
    void listChanged();
    void handleAsyncUpdate() override;

    static bool isPresent (const UnitEntry& e) { return ! e.device->isRemoved(); }

    juce::OwnedArray<UnitEntry> units;
    juce::Array<ConnectionListListener*> listListeners;
    int referenceCount = 0;
    std::atomic<int> listVersion { 0 };
    juce::int64 queryStartedAt = 0;
    int nextQueryRound = 1;
    bool shuttingDown = false;
    QueryWatch queryWatch { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQqHidManager)
};
