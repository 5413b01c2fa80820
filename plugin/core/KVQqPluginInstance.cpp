/*
 * Joins the parameter store, signal path, output stage, analyser, preset files and hardware bridge
 * to the host's plug-in calls. After prepareToPlay has readied the audio parts, processBlock runs
 * each block in place through the signal path and then the output stage, with analyser copies
 * taken before and after. The host's state and a preset file hold the same blob, written by
 * writeState and applied by readState, whose flag tells the two uses apart. Preset loads and
 * resets are bracketed on the bridge by beginBulkUpdate and requestPushToUnit, in that order. File
 * choosers and confirmations answer later, through callbacks.
 */
#include "plugin/core/KVQqPluginInstance.h"
#include "plugin/core/KVQqFactoryPresets.h"
#include "plugin/core/KVQqPresetFiles.h"
#include "plugin/core/ValueTreeBlobCheck.h"
#include "library/params/VtDawParameter.h"
#include "plugin/editor/EditorWarmUp.h"
#include "plugin/editor/KVQqAudioProcessorEditor.h"
#include "plugin/hardware/KVQqHidBridge.h"
#include "plugin/hardware/KVQqHidManager.h"
#include "plugin/shared/CommandIds.h"

namespace
{
// The constructor and followOutputStageParameters both walk this list, and its entries are also
// the subscripts into outputStageValues. An index added here is limited to its parameter's range
// before the stage gets it, as ENGAGE alone is exempt.
constexpr int outputStageParameters[] = { THD, MAKEUP, ENGAGE };

// Copies what fits of a block into an analyser buffer: a host block may have more
// channels or (against its contract) more samples than the buffer was sized for.
void copyForAnalyser (juce::AudioBuffer<float>& target, const juce::AudioBuffer<float>& block) noexcept
{
    // Samples of the target past n keep their older content, so the caller must hand the analyser
    // a count clipped in the same way.
    const auto n = juce::jmin (block.getNumSamples(), target.getNumSamples());
    const auto channels = juce::jmin (block.getNumChannels(), target.getNumChannels());

    for (int c = 0; c < channels; ++c)
        target.copyFrom (c, 0, block, c, 0, n);
}

const juce::Identifier savePresetCommand ("Save preset"), saveHiddenPresetCommand ("Save hidden preset"),
    loadPresetCommand ("Load preset"), loadHiddenPresetCommand ("Load hidden preset");
}

// The store is created for the base class first, and params is the same object under its concrete
// type, so the static_cast holds as long as this constructor is what makes the manager.
KVQqPluginInstance::KVQqPluginInstance()
    : juce::VtPluginInstance (std::make_unique<KVQqParamsManager> (this),
                              BusesProperties()
                                  .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      params (static_cast<KVQqParamsManager*> (getParamsManager())),
      signalPath (*params),
      dialogs (KVQqUserDialogs::createNative()),
      sysExGenerator (*params),
      unitClaim (*params, [this] { postCommand (std::make_unique<juce::VtCommand> (CommandIds::showDeviceSelector)); })
{
    EditorWarmUp::instanceCreated();
    juce::CommandManager::addListener (params);
    installFactoryPresets();

    // The stage takes the stored values now, and follows them block by block.
    for (auto index : outputStageParameters)
        outputStageValues[index] = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal to everything, so this first pass hands all three values to the stage
    // whatever they are; a start value of 0 would hide a stored 0.
    followOutputStageParameters();

    presetChooserFolder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
}

KVQqPluginInstance::~KVQqPluginInstance()
{
    EditorWarmUp::instanceDestroyed();
    // Must happen here: the manager handed to the base class outlives this body but not the base,
    // and the command manager would be left with a dangling listener.
    juce::CommandManager::removeListener (params);
}

//==============================================================================
void KVQqPluginInstance::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int in = getChannelCountOfBus (true, 0);
    // The host's buffer carries the larger of the two counts, so with one input and two outputs
    // the signal path is prepared for two channels.
    const int out = getChannelCountOfBus (false, 0);

    // The signal path takes the current values.
    signalPath.prepare (sampleRate, juce::jmax (in, out), maximumExpectedSamplesPerBlock);

    // The input and the output are the analyser's two channel groups; ANALYSER
    // CHANNEL picks which of them are analysed (0 input, 1 output, 2 both).
    const auto channelChoice = (double) params->getNonAutomatableValue (ANALYSER_CHANNEL);
    // The finite check comes first because converting NaN to int is undefined; such a value
    // selects both groups. The limits keep the conversion in range yet leave room for "neither": 7
    // becomes 3 and -5 becomes -1, which match no group below.
    const auto choice = std::isfinite (channelChoice) ? (int) juce::jlimit (-1.0, 3.0, channelChoice) : 2;

    // The group order matches the buffers in processBlock: index 0 takes the input, index 1 the
    // output.
    juce::VtFftProcessor::ChannelLayout layout;
    layout.groups = { { true, in, choice == 0 || choice == 2 },
                      { false, out, choice == 1 || choice == 2 } };
    layout.sampleRate = (int) sampleRate;
    layout.maxBlockSize = maximumExpectedSamplesPerBlock;
    analysisEngine.prepare (sampleRate, layout, analyserBuffers);

    followOutputStageParameters();
    outputStage.prepare (sampleRate);
}

void KVQqPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Output channels without an input hold whatever the host left there.
    for (auto ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // Taken before the signal path overwrites the buffer in place, and after the clearing above,
    // so leftovers in extra channels don't reach the analyser. With any count other than two
    // buffers the audio is still processed, just not analysed.
    if (analyserBuffers.size() == 2)
        copyForAnalyser (analyserBuffers[0], buffer);

    signalPath.process (buffer);
    // Placed directly before the stage runs, so a value written while the signal path was working
    // still applies to this block.
    followOutputStageParameters();
    outputStage.process (buffer);

    if (analyserBuffers.size() == 2)
    {
        copyForAnalyser (analyserBuffers[1], buffer);
        // The count is clipped as in copyForAnalyser: for a block of 1024 samples and buffers of
        // 512, 512 are pushed, all of them fresh.
        analysisEngine.pushAudio (analyserBuffers, juce::jmin (buffer.getNumSamples(), analyserBuffers[1].getNumSamples()));
    }
}

//==============================================================================
juce::AudioProcessorEditor* KVQqPluginInstance::createEditor()
{
    // The caller takes ownership. The editor has to exist before the kept command is posted, or
    // there would again be no editor to take it.
    auto* editor = new KVQqAudioProcessorEditor (*this, params);

    // The unit selector asked for while no editor existed goes to this one, once.
    if (pendingCommand != nullptr)
        postCommand (std::move (pendingCommand));

    return editor;
}

bool KVQqPluginInstance::hasEditor() const
{
    return true;
}

void KVQqPluginInstance::getStateInformation (juce::MemoryBlock& destData)
{
    // Replaces what the block held: the block ends at the written length.
    juce::MemoryOutputStream out (destData, false);
    // The stream trims destData to the written length when it is destroyed, so the block is ready
    // for use only once this method has returned. Not for the audio thread, as writeState rules
    // that out.
    params->writeState().writeToStream (out);
}

void KVQqPluginInstance::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void KVQqPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    // The size is tested while still signed, since a negative one would turn into a huge size_t.
    // The false marks a host state rather than a preset; an unusable blob leaves the store as it
    // was.
    if (data != nullptr && sizeInBytes > 0)
        params->readState (data, (size_t) sizeInBytes, false);
}

void KVQqPluginInstance::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

void KVQqPluginInstance::followOutputStageParameters() noexcept
{
    for (auto index : outputStageParameters)
    {
        // The latest value, the host's or the store's: a host write counts in
        // this very block. Only finite values ever reach a host parameter.
        auto* p = static_cast<juce::VtDawParameter*> (params->getHostParameter (index));
        // Read once, so that the comparison, the remembered value and the value passed on agree
        // even if another thread writes meanwhile.
        auto value = p->getRealValue();

        if (value == outputStageValues[index])
            continue;

        // Remembers the value as read, before limiting. If the range ended at 10 and 12 were
        // stored, the stage gets 10 once and the next block finds 12 equal to 12; remembering 10
        // would resend it every block.
        outputStageValues[index] = value;

        // Stored state may hold anything: THD and MAKEUP never leave their ranges.
        if (index != ENGAGE)
            value = (float) juce::jlimit (p->getRange().start, p->getRange().end, (double) value);

        outputStage.parameterChanged (index, value);
    }
}

//==============================================================================
juce::File KVQqPluginInstance::getPresetFolder()
{
    return KVQqPresetFiles::getPresetFolder();
}

void KVQqPluginInstance::findPresetFiles (const juce::File& folder, juce::Array<juce::File>& results)
{
    KVQqPresetFiles::findPresetFiles (folder, results);
}

bool KVQqPluginInstance::loadPresetFile (const juce::File& file)
{
    // Returns false itself, so a refusing branch can warn and leave in one statement.
    const auto refuse = [this] {
        dialogs->showWarning ("The preset file could not be opened.",
                              "It could be corrupt, from another Vantorel plug-in, or it was written by "
                              "an incompatible version of this plug-in.");
        return false;
    };

    juce::MemoryBlock data;

    switch (KVQqPresetFiles::readFile (file, data))
    {
        case KVQqPresetFiles::ReadResult::ok: break;
        case KVQqPresetFiles::ReadResult::unreadable: return false;
        case KVQqPresetFiles::ReadResult::tooLarge: return refuse();
    }

    // Parsed here just to check validity and root type; readState is given the raw data again.
    const auto tree = ValueTreeBlobCheck::read (data.getData(), data.getSize());

    if (! tree.isValid())
        return false;

    if (! (tree.hasType (KVQqParamsManager::stateRootType) || tree.hasType (KVQqParamsManager::olderStateRootType)))
        return refuse();

    // Every refusal returns before this point, because once the hold has begun requestPushToUnit
    // has to follow.
    if (auto* bridge = getHidBridge())
        bridge->beginBulkUpdate();

    // The store has taken all values when this returns, so the push requested next sees the
    // finished preset.
    const bool applied = params->readState (data.getData(), data.getSize(), true);

    // Also when nothing changed: the hold must end.
    if (auto* bridge = getHidBridge())
        bridge->requestPushToUnit();

    return applied;
}

