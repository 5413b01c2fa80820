/*
 * Checks that a newly built processor reports two input and two output channels.
 */
#include "plugin/core/KVQqPluginInstance.h"
#include <gtest/gtest.h>

TEST (Processor, ConstructsWithStereoBuses)
{
    KVQqPluginInstance p;
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}
