#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
// Loads the built bundle the way a host does: scan, describe, instantiate.
struct HostedPlugin : ::testing::Test
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    void SetUp() override
    {
        const juce::File bundle (juce::String::fromUTF8 (KVQ_VST3_BUNDLE));
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());
        ASSERT_EQ (found.size(), 1);
        description = *found[0];

        juce::String error;
        instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }
};
} // namespace

TEST_F (HostedPlugin, AnnouncesItsIdentity)
{
    EXPECT_EQ (description.name, "VT KVQ");
    EXPECT_EQ (description.manufacturerName, "Vantorel");
    EXPECT_EQ (description.version, "1.0.6");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_TRUE (description.category.contains ("EQ")) << description.category;
    EXPECT_FALSE (description.isInstrument);
}

TEST_F (HostedPlugin, HasStereoInputAndOutput)
{
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->producesMidi());
    EXPECT_FALSE (instance->acceptsMidi());
}

TEST_F (HostedPlugin, ProcessesABlockOfAudio)
{
    constexpr int blockSize = 512;
    instance->setPlayConfigDetails (2, 2, 48000.0, blockSize);
    instance->prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) i));

    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    float energy = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
            energy += std::abs (buffer.getSample (ch, i));
        }
    EXPECT_GT (energy, 1.0f);
    instance->releaseResources();
}

namespace
{
struct HostRow
{
    const char* name;
    int steps;
    float defaultNormalised;
    const char* defaultText;
};

// Steps: 0 = continuous (the host's default step count). JUCE's VST3 wrapper
// reports discrete parameters with their number of choices.
const HostRow hostRows[] {
    { "ENGAGE", 2, 1.0f, "ON" },
    { "LO BOOST", 0, 0.0f, "0.00" },
    { "LO CUT", 0, 0.0f, "0.00" },
    { "LO Hz", 4, 0.0f, "20" },
    { "HI BOOST CURVE", 0, 0.0f, "0.00" },
    { "HI BOOST", 0, 0.0f, "0.00" },
    { "HI BOOST KHz", 10, 0.0f, "3" },
    { "HI CUT", 0, 0.0f, "0.00" },
    { "HI CUT KHz", 3, 0.0f, "5" },
    { "GAIN", 0, 0.5f, "0.00" },
    { "HPF FREQUENCY", 0, 0.0f, "20.00" },
    { "HPF ENGAGE", 2, 0.0f, "OFF" },
    { "SNAPSHOT", 32, 0.0f, "1" },
    { "HPF SLOPE", 2, 1.0f, "24db/oct" },
    { "LPF FREQUENCY", 0, 1.0f, "20000.00" },
    { "LPF ENGAGE", 2, 0.0f, "OFF" },
    { "LPF SLOPE", 2, 1.0f, "24db/oct" },
    { "THD", 0, 0.0f, "0.00" },
    { "MAKEUP", 0, 0.5f, "0.00" },
};
} // namespace

TEST_F (HostedPlugin, ExposesTheNineteenParametersInOrder)
{
    const auto& params = instance->getParameters();
    // The wrapper adds its own bypass parameter after ours.
    ASSERT_EQ (params.size(), 20);
    EXPECT_EQ (params[19]->getName (100), "Bypass");

    for (int i = 0; i < 19; ++i)
    {
        const auto& row = hostRows[i];
        auto* p = params[i];
        SCOPED_TRACE (row.name);

        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_NEAR (p->getDefaultValue(), row.defaultNormalised, 1.0e-6f);
        EXPECT_NEAR (p->getValue(), row.defaultNormalised, 1.0e-6f);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), row.defaultText);

        if (row.steps > 0)
            EXPECT_EQ (p->getNumSteps(), row.steps);
        else
            EXPECT_EQ (p->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    }
}

TEST_F (HostedPlugin, ParameterTextsAndParsing)
{
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 19);

    struct Case
    {
        int index;
        float normalised;
        const char* text;
    };
    const Case texts[] {
        // clang-format off
        { 1, 0.55f, "5.50" },            // LO BOOST
        { 9, 0.75f, "4.00" },            // GAIN -8..8
        { 3, 2.0f / 3.0f, "60" },        // LO Hz
        { 6, 1.0f, "28" },               // HI BOOST KHz
        { 12, 1.0f, "32" },              // SNAPSHOT
        { 0, 0.0f, "OFF" },
        { 7, 0.79f, "7.90" },            // HI CUT lands on its fine table
        // clang-format on
    };
    for (auto& c : texts)
        EXPECT_EQ (params[c.index]->getText (c.normalised, 100), c.text) << c.index;

    struct Parse
    {
        int index;
        const char* text;
        float normalised;
    };
    const Parse parses[] {
        { 1, "+5.5", 0.55f },
        { 1, "5,5", 0.55f },
        { 1, "abc", 0.0f },
        { 1, "25", 1.0f },
        { 9, "-8", 0.0f },
        { 10, "135", 0.5f },
        { 3, "100", 1.0f },
        { 3, "45", 0.0f },
        { 13, "12db/oct", 0.0f },
        { 0, "ON", 1.0f },
    };
    for (auto& c : parses)
        EXPECT_NEAR (params[c.index]->getValueForText (c.text), c.normalised, 1.0e-5f) << c.index << " " << c.text;
}

