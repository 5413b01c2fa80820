#include "KVQqPluginInstance.h"

KVQqPluginInstance::KVQqPluginInstance()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

KVQqPluginInstance::~KVQqPluginInstance() = default;

void KVQqPluginInstance::prepareToPlay (double, int) {}
void KVQqPluginInstance::releaseResources() {}

bool KVQqPluginInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void KVQqPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* KVQqPluginInstance::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool KVQqPluginInstance::hasEditor() const { return true; }
const juce::String KVQqPluginInstance::getName() const { return JucePlugin_Name; }
bool KVQqPluginInstance::acceptsMidi() const { return false; }
bool KVQqPluginInstance::producesMidi() const { return true; }
bool KVQqPluginInstance::isMidiEffect() const { return false; }
double KVQqPluginInstance::getTailLengthSeconds() const { return 0.0; }
int KVQqPluginInstance::getNumPrograms() { return 1; }
int KVQqPluginInstance::getCurrentProgram() { return 0; }
void KVQqPluginInstance::setCurrentProgram (int) {}
const juce::String KVQqPluginInstance::getProgramName (int) { return {}; }
void KVQqPluginInstance::changeProgramName (int, const juce::String&) {}
void KVQqPluginInstance::getStateInformation (juce::MemoryBlock&) {}
void KVQqPluginInstance::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KVQqPluginInstance();
}
