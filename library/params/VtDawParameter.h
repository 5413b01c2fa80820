#pragma once

#include <JuceHeader.h>
#include "library/params/VtParamsManager.h"

namespace juce
{

/** The host's view of one automatable value of a VtParamsManager.

    Holds the store's value: the normalised value for the host together with
    the real value it stands for, in one atomic word, so any thread reads a
    matching pair, the latest write of anyone (host, edit, recall, restore).
    Host writes (any thread, the audio thread included) only swap that word and
    count a write; the store's listeners are told later on the message thread,
    once per burst, of the value the word holds then. Store changes made by
    anyone else are passed on to the host, with the host's gestures around them;
    a value the host holds already (its own write, or one it restored) is not
    told back to it.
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
    /** The stamp (VtParamsManager::stampWrite) of the latest write, the host's or the store's. */
    std::uint64_t getLastWrite() const noexcept { return lastWrite.load(); }

    /** The store's write (any thread but the audio thread): the value for
        every reader at once; host writes before it are superseded. A
        non-finite value changes nothing. */
    void takeStoreValue (float realValue) noexcept;

    /** The host restored the value held now itself (inside its own state call):
        nothing needs telling it back. Any thread but the audio thread. */
    void hostHoldsCurrentValue() noexcept { hostHolds.store (getValue()); }

    std::function<String (float normalised, int maximumLength)> valueToText;

protected:
    /** Maps a host value into the real value the store receives. */
    virtual float hostValueToReal (float normalised) const;
    /** The parameter the host knows, which hears of store changes and gestures:
        this one, unless another parameter shows this value under its own ID. */
    virtual AudioProcessorParameter& hostFacing() noexcept { return *this; }
    float realToNormalised (double real) const;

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
    void tellHost();

    struct Pair
    {
        float normalised, real;
    };
    static std::uint64_t pack (Pair) noexcept;
    static Pair unpack (std::uint64_t) noexcept;

    std::atomic<std::uint64_t> values { 0 };
    std::atomic<std::uint64_t> lastWrite { 0 };
    // Host writes counted, and the count the listeners have been told of:
    // they differ while a host write waits for the message thread.
    std::atomic<std::uint32_t> hostWrites { 0 }, deliveredWrites { 0 };
    // The normalised value the host holds, as far as this parameter knows. A
    // value told back to a host that holds it already is not harmless: a host
    // may queue it as a write of its own and hand it back after a restore
    // that came meanwhile, undoing that restore.
    std::atomic<float> hostHolds { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtDawParameter)
};

} // namespace juce