TEST_F (HostedPlugin, HostAutomationIsAcceptedAndReadBack)
{
    auto* gain = instance->getParameters()[9];
    gain->setValueNotifyingHost (0.75f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_NEAR (gain->getValue(), 0.75f, 1.0e-6f);
    EXPECT_EQ (gain->getText (gain->getValue(), 100), "4.00");
}

namespace
{
// The plug-in's own state inside the host's: the hosting layer keeps it
// base64-encoded under "IComponent".
juce::ValueTree pluginTreeOf (const juce::MemoryBlock& hostState)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return juce::ValueTree::readFromData (component.getData(), component.getSize());
}

// What a restore brings back: the tree without the settings an instance
// keeps for itself (its connection, its undo flags, a bulk operation's code).
juce::String restoredPartOf (const juce::MemoryBlock& hostState)
{
    auto tree = pluginTreeOf (hostState);
    auto settings = tree.getChildWithName ("SETTINGS");
    const juce::StringArray ownValues { "IS CONNECTED", "CAN UNDO", "CAN REDO", "CAN PASTE", "ACCESSIBILITY COMMAND" };

    for (int c = settings.getNumChildren(); --c >= 0;)
        if (ownValues.contains (settings.getChild (c)["NAME"].toString()))
            settings.removeChild (c, nullptr);

    return tree.isValid() ? tree.toXmlString() : juce::String ("no plug-in state");
}

// Runs the message loop until the condition holds, for at most about five seconds.
template <typename Condition>
bool runLoopUntil (Condition condition)
{
    for (int i = 0; i < 500 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}
} // namespace

TEST_F (HostedPlugin, StateRoundTripsIntoASecondInstance)
{
    auto* gain = instance->getParameters()[9];
    gain->setValueNotifyingHost (0.8f);
    instance->getParameters()[13]->setValueNotifyingHost (0.0f);  // HPF SLOPE 12 dB/oct
    instance->getParameters()[17]->setValueNotifyingHost (0.25f); // THD 25
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    juce::MemoryBlock state;
    state.append ("stale", 5);
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 5u);

    juce::String error;
    auto second = format.createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    second->setStateInformation (state.getData(), (int) state.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_NEAR (second->getParameters()[9]->getValue(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (second->getParameters()[13]->getValue(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (second->getParameters()[17]->getValue(), 0.25f, 1.0e-6f);

    // The restored instance saves what it was given (the values an instance
    // keeps for itself, such as CAN UNDO, aside).
    juce::MemoryBlock again;
    second->getStateInformation (again);
    EXPECT_EQ (restoredPartOf (again), restoredPartOf (state));

    // Garbage changes nothing.
    const char junk[] = "KVQq_VT_1_0_6_BUILD\0\x04\xff\xff\xff\x7f";
    second->setStateInformation (junk, sizeof (junk));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_NEAR (second->getParameters()[9]->getValue(), 0.8f, 1.0e-6f);
}

namespace
{
// RMS of the last 100 ms of a sine run for half a second through the instance.
double runSine (juce::AudioPluginInstance& p, int channels, double hz, float amplitude)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    double sum = 0.0;
    int counted = 0;

    for (int b = 0, t = 0; b < 50; ++b)
    {
        for (int i = 0; i < block; ++i, ++t)
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * t / rate));

        p.processBlock (buffer, midi);

        if (b >= 40)
            for (int i = 0; i < block; ++i, ++counted)
                sum += juce::square ((double) buffer.getSample (0, i));
    }

    return std::sqrt (sum / counted);
}

void setParameter (juce::AudioPluginInstance& p, int index, float normalised)
{
    p.getParameters()[index]->setValueNotifyingHost (normalised);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}
} // namespace

TEST_F (HostedPlugin, TheHighPassFilterTakesAwayLowFrequencies)
{
    instance->prepareToPlay (48000.0, 480);
    const double sineRms = 0.1 / std::sqrt (2.0);

    EXPECT_NEAR (runSine (*instance, 2, 50.0, 0.1f) / sineRms, 1.0, 0.01);

    setParameter (*instance, 10, 1.0f); // HPF FREQUENCY 250 Hz
    setParameter (*instance, 11, 1.0f); // HPF ENGAGE
    EXPECT_LT (runSine (*instance, 2, 50.0, 0.1f) / sineRms, 0.01);
    EXPECT_NEAR (runSine (*instance, 2, 5000.0, 0.1f) / sineRms, 1.0, 0.02);
    instance->releaseResources();
}

TEST_F (HostedPlugin, ThdAndMakeupAreHeardOnAMonoTrack)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (instance->setBusesLayout (mono));
    ASSERT_EQ (instance->getTotalNumOutputChannels(), 1);

    instance->prepareToPlay (48000.0, 480);
    const double sineRms = 0.05 / std::sqrt (2.0);

    setParameter (*instance, 18, 1.0f); // MAKEUP +10 dB
    EXPECT_NEAR (runSine (*instance, 1, 1000.0, 0.05f) / sineRms, std::sqrt (10.0), 0.02);

    setParameter (*instance, 18, 0.5f); // MAKEUP 0 dB
    setParameter (*instance, 17, 1.0f); // THD 100
    EXPECT_GT (runSine (*instance, 1, 1000.0, 0.05f) / sineRms, 1.3);

    setParameter (*instance, 0, 0.0f); // ENGAGE off
    EXPECT_NEAR (runSine (*instance, 1, 1000.0, 0.05f) / sineRms, 1.0, 0.01);
    instance->releaseResources();
}

TEST_F (HostedPlugin, LoadingThePlugInInstallsTheFactoryPresets)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("Audio/Presets/Vantorel/VT KVQ");
    ASSERT_TRUE (folder.getFullPathName().startsWith (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()))
        << "the test must not write into a real home folder";

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "*.vtrp").size(), 37);
}

