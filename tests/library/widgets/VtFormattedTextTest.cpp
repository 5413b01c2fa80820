/*
 * Checks how a text view shows simple markup, by measuring the width that stretches of its text
 * take in the editor. The tags remain in the text and are made almost invisible by a tiny font, so
 * character positions still count them. A table splits sample texts into hidden, plain and bold
 * stretches, and the parameterised test walks through them in order. A further test changes the
 * font after the text has been set.
 */
#include "library/widgets/VtFormattedText.h"
#include "plugin/shared/UiLook.h"
#include "support/TestPrinters.h"
#include <gtest/gtest.h>

using juce::VtFormattedText;

namespace
{
// Text bounds come as whole pixels around both edges: widths hold to 2 px.
// One stretch of the shown text and how it must draw.
enum class Looks
{
    hidden,
    plain,
    bold
};

struct Stretch
{
    const char* text;
    Looks looks;
};

struct MarkupCase
{
    const char* name;
    const char* text;
    std::vector<Stretch> stretches; // in order; each found after the previous one
};

std::ostream& operator<< (std::ostream& os, const MarkupCase& c) { return os << c.name; }

// A tag takes effect only with its closing partner after it: a lone <b>, or a </b> that comes
// first, is shown as ordinary text. Spans do not nest, so the <b> inside <i> stays visible and its
// content is not bold. Italic and underlined text is expected to be as wide as the plain font.
const MarkupCase markupCases[] {
    { "bold lead-in", "<b>GAIN:</b> output gain", { { "<b>", Looks::hidden }, { "GAIN:", Looks::bold }, { "</b>", Looks::hidden }, { " output gain", Looks::plain } } },
    { "two bold spans", "<b>one</b> and <b>two</b>", { { "<b>", Looks::hidden }, { "one", Looks::bold }, { "</b>", Looks::hidden }, { " and ", Looks::plain }, { "<b>", Looks::hidden }, { "two", Looks::bold }, { "</b>", Looks::hidden } } },
    { "closing tag first", "</b>x <b>y", { { "</b>", Looks::plain }, { "x ", Looks::plain }, { "<b>", Looks::plain }, { "y", Looks::plain } } },
    { "opening tag alone", "<b>open", { { "<b>", Looks::plain }, { "open", Looks::plain } } },
    { "bold inside italic", "<i>a <b>b</b> c</i>", { { "<i>", Looks::hidden }, { "a ", Looks::plain }, { "<b>", Looks::plain }, { "b", Looks::plain }, { "</b>", Looks::plain }, { " c", Looks::plain }, { "</i>", Looks::hidden } } },
    { "underline", "<u>under</u> line", { { "<u>", Looks::hidden }, { "under", Looks::plain }, { "</u>", Looks::hidden }, { " line", Looks::plain } } },
};

struct FormattedMarkup : ::testing::TestWithParam<MarkupCase>
{};
}

TEST_P (FormattedMarkup, TagsVanishAndSpansTakeTheirFont)
{
    const auto& c = GetParam();
    VtFormattedText view;
    // Wide enough to keep each sample on one line, since the bounds of a wrapped stretch would not
    // give its text width.
    view.setBounds (0, 0, 2000, 80);
    const auto base = UiFonts::regular().withHeight (40.0f);
    view.setFont (base);
    view.setText (c.text);

    auto& editor = view.getTextEditor();
    ASSERT_EQ (editor.getText(), juce::String (c.text)) << "the tags stay in the text";

    const auto bold = UiFonts::bold().withHeight (40.0f);
    // Searching on from the end of the previous stretch keeps repeated text apart. In "<i>a
    // <b>b</b> c</i>" the content b is at 8, but a search from 0 would stop at 6, inside the tag.
    int from = 0;
    for (auto& s : c.stretches)
    {
        const auto at = editor.getText().indexOf (from, s.text);
        ASSERT_GE (at, 0) << s.text;
        const juce::Range<int> range (at, at + juce::String (s.text).length());
        from = range.getEnd();
        const auto width = (float) editor.getTextBounds (range).getBounds().getWidth();

        switch (s.looks)
        {
            case Looks::hidden:
                EXPECT_LE (width, 2.0f) << "\"" << s.text << "\" should not take room (drawn 0.1 px high)";
                break;
            case Looks::plain:
                EXPECT_NEAR (width, base.getStringWidthFloat (s.text), 2.0f) << "\"" << s.text << "\" in the plain font";
                break;
            case Looks::bold:
                EXPECT_NEAR (width, bold.getStringWidthFloat (s.text), 2.0f) << "\"" << s.text << "\" in bold";
                // Both widths are allowed 2 px of error, so the two fonts must differ by more than
                // 4 px. Otherwise one width could pass as plain and as bold.
                EXPECT_GT (bold.getStringWidthFloat (s.text), base.getStringWidthFloat (s.text) + 4.0f) << "the fonts tell apart";
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, FormattedMarkup, ::testing::ValuesIn (markupCases));

TEST (VtFormattedText, AFontChangeReformatsTheSameText)
{
    VtFormattedText view;
    view.setBounds (0, 0, 2000, 60);
    // Text first and font second, the reverse of the test above, so setFont() itself has to format
    // the text that is already there.
    view.setText ("<b>A:</b> b");
    view.setFont (UiFonts::regular().withHeight (30.0f));

    auto& editor = view.getTextEditor();
    // Characters 0 to 2 are the tag <b>, so the range from 3 up to 5 is "A:".
    const auto width = (float) editor.getTextBounds ({ 3, 5 }).getBounds().getWidth();
    EXPECT_NEAR (width, UiFonts::bold().withHeight (30.0f).getStringWidthFloat ("A:"), 2.0f);
    EXPECT_LE (editor.getTextBounds ({ 0, 3 }).getBounds().getWidth(), 2);
    EXPECT_TRUE (view.getTagFont (2).isUnderlined());
    EXPECT_EQ (view.getTagFont (1).getTypefaceName(), UiFonts::bold().getTypefaceName()) << "embedded faces only";
}
