/*
 * Checks a host parameter identified by a string ID and a version hint, from its attributes and
 * texts to its traffic with the store. The fixture builds store and parameter, then moves the
 * store into a processor; a recorder listens on the store side and HostSide on the host side. Host
 * writes wait until deliverPendingHostWrites() is called, whereas store changes reach the host
 * listener before the store call sequence ends.
 */
#include "support/ParamsRecorder.h"
#include "library/params/VtDawParameter232P.h"
#include "library/processor/VtPluginInstance.h"
#include <gtest/gtest.h>
#include <thread>

using Ev = ParamsEvent;

namespace
{
struct WithIdInstance : juce::VtPluginInstance
{
    explicit WithIdInstance (std::unique_ptr<juce::VtParamsManager> s) : VtPluginInstance (std::move (s), BusesProperties()) {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
};

// One string-ID parameter over 0..10 dB, handed to a processor as a host would see it.
struct WithIdFixture : ::testing::Test
{
    static constexpr int index = 0;
    std::unique_ptr<WithIdInstance> processor;
    juce::VtParamsManager* store = nullptr;
    juce::VtDawParameter232P* param = nullptr;
    ParamsRecorder recorder;

    void SetUp() override
    {
        auto s = std::make_unique<juce::VtParamsManager> (nullptr);
        // The raw pointer is taken before s is moved away below; it stays usable because the move
        // passes on ownership and leaves the object where it is.
        store = s.get();
        // A default of 2.5 over 0..10 is 0.25 to the host. Label, category, automatable and
        // inverted all differ from the JUCE defaults, so an attribute that failed to come through
        // would show; meta is left unset.
        param = new juce::VtDawParameter232P (store, index, { "gainId", 3 }, "OUTPUT GAIN", { 0.0, 10.0, 0.1 }, 2.5f,
                                              juce::AudioProcessorParameterWithIDAttributes().withLabel ("dB").withCategory (juce::AudioProcessorParameter::outputGain).withAutomatable (false).withInverted (true));
        store->addAutomatableParameter (param);
        store->addAutomatableListener (&recorder, index, true);
        processor = std::make_unique<WithIdInstance> (std::move (s));
    }

    struct HostSide : juce::AudioProcessorParameter::Listener
    {
        // Values and gestures share one log so that their order can be compared too.
        std::vector<std::string> log;
        void parameterValueChanged (int, float v) override { log.push_back ("value " + juce::String (v).toStdString()); }
        void parameterGestureChanged (int, bool s) override { log.push_back (s ? "begin" : "end"); }
    };
};
} // namespace

TEST_F (WithIdFixture, IdentityComesFromTheIdAndTheAttributesButItIsAlwaysMeta)
{
    EXPECT_EQ (param->getParameterID(), "gainId");
    EXPECT_EQ (param->getVersionHint(), 3);
    EXPECT_EQ (param->getName (4), "OUTPUT GAIN") << "the whole name, whatever the maximum length";
    EXPECT_EQ (param->getLabel(), "dB");
    EXPECT_EQ (param->getCategory(), juce::AudioProcessorParameter::outputGain);
    EXPECT_FALSE (param->isAutomatable());
    EXPECT_TRUE (param->isOrientationInverted());
    EXPECT_TRUE (param->isMetaParameter()) << "the attributes did not ask for it";

    // Continuous: the plain parameter's step answers.
    EXPECT_EQ (param->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    EXPECT_FALSE (param->isDiscrete());
    EXPECT_FALSE (param->isBoolean());
}

TEST_F (WithIdFixture, ValueDefaultAndTextsAreThoseOfTheRange)
{
    EXPECT_FLOAT_EQ (param->getDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ (param->getValue(), 0.25f);
    EXPECT_EQ (store->getAutomatableValue (index), 2.5f) << "the record starts at the parameter's default";
    EXPECT_EQ (param->getText (0.55f, 100), "5.50");

    struct Case
    {
        const char* text;
        float expectNormalised;
    };
    // Text is read as a real value and then normalised: 5.5 / 10 = 0.55. Text without a number
    // counts as 0, and 12 lies above the range, so it is clamped to 10 and gives 1.
    const Case cases[] { { "+5.5 dB", 0.55f }, { "5,5", 0.55f }, { "abc", 0.0f }, { "dB", 0.0f }, { "12 dB", 1.0f } };
    for (auto& c : cases)
        EXPECT_NEAR (param->getValueForText (c.text), c.expectNormalised, 1.0e-6f) << c.text;

    // The function gets the normalised value: 0.5 gives 50 %, where the real value 5 would give
    // 500 %.
    param->getValueHolder().valueToText = [] (float v, int) { return juce::String (v * 100.0f) + " %"; };
    EXPECT_EQ (param->getText (0.5f, 10), "50 %");
}

TEST_F (WithIdFixture, HostWritesFromAnyThreadReachTheStoreOnceWithTheLatestValue)
{
    std::thread host ([this] { param->setValue (0.3f); param->setValue (0.42f); });
    host.join();
    EXPECT_FLOAT_EQ (param->getValue(), 0.42f);
    EXPECT_TRUE (recorder.events.empty()) << "no store write before the message thread runs";

    store->deliverPendingHostWrites(); // what the store's poller runs
    // The second delivery finds nothing pending, so one event remains: 0.42 * 10 = 4.2, with 0.3
    // overwritten before any listener heard of it.
    store->deliverPendingHostWrites();
    EXPECT_EQ (recorder.events, (std::vector<Ev> { { Ev::change, index, 4.2f } }));

    // Writing what the parameter already holds posts nothing.
    recorder.events.clear();
    param->setValue (0.42f);
    store->deliverPendingHostWrites();
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (WithIdFixture, StoreChangesReachTheHostOnceWithGesturesAndDoNotEcho)
{
    HostSide host;
    param->addListener (&host);

    store->beginGesture (&recorder, index);
    store->setAutomatableValue (&recorder, index, 7.5f);
    store->endGesture (&recorder, index);

    EXPECT_EQ (host.log, (std::vector<std::string> { "begin", "value 0.75", "end" }));
    EXPECT_FLOAT_EQ (param->getValue(), 0.75f);
    EXPECT_FALSE (param->getValueHolder().hasPendingHostWrite()) << "the host must not get it back as a new write";
    param->removeListener (&host);
}