TEST_F (HostedPlugin, AHostsChangeCountsAtOnce)
{
    // No message-loop time anywhere between a change and its use.
    instance->prepareToPlay (48000.0, 480);
    auto& params = instance->getParameters();

    params[18]->setValueNotifyingHost (1.0f); // MAKEUP +10 dB
    const double sineRms = 0.1 / std::sqrt (2.0);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (runSine (*instance, 2, 1000.0, 0.1f) / sineRms), 10.0, 0.05);

    params[18]->setValueNotifyingHost (0.5f);                      // MAKEUP 0 dB
    params[10]->setValueNotifyingHost ((100.0f - 20.0f) / 230.0f); // HPF FREQUENCY 100 Hz
    params[13]->setValueNotifyingHost (1.0f);                      // HPF SLOPE 24 dB/oct
    params[11]->setValueNotifyingHost (1.0f);                      // HPF ENGAGE
    EXPECT_NEAR (juce::Decibels::gainToDecibels (runSine (*instance, 2, 50.0, 0.1f) / sineRms), -24.6, 0.3);
    instance->releaseResources();

    // Set and saved at once: the state holds the new values.
    params[9]->setValueNotifyingHost (0.8f); // GAIN +4.8 dB
    params[1]->setValueNotifyingHost (0.3f); // LO BOOST 3.0
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    juce::String error;
    auto second = format.createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (runLoopUntil ([&] { return std::abs (second->getParameters()[9]->getValue() - 0.8f) < 1.0e-6f; }))
        << "GAIN " << second->getParameters()[9]->getValue();
    EXPECT_NEAR (second->getParameters()[1]->getValue(), 0.3f, 1.0e-6f);
}

TEST_F (HostedPlugin, ARestoreWinsOverHostWritesMadeJustBeforeIt)
{
    // A validator's order: a write from a worker thread, a restore on the
    // message thread through a blocking call, the value read back, for every
    // parameter in turn, many times. The plug-in's own message thread (its
    // poller and announcements) runs beside the host's meanwhile: anything it
    // told the host back would sit in the host's write queue and come back
    // into the plug-in after the restore.
    auto& params = instance->getParameters();
    const auto saved = [&] {
        juce::MemoryBlock mb;
        instance->getStateInformation (mb);
        return mb;
    }();

    std::vector<float> original;
    for (auto* p : params)
        original.push_back (p->getValue());

    std::atomic<bool> done { false };
    juce::StringArray lost;

    std::thread worker ([&] {
        juce::Random random (1234);

        for (int round = 0; round < 40; ++round)
        {
            for (int i = 0; i < params.size(); ++i)
            {
                params[i]->setValue (random.nextFloat());

                // Some rounds let the host hand the write over before the restore.
                if (round % 2 == 1)
                    juce::Thread::sleep (random.nextInt (12));

                juce::WaitableEvent restored;
                juce::MessageManager::callAsync ([&] {
                    instance->setStateInformation (saved.getData(), (int) saved.getSize());
                    restored.signal();
                });
                restored.wait();

                if (std::abs (params[i]->getValue() - original[(size_t) i]) > 1.0e-6f)
                    lost.add (params[i]->getName (100) + " in round " + juce::String (round));
            }
        }

        done = true;
    });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    worker.join();

    // And once both message threads have run: nothing comes back later.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    for (int i = 0; i < params.size(); ++i)
        EXPECT_NEAR (params[i]->getValue(), original[(size_t) i], 1.0e-6f) << params[i]->getName (100);

    juce::MemoryBlock after;
    instance->getStateInformation (after);
    EXPECT_EQ (restoredPartOf (after), restoredPartOf (saved));

    EXPECT_TRUE (lost.isEmpty()) << "read right after the restore: " << lost.joinIntoString (", ");
}
