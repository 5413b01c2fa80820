#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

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
