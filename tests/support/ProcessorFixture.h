#pragma once

#include "plugin/core/KVQqPluginInstance.h"
#include "support/PresetDialogsFake.h"
#include "support/ProcessorTestHome.h"
#include "support/StoreFixture.h"
#include <gtest/gtest.h>
#include <thread>

// A real processor living in a home folder of its own, with scripted dialogs.
struct ProcessorFixture : ::testing::Test
{
    ProcessorTestHome home;
    std::unique_ptr<KVQqPluginInstance> processor;
    PresetDialogsFake* dialogs = nullptr;

    void SetUp() override { processor = makeProcessor (&dialogs); }
    void TearDown() override { processor.reset(); }

    static std::unique_ptr<KVQqPluginInstance> makeProcessor (PresetDialogsFake** fake = nullptr)
    {
        auto p = std::make_unique<KVQqPluginInstance>();
        auto d = std::make_unique<PresetDialogsFake>();

        if (fake != nullptr)
            *fake = d.get();

        p->setUserDialogs (std::move (d));
        return p;
    }

    KVQqParamsManager& store() { return processor->getProductParams(); }

    // A user's edit: one value inside a gesture.
    static void edit (KVQqPluginInstance& p, int index, float value) { StoreFixture::dragIn (p.getProductParams(), index, value); }

    // What the message loop owes: cross-thread setters and a snapshot recall.
    static void settle (KVQqPluginInstance& p) { StoreFixture::settleIn (p.getProductParams()); }

    static juce::String fingerprint (KVQqPluginInstance& p)
    {
        settle (p);
        return StoreFixture::fingerprint (p.getProductParams());
    }

    // A host's parameter write from a thread of its own (as its audio or
    // automation thread would make it): nothing reaches the store until the
    // message thread delivers it.
    static void hostWrite (KVQqPluginInstance& p, int index, float normalised)
    {
        std::thread host ([&] { p.getParameters()[index]->setValue (normalised); });
        host.join();
    }

    static juce::MemoryBlock stateOf (KVQqPluginInstance& p)
    {
        juce::MemoryBlock mb;
        p.getStateInformation (mb);
        return mb;
    }

    static void writeBytes (const juce::File& f, const juce::MemoryBlock& data)
    {
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithData (data.getData(), data.getSize())) << f.getFullPathName();
    }
};
