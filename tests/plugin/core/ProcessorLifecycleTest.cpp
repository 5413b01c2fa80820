/*
 * Follows a processor from construction through layout changes, queued commands, and saving and
 * restoring its state. States travel as memory blocks from one instance to another, and
 * fingerprints of the parameter stores tell whether both hold the same. Several tests stop before
 * the message thread has run, to pin down what is already true at that moment, and then deliver
 * the pending work by hand. The last test restores on a second thread while the message thread
 * edits the same store.
 */
#include "support/ProcessorFixture.h"
#include "support/ParamsRecorder.h"
#include <atomic>

namespace
{
using ProcessorLifecycle = ProcessorFixture;

// Builds a layout with one bus on each side. A disabled set is added as well, so the number of
// buses stays the same and only the channel count drops to zero.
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
    // Every automatable parameter of the store is visible to the host, and nothing else is.
    EXPECT_EQ (processor->getParameters().size(), NUM_AUTOMATABLE_PARAMS);
    EXPECT_TRUE (processor->getUnitClaim().isTimerRunning());
    EXPECT_EQ (processor->getPresetChooserFolder(), juce::File::getSpecialLocation (juce::File::userDesktopDirectory));

    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getNumPrograms(), 1);

    // The editor is made for this processor, and the processor knows it.
    ASSERT_TRUE (processor->hasEditor());
    // The caller owns the returned editor, as a host would. `editorBeingDeleted` has to come
    // before the pointer goes out of scope, because JUCE expects the processor to have let go of
    // an editor when that is destroyed.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), processor.get());
    EXPECT_EQ (processor->getActiveEditor(), editor.get());
    processor->editorBeingDeleted (editor.get());
}

// One instance passes through all the layouts, so each prepare also has to cope with what the
// previous layout left. From the second case on, MAKEUP and THD are already in the store when
// `prepareToPlay` runs.
TEST_F (ProcessorLifecycle, TakesEveryLayoutAndProcessesItSafely)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto none = juce::AudioChannelSet::disabled(), quad = juce::AudioChannelSet::quadraphonic();

    struct Case
    {
        juce::AudioChannelSet in, out;
    };
    const Case cases[] {
        { mono, mono },
        { mono, stereo },
        { stereo, stereo },
        { stereo, mono },
        { none, stereo },
        { stereo, none },
        { stereo, quad },
        { quad, quad },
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
        // Processing is in place, so the buffer covers the wider side: stereo -> none still needs
        // 2 channels, and stereo -> quad needs 4.
        juce::AudioBuffer<float> buffer (juce::jmax (1, channels), 64);
        juce::MidiBuffer midi;

        for (int b = 0; b < 10; ++b)
        {
            // Refilled for every block, since the previous output overwrote it. The 9.0 in
            // channels without an input would stand out against the expected zero if they were
            // passed on.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (ch, i, ch < ins ? 0.5f : 9.0f);

            processor->processBlock (buffer, midi);
        }

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto peak = buffer.getMagnitude (ch, 0, 64);
            // 0.5 raised by 10 dB is about 1.58, so a limit of 4 leaves room for THD and still
            // catches a runaway level. An input channel without an output, as in stereo -> mono,
            // is held to the same limit.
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
    // Changed after the snapshot was selected, so the state has to carry edits from before and
    // after that step.
    edit (*processor, LO_BOOST, 6.0f);

    // A block that held something is replaced, not appended to.
    juce::MemoryBlock state;
    // The 11 bytes leave out the string's terminator. Had they survived, the comparisons below
    // would fail.
    state.append ("stale bytes", 11);
    processor->getStateInformation (state);

    juce::MemoryBlock plain;
    processor->getCurrentProgramStateInformation (plain);
    // With a single program, the program's state and the whole state are the same bytes, and both
    // are what the store itself writes.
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
    // Three unusable inputs: no data, the first 7 bytes of a valid state, and text. They go
    // through both restore entry points, and the fingerprint has to stay the same after all of
    // them.
    other->setStateInformation (nullptr, 0);
    other->setCurrentProgramStateInformation (state.getData(), 7);
    other->setStateInformation ("garbage", 7);
    EXPECT_EQ (fingerprint (*other), before);
}

TEST_F (ProcessorLifecycle, ACommandNobodyTakesIsDropped)
{
    processor->postCommand (std::make_unique<juce::VtCommand> (juce::Identifier ("no such command")));
    // Dispatched by hand, so the test need not wait for the message loop. An unknown command still
    // has to leave the queue, or it would hold up those behind it.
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

    // `CAN_PASTE` serves as the visible effect of a copy that reached the store.
    EXPECT_TRUE ((bool) store().getNonAutomatableValue (CAN_PASTE));
}

TEST_F (ProcessorLifecycle, TheStateHoldsWhatTheHostSetLast)
{
    // Set and saved at once, as a headless session would; the message thread never runs.
    hostWrite (*processor, GAIN, 0.8f);     // +4.8 dB
    hostWrite (*processor, LO_BOOST, 0.3f); // 3.0
    const auto state = stateOf (*processor);

    auto other = makeProcessor();
    other->setStateInformation (state.getData(), (int) state.getSize());
    settle (*other);
    // GAIN spans -8 to +8, so 0.8 * 16 - 8 = 4.8; LO BOOST spans 0 to 10, so 0.3 is 3.0. The
    // tolerance covers float rounding.
    EXPECT_NEAR (other->getProductParams().getAutomatableValue (GAIN), 4.8f, 1.0e-5f);
    EXPECT_NEAR (other->getProductParams().getAutomatableValue (LO_BOOST), 3.0f, 1.0e-5f);

    // Delivered later, the same writes leave the saved state as it was.
    store().deliverPendingHostWrites();
    // Saving had already taken the pending writes into account, so delivering them must not alter
    // a byte.
    EXPECT_EQ (stateOf (*processor), state);

    // A snapshot selected by the host is the one a restore selects.
    hostWrite (*processor, SNAPSHOT, 2.0f / 31.0f);
    const auto selected = stateOf (*processor);
    auto third = makeProcessor();
    third->setStateInformation (selected.getData(), (int) selected.getSize());
    settle (*third);
    EXPECT_EQ (third->getProductParams().getAutomatableValue (SNAPSHOT), 2.0f);
    EXPECT_EQ (third->getProductParams().getSnapshots().getCurrentRow(), 2);
}

