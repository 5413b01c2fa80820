/*
 * Checks that two linked parameters follow each other. The linker hears a change of left or right
 * from the store and sends it out as a text message; when the message loop delivers that, its
 * action callback applies the change to the partner with the linker as source, which keeps it from
 * coming back. The fixture logs what the store reports, and the cases compare those lines. Nothing
 * is mirrored until the message loop has run.
 */
#include "support/ParamsRecorder.h"
#include "support/TestPrinters.h"
#include "library/params/VtStereoParameterLinker.h"
#include "library/params/VtDawParameter.h"
#include "library/params/HwParameter.h"
#include <gtest/gtest.h>

namespace
{
// The values 0, 1 and 2 are the store indices, so the log shows left as 1 and right as 2.
enum
{
    linkSwitch,
    left,
    right
};

// What the store reports, with whether the linker was the source.
struct SourceLog : juce::VtParamsManager::AutomatableParamListener
{
    juce::VtParamsManager::AutomatableParamListener* linker = nullptr;
    std::vector<std::string> log;

    void automatableParamChangedBy (AutomatableParamListener* s, int index, float value) override
    {
        log.push_back ("value " + std::to_string (index) + " " + juce::String (value, 4).toStdString() + by (s));
    }

    void automatableParamGestureBy (AutomatableParamListener* s, int index, bool starting) override
    {
        log.push_back ((starting ? "begin " : "end ") + std::to_string (index) + by (s));
    }

    // An editor change has a null source, so linker must be set before the first event or such
    // changes would be logged as the linker's.
    std::string by (AutomatableParamListener* s) const { return s == linker ? " by linker" : ""; }
};

// Serves only as the source of a change and is never registered, so it needs no callbacks.
struct HardwareSource : juce::VtParamsManager::AutomatableParamListener, juce::HwParameter
{};

struct LinkerFixture : ::testing::Test
{
    // Members are destroyed in reverse order, so the store outlives the linker, which unregisters
    // from it on destruction.
    ParamsPlainStore plain { 3, 0 };
    juce::VtParamsManager& store = plain.store;
    juce::VtStereoParameterLinker linker { store, linkSwitch, left, right };
    SourceLog log;

    void SetUp() override
    {
        // The linker receives its own messages, so one object plays both sender and receiver.
        linker.addActionListener (&linker);
        log.linker = &linker;
        store.addAutomatableListener (&log, left, true);
        store.addAutomatableListener (&log, right, true);
        // The log is not registered for the switch, so it is still empty when a case starts.
        store.setAutomatableValue (nullptr, linkSwitch, 1.0f);
    }

    void TearDown() override
    {
        store.removeAutomatableListener (&log, left);
        store.removeAutomatableListener (&log, right);
        linker.removeActionListener (&linker);
    }

