/*
 * Checks that a default-constructed instance reports two input and two output channels.
 */
#include "plugin/core/KVQqPluginInstance.h"
#include <gtest/gtest.h>

TEST (KVQqPluginInstance, ConstructsWithStereoBuses)
{
    KVQqPluginInstance p;
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}