void KVQqPluginInstance::installFactoryPresets()
{
    KVQqFactoryPresets::getBuiltIn().installMissing (getPresetFolder());
}

void KVQqPluginInstance::launchSavePresetChooser()
{
    // The answer may come after the instance is gone; the weak reference is then null and the
    // choice is dropped.
    dialogs->choosePresetFile (KVQqUserDialogs::ChooserKind::savePreset, presetChooserFolder,
                               [self = juce::WeakReference<KVQqPluginInstance> (this)] (const juce::File& f) {
                                   if (auto* p = self.get())
                                       p->savePresetChosen (f);
                               });
}

void KVQqPluginInstance::launchLoadPresetChooser()
{
    dialogs->choosePresetFile (KVQqUserDialogs::ChooserKind::loadPreset, presetChooserFolder,
                               [self = juce::WeakReference<KVQqPluginInstance> (this)] (const juce::File& f) {
                                   if (auto* p = self.get())
                                       p->loadPresetChosen (f);
                               });
}

void KVQqPluginInstance::savePresetChosen (const juce::File& chosen)
{
    // An empty path means nothing was chosen, and the remembered folder stays.
    if (chosen.getFullPathName().isEmpty())
        return;

    // Shared by both choosers, and kept even if the user then declines to replace a file.
    presetChooserFolder = chosen.getParentDirectory();

    const auto target = KVQqPresetFiles::withPresetExtension (chosen);

    // The chooser asked about the name the user gave; with its extension
    // replaced or added it can name another preset nobody agreed to replace.
    if (target != chosen && target.exists())
    {
        // If the name is unchanged, the chooser's own question was enough and this one is skipped.
        // The callback holds its own copy of target, as this method has returned by the time the
        // answer arrives.
        dialogs->askToConfirm ("Replace the existing preset?",
                               "A preset named \"" + target.getFileName() + "\" already exists in " + target.getParentDirectory().getFullPathName() + ". Replacing it overwrites its settings.",
                               "Replace",
                               [self = juce::WeakReference<KVQqPluginInstance> (this), target] (bool replace) {
                                   if (auto* p = self.get(); p != nullptr && replace)
                                       p->writePreset (target);
                               });
        // Without this return the preset would be overwritten before the user has answered.
        return;
    }

    writePreset (target);
}

void KVQqPluginInstance::writePreset (const juce::File& target)
{
    juce::MemoryBlock state;
    getStateInformation (state);

    const auto result = KVQqPresetFiles::writeFile (target, state.getData(), state.getSize());

    if (result.failed())
        dialogs->showWarning ("The preset could not be saved.", result.getErrorMessage());
}

void KVQqPluginInstance::loadPresetChosen (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    // Set before loading, so the next chooser opens here even if the file is refused.
    presetChooserFolder = chosen.getParentDirectory();

    // The same checks as a preset picked from the list: a file from disk is a
    // preset, never a host state (it must not bring another machine's unit).
    loadPresetFile (chosen);
}

void KVQqPluginInstance::setUserDialogs (std::unique_ptr<KVQqUserDialogs> newDialogs)
{
    // Null keeps the present dialogs, because the other methods call through the pointer
    // unchecked.
    if (newDialogs != nullptr)
        dialogs = std::move (newDialogs);
}

//==============================================================================
void KVQqPluginInstance::unhandledCommand (std::unique_ptr<juce::VtCommand> command)
{
    if (command == nullptr)
        return;

    const auto& id = command->getCommandID();

    if (id == savePresetCommand || id == saveHiddenPresetCommand)
        launchSavePresetChooser();
    else if (id == loadPresetCommand || id == loadHiddenPresetCommand)
        launchLoadPresetChooser();
    else if (id == CommandIds::resetPreset)
    {
        // The same bracket as in loadPresetFile: hold, change the store, then request the push.
        if (auto* bridge = getHidBridge())
            bridge->beginBulkUpdate();

        params->resetToDefaults();

        if (auto* bridge = getHidBridge())
            bridge->requestPushToUnit();
    }
    else if (id == CommandIds::revertHardwareSettings)
    {
        // Leaves the store alone; without a bridge the command has no effect.
        if (auto* bridge = getHidBridge())
            bridge->requestRevertToUnit();
    }
    else if (id == CommandIds::showDeviceSelector)
    {
        // Kept for the next editor; only the newest one counts.
        pendingCommand = std::move (command);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KVQqPluginInstance();
}
