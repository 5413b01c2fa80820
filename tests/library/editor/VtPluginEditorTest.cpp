/*
 * Covers the editor's own table of values, which are numbered in the order they are added. One of
 * them can be designated as the scale factor, and listeners register for a single index. A write
 * names its source so that the source is not told of its own change.
 */
#include "support/BareEditorHost.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>
#include <vector>

using namespace juce;
using kvqtest::BareProcessor;
using kvqtest::ScaledEditor;

namespace
{
struct Recorder : VtParamsManager::NonAutomatableParamListener
{
    std::vector<std::pair<int, var>> calls;
    void nonAutomatableParamChanged (int index, const var& value) override { calls.push_back ({ index, value }); }
};
}

TEST (VtPluginEditor, ScaleFactorFollowsTheDesignatedValue)
{
    BareProcessor processor;
    ScaledEditor editor (processor);
    EXPECT_EQ (editor.getScaleFactor(), 1.0f) << "no value designated";

    editor.addEditorParameter (1.0);
    editor.setScaleValueIndex (0);
    editor.setEditorParameterValue (nullptr, 0, 1.5);
    EXPECT_EQ (editor.getScaleFactor(), 1.5f);

    // Only index 0 exists. A designation that finds no value gives 0, unlike the 1 returned when
    // nothing is designated.
    editor.setScaleValueIndex (3);
    EXPECT_EQ (editor.getScaleFactor(), 0.0f) << "a designation naming no value";
}

TEST (VtPluginEditor, ValuesOutsideTheTableAreNeitherWrittenNorRead)
{
    BareProcessor processor;
    ScaledEditor editor (processor);
    editor.addEditorParameter (1.0);

    // 1 is the first index past a table of one, and -1 lies below it. Writing to either must not
    // grow the table.
    for (auto index : { 1, -1 })
    {
        editor.setEditorParameterValue (nullptr, index, 2.0);
        EXPECT_TRUE (editor.getEditorParameterValue (index).isVoid()) << "index " << index;
    }

    EXPECT_EQ (editor.getEditorParameterValue (0), var (1.0));
    EXPECT_EQ (editor.getNumEditorParameters(), 1);
}

TEST (VtPluginEditor, AChangeReachesEveryListenerButItsSource)
{
    BareProcessor processor;
    ScaledEditor editor (processor);
    editor.addEditorParameter (1.0);
    editor.addEditorParameter ("x");
    Recorder first, second;
    editor.addEditorParameterListener (&first, 1);
    editor.addEditorParameterListener (&second, 1);

    editor.setEditorParameterValue (&first, 1, "y");
    // Neither recorder registered for index 0, so this write must add no call.
    editor.setEditorParameterValue (nullptr, 0, 2.0);

    EXPECT_TRUE (first.calls.empty());
    ASSERT_EQ (second.calls.size(), 1u);
    EXPECT_EQ (second.calls[0].first, 1);
    EXPECT_EQ (second.calls[0].second, var ("y"));
}
