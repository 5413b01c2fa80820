#pragma once

#include "support/ParamsRecorder.h"
#include "support/FakeClock.h"
#include "plugin/core/KVQqParamsManager.h"
#include <gtest/gtest.h>

// A real product store without a processor: it owns the host parameters the way
// a processor would, runs the undo history on a hand-moved clock, and records
// every automatable notification and the bulk-operation codes.
struct StoreFixture : ::testing::Test
{
    std::unique_ptr<KVQqParamsManager> store;
    juce::OwnedArray<juce::AudioProcessorParameter> hostParams;
    ParamsRecorder recorder;
    std::vector<int> codes;
    FakeClock undoClock;

    struct CodeLog : juce::VtParamsManager::NonAutomatableParamListener
    {
        std::vector<int>& codes;
        explicit CodeLog (std::vector<int>& c) : codes (c) {}
        void nonAutomatableParamChanged (int, const juce::var& v) override { codes.push_back ((int) v); }
    } codeLog { codes };

    void SetUp() override
    {
        store = makeStore();
        attach (*store);
    }
    void TearDown() override
    {
        detach (*store);
        store.reset();
        hostParams.clear();
    }

    std::unique_ptr<KVQqParamsManager> makeStore()
    {
        auto s = std::make_unique<KVQqParamsManager> (nullptr);
        for (int i = 0; i < s->getNumAutomatableParameters(); ++i)
            hostParams.add (s->getHostParameter (i));
        s->setClock (undoClock);
        return s;
    }

    void attach (KVQqParamsManager& s)
    {
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            s.addAutomatableListener (&recorder, i, true);
        s.addNonAutomatableListener (&codeLog, ACCESSIBILITY_COMMAND, true);
    }

    void detach (KVQqParamsManager& s)
    {
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            s.removeAutomatableListener (&recorder, i);
        s.removeNonAutomatableListener (&codeLog, ACCESSIBILITY_COMMAND);
    }

    void advance (int ms) { undoClock.advance (ms); }

    // One user drag: a gesture with a value change inside.
    static void dragIn (KVQqParamsManager& st, int index, float value)
    {
        st.beginGesture (nullptr, index);
        st.setAutomatableValue (nullptr, index, value);
        st.endGesture (nullptr, index);
    }

    void drag (int index, float value, KVQqParamsManager* s = nullptr) { dragIn (s != nullptr ? *s : *store, index, value); }

    bool command (const char* id)
    {
        juce::VtCommand c { juce::Identifier (id) };
        return store->handleCommand (&c);
    }

    // Every delivery the message loop owes: setters and the snapshot recall.
    static void settleIn (KVQqParamsManager& st)
    {
        for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
            st.getSetter (j)->flush();
        st.runPendingRecall();
    }

    void settle (KVQqParamsManager* s = nullptr) { settleIn (s != nullptr ? *s : *store); }

    static juce::MemoryBlock blobOf (const juce::ValueTree& tree)
    {
        juce::MemoryBlock mb;
        juce::MemoryOutputStream out (mb, false);
        tree.writeToStream (out);
        out.flush();
        return mb;
    }

    // Everything a state change could touch.
    static juce::String fingerprint (KVQqParamsManager& s) { return s.writeState().toXmlString() + valuesFingerprint (s); }

    // The values and the row alone: far cheaper than the state's text.
    static juce::String valuesFingerprint (KVQqParamsManager& s)
    {
        juce::String f;
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            f << " " << juce::String (s.getAutomatableValue (i), 9);
        for (int j = 0; j < NUM_NON_AUTOMATABLE_PARAMS; ++j)
            f << " " << s.getNonAutomatableValue (j).toString();
        return f << " row " << s.getSnapshots().getCurrentRow();
    }

    // What a restore brings back: the snapshots, the settings a restore reads,
    // the live values and the selected row. (The undo flags, for one, belong
    // to the instance and follow its own history and clock.)
    static juce::String restoredFingerprint (KVQqParamsManager& s)
    {
        auto tree = s.writeState();
        auto settings = tree.getChildWithName ("SETTINGS");

        for (int c = settings.getNumChildren(); --c >= 0;)
            if (! KVQqParamsManager::isReadFromState ((int) settings.getChild (c).getProperty ("PARAM_ID")))
                settings.removeChild (c, nullptr);

        juce::String f = tree.toXmlString();
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            f << " " << juce::String (s.getAutomatableValue (i), 9);
        return f << " row " << s.getSnapshots().getCurrentRow();
    }
};
