#include "library/editor/VtOpenGestures.h"
#include "support/StoreFixture.h"
#include "support/TestPrinters.h"

#include <gmock/gmock.h>

using namespace ParamsEvents;
using ::testing::ElementsAre;

using VtOpenGesturesTest = StoreFixture;

TEST_F (VtOpenGesturesTest, AnInnerPairLeavesTheOuterGestureOpenAndDestructionClosesIt)
{
    {
        juce::VtOpenGestures gestures (store.get(), nullptr);
        gestures.begin (LO_BOOST); // the drag
        gestures.begin (LO_BOOST); // a typed value committed during it
        gestures.end (LO_BOOST);
        EXPECT_EQ (gestures.openCount (LO_BOOST), 1);
        EXPECT_EQ (store->getGestureCount (LO_BOOST), 1);
    } // the control goes away before the release

    EXPECT_EQ (store->getGestureCount (LO_BOOST), 0);
    // The store tells its listeners of the outermost pair only: the end comes with the destruction.
    EXPECT_THAT (recorder.events, ElementsAre (begin (LO_BOOST), end (LO_BOOST)));
}

TEST_F (VtOpenGesturesTest, EndsOnlyWhatItOpened)
{
    store->beginGesture (nullptr, GAIN); // someone else's gesture
    juce::VtOpenGestures gestures (store.get(), nullptr);

    gestures.end (GAIN); // an end without a begin of its own
    gestures.begin (LO_CUT);
    gestures.begin (HI_CUT);
    gestures.endAll();
    gestures.end (LO_CUT); // a late end after everything was closed

    EXPECT_EQ (store->getGestureCount (GAIN), 1);
    EXPECT_EQ (store->getGestureCount (LO_CUT), 0);
    EXPECT_EQ (store->getGestureCount (HI_CUT), 0);
    EXPECT_THAT (recorder.events, ElementsAre (begin (GAIN), begin (LO_CUT), begin (HI_CUT), end (LO_CUT), end (HI_CUT)));
}

TEST_F (VtOpenGesturesTest, WithoutAStoreNothingIsOpenedAndRebindingClosesTheOldStoresGestures)
{
    juce::VtOpenGestures gestures (nullptr, nullptr);
    gestures.begin (GAIN);
    EXPECT_FALSE (gestures.anyOpen());

    gestures.setStore (store.get());
    gestures.begin (GAIN);
    gestures.setStore (nullptr);
    EXPECT_EQ (store->getGestureCount (GAIN), 0);
    EXPECT_FALSE (gestures.anyOpen());
}
