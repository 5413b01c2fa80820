#include "support/ProcessorTestHome.h"
#include <gtest/gtest.h>
#include <cstdlib>

ProcessorTestHome::ProcessorTestHome()
{
    if (const char* home = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = juce::String::fromUTF8 (home);
    }

    folder = juce::File::createTempFile ("kvq-home");
    folder.createDirectory();
    ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

ProcessorTestHome::~ProcessorTestHome()
{
    if (hadHome)
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    folder.deleteRecursively (false);
}

juce::File ProcessorTestHome::getPresetFolder() const
{
    return folder.getChildFile ("Documents/Audio/Presets/Vantorel/VT KVQ");
}

namespace
{
// Every processor built anywhere in this test run installs factory presets; none
// of them may reach the real home of whoever runs the tests.
struct ProcessorHomeEnvironment : ::testing::Environment
{
    void SetUp() override { home = std::make_unique<ProcessorTestHome>(); }
    void TearDown() override { home.reset(); }

    std::unique_ptr<ProcessorTestHome> home;
};

[[maybe_unused]] auto* const processorHomeEnvironment = ::testing::AddGlobalTestEnvironment (new ProcessorHomeEnvironment);
} // namespace
