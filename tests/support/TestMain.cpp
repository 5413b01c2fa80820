#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "support/HangWatchdog.h"

#include <cstdlib>

// JUCE's message manager and singletons live for the whole test run.
//
// The desktop is made first, while the process has a single thread: making it
// forks a child for JUCE's dark-mode query, and that child allocates before it
// execs. Under the sanitizers a child forked while another thread (the editor
// warm-up, a unit's I/O thread) held the allocator's lock spins on it forever.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    kvqtest::watchForHangs();
    juce::ScopedJuceInitialiser_GUI juce;
    if (std::getenv ("DISPLAY") != nullptr)
        juce::Desktop::getInstance();
    return RUN_ALL_TESTS();
}