    // Runs the message loop until everything posted so far has been delivered,
    // and what that delivery posted in turn (a bounce would be such a message).
    static void deliverAll()
    {
        // Each round posts a marker and waits for it, by which time everything posted earlier has
        // run. Messages posted meanwhile queue behind the marker and need the next round.
        for (int round = 0; round < 3; ++round)
        {
            bool reached = false;
            juce::MessageManager::callAsync ([&reached] { reached = true; });
            // The bound of 2000 turns of 1 ms turns a stalled loop into a failed check instead of
            // a hang.
            for (int i = 0; i < 2000 && ! reached; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            ASSERT_TRUE (reached) << "message loop stalled";
        }
    }

    using Log = std::vector<std::string>;
};

TEST_F (LinkerFixture, AnEditorDragIsMirroredAfterDeliveryInOrder)
{
    store.beginGesture (nullptr, left);
    store.setAutomatableValue (nullptr, left, 0.25f);
    store.setAutomatableValue (nullptr, left, 0.5f);
    store.endGesture (nullptr, left);

    EXPECT_EQ (log.log, (Log { "begin 1", "value 1 0.2500", "value 1 0.5000", "end 1" }))
        << "the partner moves only when the messages are delivered";

    deliverAll();
    EXPECT_EQ (log.log, (Log { "begin 1", "value 1 0.2500", "value 1 0.5000", "end 1",
                               "begin 2 by linker", "value 2 0.2500 by linker",
                               "value 2 0.5000 by linker", "end 2 by linker" }))
        << "no bounce: left is not changed back";
    EXPECT_EQ (store.getAutomatableValue (right), 0.5f);
    EXPECT_EQ (store.getGestureCount (right), 0);

    // And the other way round.
    log.log.clear();
    store.setAutomatableValue (nullptr, right, 0.75f);
    deliverAll();
    EXPECT_EQ (log.log, (Log { "value 2 0.7500", "value 1 0.7500 by linker" }));
}

TEST_F (LinkerFixture, LinkSwitchRoundsToOne)
{
    struct Case
    {
        float value;
        bool linked;
    };
    // 0.6 and 1.4 round to 1 and link. 0.4 rounds to 0 and 1.6 to 2, and neither links.
    for (auto c : { Case { 0.6f, true }, Case { 1.4f, true }, Case { 0.4f, false }, Case { 1.6f, false },
                    Case { 1.0f, true }, Case { 0.0f, false } })
    {
        store.setAutomatableValue (nullptr, linkSwitch, c.value);
        EXPECT_EQ (linker.isLinked(), c.linked) << "switch at " << c.value;

        log.log.clear();
        store.setAutomatableValue (nullptr, left, 0.3f);
        deliverAll();
        // Linked, the log holds the change of left and its mirror on right; unlinked, only the
        // first. Setting 0.3 again each turn still counts, since the store notifies for equal
        // values.
        EXPECT_EQ (log.log.size(), c.linked ? 2u : 1u) << "switch at " << c.value;
    }
}

TEST_F (LinkerFixture, HostAndUnitChangesAreNotMirrored)
{
    // The link is on throughout, so only the source of each change can keep it from being
    // mirrored.
    juce::VtDawParameter host (&store, left, "LEFT", { 0.0, 1.0 }, 0.0f, 1);
    HardwareSource unit;

    store.setAutomatableValue (&host, left, 0.2f);
    store.beginGesture (&host, left);
    store.endGesture (&host, left);
    store.setAutomatableValue (&unit, right, 0.4f);
    store.beginGesture (&unit, right);
    store.endGesture (&unit, right);
    deliverAll();

    EXPECT_EQ (log.log, (Log { "value 1 0.2000", "begin 1", "end 1", "value 2 0.4000", "begin 2", "end 2" }));
}

TEST_F (LinkerFixture, MirroredValueTravelsAsSixSignificantDigits)
{
    store.setAutomatableValue (nullptr, left, 17535.33984375f);
    deliverAll();
    // The text carries 17535.3, and the nearest float is 17535.30078125. Floats of this size are
    // 1/512 apart, so the partner ends up 20 steps below left.
    EXPECT_EQ (store.getAutomatableValue (right), 17535.30078125f);
    EXPECT_EQ (store.getAutomatableValue (right), (float) 17535.3);
}

TEST_F (LinkerFixture, MalformedOrUnknownMessagesAreIgnored)
{
    // The accepted form has three fields: 1|2|0.125 sets index 2 to 0.125. These have too few
    // fields, or a first number that is not acted on.
    for (auto* m : { "1|5", "9|1|0", "", "1", "0|2|0.5" })
    {
        linker.actionListenerCallback (m);
        EXPECT_TRUE (log.log.empty()) << m;
    }

    linker.actionListenerCallback ("1|2|0.125");
    EXPECT_EQ (log.log, (Log { "value 2 0.1250 by linker" })) << "a well-formed message applies";

    log.log.clear();
    // The receiver checks the switch itself, so a message sent while linked has no effect if it
    // arrives after unlinking.
    store.setAutomatableValue (nullptr, linkSwitch, 0.0f);
    linker.actionListenerCallback ("1|2|0.5");
    EXPECT_TRUE (log.log.empty()) << "an unlinked receiver ignores messages";
}

TEST_F (LinkerFixture, GesturesOnTheLinkSwitchSendNothing)
{
    store.addAutomatableListener (&log, linkSwitch, true);
    store.beginGesture (nullptr, linkSwitch);
    store.endGesture (nullptr, linkSwitch);
    deliverAll();
    // TearDown covers only left and right, so this registration is undone here.
    store.removeAutomatableListener (&log, linkSwitch);
    EXPECT_EQ (log.log, (Log { "begin 0", "end 0" }));
}

TEST (LinkerLifetime, DestructionUnregistersFromAllThreeIndices)
{
    ParamsPlainStore plain { 3, 0 };
    plain.store.setAutomatableValue (nullptr, linkSwitch, 1.0f);
    {
        juce::VtStereoParameterLinker linker (plain.store, linkSwitch, left, right);
        EXPECT_TRUE (linker.isLinked()) << "takes the switch's current value";
    }
    // A deleted listener still registered would be called here.
    plain.store.setAutomatableValue (nullptr, linkSwitch, 0.0f);
    // Together with the switch above, these calls reach all three indices, by value and by
    // gesture.
    plain.store.setAutomatableValue (nullptr, left, 0.5f);
    plain.store.beginGesture (nullptr, right);
    plain.store.endGesture (nullptr, right);
    SUCCEED();
}
} // namespace
