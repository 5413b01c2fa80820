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

    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getNumPrograms(), 1);

    // The editor is made for this processor, and the processor knows it.
    ASSERT_TRUE (processor->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), processor.get());
    EXPECT_EQ (processor->getActiveEditor(), editor.get());
    processor->editorBeingDeleted (editor.get());
}

TEST_F (ProcessorLifecycle, TakesEveryLayoutAndProcessesItSafely)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto none = juce::AudioChannelSet::disabled(), quad = juce::AudioChannelSet::quadraphonic();

    struct Case { juce::AudioChannelSet in, out; };
    const Case cases[] {
        { mono, mono }, { mono, stereo }, { stereo, stereo }, { stereo, mono },
        { none, stereo }, { stereo, none }, { stereo, quad }, { quad, quad },
    };

    for (auto& c : cases)
    {
        const auto what = c.in.getDescription() + " -> " + c.out.getDescription();
        SCOPED_TRACE (what);
        ASSERT_TRUE (processor->setBusesLayout (layoutOf (c.in, c.out)));

        processor->prepareToPlay (48000.0, 64);
        edit (*processor, MAKEUP, 10.0f);
        edit (*processor, THD, 60.0f);

        // Channels without an input come out silent; the others stay finite.
        const int ins = c.in.size(), channels = juce::jmax (ins, c.out.size());
        juce::AudioBuffer<float> buffer (juce::jmax (1, channels), 64);
        juce::MidiBuffer midi;

        for (int b = 0; b < 10; ++b)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (ch, i, ch < ins ? 0.5f : 9.0f);

            processor->processBlock (buffer, midi);
        }

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto peak = buffer.getMagnitude (ch, 0, 64);
            if (ch < ins)
                EXPECT_TRUE (std::isfinite (peak) && peak < 4.0f) << "channel " << ch << " peak " << peak;
            else
                EXPECT_EQ (peak, 0.0f) << "channel " << ch;
        }
    }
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
    settle (*other);
    settle (*processor);
    EXPECT_EQ (StoreFixture::restoredFingerprint (other->getProductParams()),
               StoreFixture::restoredFingerprint (store()));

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