TEST_F (ProcessorLifecycle, ARestoreOnAHostThreadIsCompleteWhenItReturns)
{
    edit (*processor, SNAPSHOT, 5.0f);
    settle (*processor);
    edit (*processor, GAIN, 3.5f);
    edit (*processor, MAKEUP, 6.0f);
    store().setNonAutomatableValue (nullptr, ANALYSER_SPEED, 0.25);
    const auto state = stateOf (*processor);

    auto other = makeProcessor();
    // Prepared before the restore, so the audio path has to take the new values over while in use
    // rather than find them at its next prepare.
    other->prepareToPlay (48000.0, 64);
    auto& target = other->getProductParams();
    ParamsRecorder recorder;
    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        target.addAutomatableListener (&recorder, i, true);

    // Joined at once: the point is that the restore runs off the message thread, not that two
    // threads compete.
    std::thread host ([&] { other->setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();

    // Before the message thread runs: the state, the values, the host's view and the audio path.
    EXPECT_EQ (StoreFixture::restoredFingerprint (target), StoreFixture::restoredFingerprint (store()));
    // The host sees the normalised value: (3.5 + 8) / 16 = 0.71875.
    EXPECT_FLOAT_EQ (other->getParameters()[GAIN]->getValue(), (3.5f + 8.0f) / 16.0f);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    other->processBlock (block, midi);
    EXPECT_EQ (other->getOutputStage().getRamp (OutputStage::makeupLevel).getTarget(), 6.0);
    EXPECT_TRUE (recorder.events.empty()) << "no listener is walked off the message thread";

    // The message thread then announces each value the restore changed once,
    // SNAPSHOT first, and no gesture: nobody touched a control.
    target.runPendingRestoreAnnouncement();
    // The second call must add nothing, which shows that an announcement is used up once made.
    target.runPendingRestoreAnnouncement();
    using namespace ParamsEvents;
    // ANALYSER SPEED was restored too but is missing here, because these listeners hear
    // automatable parameters only.
    EXPECT_EQ (recorder.events, (std::vector<ParamsEvent> { change (SNAPSHOT, 5.0f), change (GAIN, 3.5f), change (MAKEUP, 6.0f) }));
    settle (*other);
    EXPECT_EQ (StoreFixture::restoredFingerprint (target), StoreFixture::restoredFingerprint (store()));

    for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
        target.removeAutomatableListener (&recorder, i);
}

TEST_F (ProcessorLifecycle, RestoringOnAHostThreadWhileTheMessageThreadWorks)
{
    // Two states to alternate between, a growing undo history, views coming and
    // going: the message thread's whole routine while a host thread restores.
    edit (*processor, GAIN, 2.0f);
    const auto stateA = stateOf (*processor);
    edit (*processor, GAIN, -4.0f);
    edit (*processor, SNAPSHOT, 7.0f);
    settle (*processor);
    const auto stateB = stateOf (*processor);

    auto& s = store();
    // Raised only after a restore and the save that follows it, so reaching `numRestores` means
    // that the host thread's work is done.
    std::atomic<int> restores { 0 };
    constexpr int numRestores = 400;

    std::thread host ([&] {
        for (int n = 0; n < numRestores; ++n, ++restores)
        {
            // Alternating the states makes each restore change GAIN and SNAPSHOT, so none of them
            // is a repeat of the one before.
            const auto& state = (n % 2) == 0 ? stateA : stateB;
            processor->setStateInformation (state.getData(), (int) state.getSize());
            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
        }
    });

    int round = 0;

    while (restores.load() < numRestores)
    {
        // Lives for a single pass and is therefore removed at the end of it. Its events are not
        // checked, as their order depends on how the threads interleave.
        ParamsRecorder view;
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            s.addAutomatableListener (&view, i, false);

        edit (*processor, LO_BOOST, (float) (round % 10));
        processor->getParameters()[HI_CUT]->setValue ((float) (round % 7) / 7.0f);
        s.deliverPendingHostWrites();
        juce::VtCommand undo { juce::Identifier ("undo") };
        if (round % 3 == 0)
            s.handleCommand (&undo);
        // Runs the message loop for a millisecond, so asynchronous work triggered by the restores
        // mixes with the direct calls above.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            s.removeAutomatableListener (&view, i);
        ++round;
    }
    // The host thread uses the processor and both states, so it has to end before anything below
    // relies on the store being left alone.
    host.join();

    // Afterwards the instance still restores exactly.
    settle (*processor);
    s.runPendingRestoreAnnouncement();
    // The edits of the loop may have come after the host's last restore, so state B is loaded
    // again. A new instance given the same bytes then tells what the store should hold.
    processor->setStateInformation (stateB.getData(), (int) stateB.getSize());
    settle (*processor);
    auto reference = makeProcessor();
    reference->setStateInformation (stateB.getData(), (int) stateB.getSize());
    settle (*reference);
    EXPECT_EQ (StoreFixture::restoredFingerprint (s), StoreFixture::restoredFingerprint (reference->getProductParams()));
}
