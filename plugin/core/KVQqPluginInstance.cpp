#include "KVQqPluginInstance.h"

KVQqPluginInstance::KVQqPluginInstance()
    : juce::VtPluginInstance (std::make_unique<KVQqParamsManager> (this),
                              BusesProperties()
                                  .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      params (static_cast<KVQqParamsManager*> (getParamsManager()))
{
    juce::CommandManager::addListener (params);
}

KVQqPluginInstance::~KVQqPluginInstance()
{
    juce::CommandManager::removeListener (params);
}

void KVQqPluginInstance::prepareToPlay (double, int) {}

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

void KVQqPluginInstance::getStateInformation (juce::MemoryBlock& destData)
{
    // Replaces what the block held: the block ends at the written length.
    juce::MemoryOutputStream out (destData, false);
    params->writeState().writeToStream (out);
}

void KVQqPluginInstance::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void KVQqPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    if (data != nullptr && sizeInBytes > 0)
        params->readState (data, (size_t) sizeInBytes, false);
}

void KVQqPluginInstance::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KVQqPluginInstance();
}
