#include "KVQqPluginInstance.h"

KVQqPluginInstance::KVQqPluginInstance()
    : juce::VtPluginInstance (std::make_unique<KVQqParamsManager> (this),
                              BusesProperties()
                                  .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      params (static_cast<KVQqParamsManager*> (getParamsManager()))
{
}

KVQqPluginInstance::~KVQqPluginInstance() = default;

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

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KVQqPluginInstance();
}
