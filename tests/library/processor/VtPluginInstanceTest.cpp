/*
 * Builds a minimal concrete processor around a parameter store and checks what the base class
 * makes of it. The store is filled first and then moved into the processor, whose published
 * parameter list must hold the store's own objects in index order. An empty store shows the
 * answers the base gives by itself.
 */
#include "library/processor/VtPluginInstance.h"
#include "library/params/VtDawParameter.h"
#include <gtest/gtest.h>

namespace
{
struct PlainInstance : juce::VtPluginInstance
{
    explicit PlainInstance (std::unique_ptr<juce::VtParamsManager> s)
        : VtPluginInstance (std::move (s), BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
};

// Fills a store with n parameters named P0, P1 and so on, each with the range 0 to 1. Ownership of
// the finished store passes to the caller.
std::unique_ptr<juce::VtParamsManager> storeWith (int n)
{
    auto s = std::make_unique<juce::VtParamsManager> (nullptr);
    for (int i = 0; i < n; ++i)
        s->addAutomatableParameter (new juce::VtDawParameter (s.get(), i, "P" + juce::String (i), { 0.0, 1.0 }, 0.0f, 1));
    return s;
}
} // namespace

TEST (ParamsProcessorBase, PublishesTheStoresHostParametersInIndexOrder)
{
    // Nineteen parameters take the names past P9, so sorting by name, which puts P10 before P2,
    // would fail the loop below.
    PlainInstance p (storeWith (19));
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 19);

    for (int i = 0; i < 19; ++i)
    {
        auto* daw = dynamic_cast<juce::VtDawParameter*> (params[i]);
        ASSERT_NE (daw, nullptr);
        EXPECT_EQ (daw->getName (100), "P" + juce::String (i));
        // Pointer equality: the processor and its store share one object per parameter, not two
        // copies.
        EXPECT_EQ (daw, p.getParamsManager()->getHostParameter (i));
        EXPECT_TRUE (daw->isAddedToProcessor());
    }
}

TEST (ParamsProcessorBase, DefaultsOfTheBase)
{
    PlainInstance p (storeWith (0));
    EXPECT_EQ (p.getName(), "VT KVQ");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);

    // The base writes no state at all, so the block stays at its initial size of zero.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);
}
