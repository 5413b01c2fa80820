#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include "support/HangWatchdog.h"
#include <cstdlib>

// The plug-in writes its factory presets below the user's documents whenever an
// instance is made; here they go to a home folder of the test run's own.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    kvqtest::watchForHangs();
    juce::ScopedJuceInitialiser_GUI juce;

    auto home = juce::File::createTempFile ("kvq-host-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const int result = RUN_ALL_TESTS();
    home.deleteRecursively (false);
    return result;
}
