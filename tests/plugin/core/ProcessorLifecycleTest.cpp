#include "support/ProcessorFixture.h"

namespace
{
using ProcessorLifecycle = ProcessorFixture;

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST_F (ProcessorLifecycle, IsTheProductProcessor)
{
    EXPECT_EQ (processor->getName(), "VT KVQ");
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor->getParameters().size(), NUM_AUTOMATABLE_PARAMS);
    EXPECT_TRUE (processor->isTimerRunning());
    EXPECT_EQ (processor->getPresetChooserFolder(), juce::File::getSpecialLocation (juce::File::userDesktopDirectory));

    ASSERT_TRUE (processor->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    EXPECT_NE (editor, nullptr);
}

TEST_F (ProcessorLifecycle, TakesMonoAndStereoWithNoMoreInputsThanOutputs)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto none = juce::AudioChannelSet::disabled(), quad = juce::AudioChannelSet::quadraphonic();

    struct Case { juce::AudioChannelSet in, out; bool supported; };
    const Case cases[] {
        { mono, mono, true }, { mono, stereo, true }, { stereo, stereo, true },
        { stereo, mono, false }, { none, stereo, false }, { stereo, quad, false }, { quad, quad, false },
    };

    for (auto& c : cases)
        EXPECT_EQ (processor->checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST_F (ProcessorLifecycle, StateRoundTripsIntoAnotherInstance)
{
    edit (*processor, GAIN, 3.5f);
    edit (*processor, HPF_FREQUENCY, 120.0f);
    edit (*processor, THD, 25.0f);
    store().setNonAutomatableValue (nullptr, QUANTIZE_KNOBS, true);
    store().setNonAutomatableValue (nullptr, ANALYSER_CHANNEL, 1);
    edit (*processor, SNAPSHOT, 4.0f);
    settle (*processor);
    edit (*processor, LO_BOOST, 6.0f);

    // A block that held something is replaced, not appended to.
    juce::MemoryBlock state;
    state.append ("stale bytes", 11);
    processor->getStateInformation (state);

    juce::MemoryBlock plain;
    processor->getCurrentProgramStateInformation (plain);
    EXPECT_EQ (state, plain);
    EXPECT_EQ (state, StoreFixture::blobOf (store().writeState()));

    auto other = makeProcessor();
    other->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (fingerprint (*other), fingerprint (*processor));

    // Nothing usable changes nothing.
    const auto before = fingerprint (*other);
    other->setStateInformation (nullptr, 0);
    other->setCurrentProgramStateInformation (state.getData(), 7);
    other->setStateInformation ("garbage", 7);
    EXPECT_EQ (fingerprint (*other), before);
}

TEST_F (ProcessorLifecycle, ACommandNobodyTakesIsDropped)
{
    processor->postCommand (std::make_unique<juce::VtCommand> (juce::Identifier ("no such command")));
    processor->dispatchPendingCommand();

    EXPECT_EQ (processor->getNumQueuedCommands(), 0);
    EXPECT_TRUE (dialogs->choosers.empty());
}

TEST_F (ProcessorLifecycle, StoreCommandsArriveThroughTheQueue)
{
    edit (*processor, GAIN, 2.0f);
    processor->postCommand (std::make_unique<juce::VtCommand> (juce::Identifier ("copy")));
    processor->dispatchPendingCommand();
    settle (*processor);

    EXPECT_TRUE ((bool) store().getNonAutomatableValue (CAN_PASTE));
}
