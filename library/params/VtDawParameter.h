#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"

namespace juce
{

/** The host's view of one automatable value of a VtParamsManager.

    Holds the store's value: the normalised value for the host together with
    the real value it stands for, in one atomic word, so any thread reads a
    matching pair, the latest write of anyone (host, edit, recall, restore).
    A host write (any thread, the audio thread included) goes to the store
    (VtParamsManager::hostWrote), which puts it in that word at once and tells
    its listeners later on the message thread. Store changes made by anyone
    else are passed on to the host; gestures reach it only where the store
    has them (a user's); a value the host holds already (its own write, or one
    it restored) is not told back to it, except where a call of its came
    while another value was being told to it.
*/
class VtDawParameter : public AudioProcessorParameter,
                       private AsyncUpdater,
                       public VtParamsManager::AutomatableParamListener
{
public:
    VtDawParameter (VtParamsManager* store, int index, const String& name,
                    NormalisableRange<double> range, float defaultValue, int versionHint);
    ~VtDawParameter() override;

    //==============================================================================
    float getValue() const override { return unpack (values.load()).normalised; }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    String getName (int) const override { return name; }
    String getLabel() const override { return label; }
    String getText (float normalised, int maximumLength) const override;
    float getValueForText (const String& text) const override;
    bool isMetaParameter() const override { return isMeta; }
    Category getCategory() const override { return (Category) category; }

    //==============================================================================
    /** Has no effect once the parameter was handed to the host. */
    void setMetaParameter (bool shouldBeMeta);
    void setAddedToProcessor() noexcept { addedToProcessor = true; }
    bool isAddedToProcessor() const noexcept { return addedToProcessor; }

    int getParamIndex() const noexcept { return index; }
    const NormalisableRange<double>& getRange() const noexcept { return range; }

    /** The value in real units: the latest write of anyone. Any thread; no lock. */
    float getRealValue() const noexcept { return unpack (values.load()).real; }

    /** Runs on the message thread: tells the store's listeners of a host write
        they have not heard of, with the value held now. */
    void deliverPendingHostWrite();
    bool hasPendingHostWrite() const noexcept { return hostWrites.load() != deliveredWrites.load(); }

    /** A host write for a store that tells its listeners of it later
        (VtParamsManager::hostWrote): the value for every reader at once,
        unless it is held already, and a delivery owed. Any thread; no lock. */
    void takeHostWriteForDelivery (float normalised, float realValue) noexcept;

    /** The value for every reader at once, as the host wrote it. Any thread; no lock. */
    void publishHostValue (float normalised, float realValue) noexcept { values.store (hostWord (normalised, realValue)); }

    /** The word as readers see it, for a store that publishes its own values
        only where the host has not written since (replaceWord). A host write's
        word carries a mark (in the normalised half's sign, which a value in
        0..1 never needs), so it never equals a word the store made. A store
        that is about to replace a word first claims it (claimedWord: bit 30,
        0 in every value of 0..1), so that any host write stored meanwhile,
        which never carries that bit, makes the replacement fail. Readers see
        the same values through all of them. */
    std::uint64_t getWord() const noexcept { return values.load(); }
    static std::uint64_t hostWord (float normalised, float realValue) noexcept { return pack ({ normalised, realValue }) | hostMark; }
    static std::uint64_t claimedWord (std::uint64_t word) noexcept { return word | claimMark; }
    std::uint64_t storeWord (float realValue) const { return pack ({ realToNormalised (realValue), realValue }); }
    /** Puts `desired` in place of `expected` only; false, and nothing changed, otherwise. Any thread; no lock. */
    bool replaceWord (std::uint64_t expected, std::uint64_t desired) noexcept { return values.compare_exchange_strong (expected, desired); }

    /** The store's write (any thread): the value for every reader at once;
        host writes before it are superseded. A non-finite value changes nothing. */
    void takeStoreValue (float realValue) noexcept;

    /** The normalised value the host holds now: its own write, or one it
        restored itself, so that nothing is told back to it. For a store
        that sets it in its own order, one thread at a time. */
    void setHostHolds (float normalised) noexcept
    {
        // Also replaces a telling's claim of the same value: the telling
        // then knows a host call came since it claimed.
        if (const auto held = heldWord (normalised); hostHolds.load (std::memory_order_relaxed) != held)
            hostHolds.store (held);
    }

    /** For a store that decides in its own order of changes which values the
        host hears: from then on the host is told a value only through
        claimHostTell and tellHostClaimed, and never as a listener. */
    void setHostTellsClaimed() noexcept { tellsClaimed = true; }

    /** A value claimed for the host: what the claim saw, for the look before it is told. */
    struct HostTell
    {
        bool owed = false;
        float normalised = 0.0f, real = 0.0f;
        std::uint64_t word = 0, held = 0, heldBefore = 0;
    };
    /** In the store's order (its right held, message thread): the host is
        owed this value, and holds it from now on, unless it holds it already
        or a host write stands in the word (one not applied yet, or the
        host's own value), which is the host's and newer. whateverItHolds: it
        is owed the value in any case, unless a write of its own is still to
        be applied (hostWritePending): a host call may have come while it was
        told before, so what it holds is not known. */
    HostTell claimHostTell (float realValue, bool whateverItHolds = false, bool hostWritePending = false) noexcept;

    enum class HostTold
    {
        nothing,   // not owed
        told,      // and nothing of the host's came while it was told
        lookAgain, // not told: something came since the claim; the host holds what it held
        raced      // told, and the host wrote or restored another value meanwhile: it may hold either
    };
    /** Message thread, the store's right not held: looks whether anything came
        since the claim (hostCallsApplied: no host call that has returned waits
        to be applied; the word, and what the host holds, as the claim saw
        them), tells the host the value if nothing did, and looks again once
        the host has heard it. */
    HostTold tellHostClaimed (const HostTell&, bool hostCallsApplied);

    void hostHoldsCurrentValue() noexcept { hostHolds.store (heldWord (getValue())); }
    float realToNormalised (double real) const;
    /** The real value a host write of `normalised` stands for. */
    float realFor (float normalised) const { return hostValueToReal (normalised); }

    std::function<String (float normalised, int maximumLength)> valueToText;

protected:
    /** Maps a host value into the real value the store receives. */
    virtual float hostValueToReal (float normalised) const;
    /** The parameter the host knows, which hears of store changes and gestures:
        this one, unless another parameter shows this value under its own ID. */
    virtual AudioProcessorParameter& hostFacing() noexcept { return *this; }

    VtParamsManager* store;
    const int index;
    NormalisableRange<double> range;
    float defaultValue = 0.0f;
    bool addedToProcessor = false;
    String name, label;
    int category = 0;
    bool isMeta = false;
    int decimals = 2;

private:
    void handleAsyncUpdate() override { deliverPendingHostWrite(); }
    void automatableParamChanged (int index, float realValue) override;
    void automatableParamGesture (int index, bool starting) override;
    void tellHost (float realValue);
    bool holds (float held, float value, float realValue) const noexcept;
    // What the host holds: a normalised value, with the number of the
    // telling that claimed it (0: set by a host call, or before any claim).
    static std::uint64_t heldWord (float normalised, std::uint32_t claim = 0) noexcept;
    static float heldValue (std::uint64_t held) noexcept;

    struct Pair
    {
        float normalised, real;
    };
    static constexpr std::uint64_t hostMark = 0x80000000u, claimMark = 0x40000000u;
    static std::uint64_t pack (Pair) noexcept;
    static Pair unpack (std::uint64_t) noexcept;

    std::atomic<std::uint64_t> values { 0 };
    // Host writes counted, and the count the listeners have been told of:
    // they differ while a host write waits for the message thread.
    std::atomic<std::uint32_t> hostWrites { 0 }, deliveredWrites { 0 };
    // The normalised value the host holds, as far as this parameter knows. A
    // value told back to a host that holds it already is not harmless: a host
    // may queue it as a write of its own and hand it back after a restore
    // that came meanwhile, undoing that restore.
    std::atomic<std::uint64_t> hostHolds { 0 };
    bool tellsClaimed = false;
    std::uint32_t claims = 0; // the message thread's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtDawParameter)
};

} // namespace juce
