/*
 * Checks the value boxes of the six filter bands: their size and drawing, how they turn parameter
 * values into text, and how typed text comes back as parameter writes. makeBox builds a box on the
 * fixture's store, type() plays an edit through the line's label, and SourceLog, registered for
 * the automatable parameters, records the writes and gestures that follow. expectEdit then
 * compares that record with an EditCase. The table-driven edit tests reset the store and clear the
 * log before typing, because the log hears the setup writes too.
 */
#include "plugin/chart/HpfChartTextBox.h"
#include "plugin/chart/LpfChartTextBox.h"
#include "plugin/chart/PassiveLobChartTextBox.h"
#include "plugin/chart/PassiveLocChartTextBox.h"
#include "plugin/chart/PassiveHibChartTextBox.h"
#include "plugin/chart/PassiveHicChartTextBox.h"
#include "support/ChartFixture.h"
#include "plugin/shared/UiLook.h"

#include <algorithm>
#include <functional>
#include <map>

namespace
{
// The order is tied to the names array in nameOf, which is indexed by the enumerator's value: a
// box added or moved here must be added or moved there as well.
enum class Box
{
    hpf,
    lpf,
    loBoost,
    loCut,
    hiBoost,
    hiCut
};

const char* nameOf (Box b)
{
    static const char* names[] { "HPF", "LPF", "LO BOOST", "LO CUT", "HI BOOST", "HI CUT" };
    return names[(int) b];
}

// The caller owns the box. The tests hold it in a local, so it is destroyed before TearDown runs.
std::unique_ptr<ChartTextBox> makeBox (Box b, KVQqParamsManager& store)
{
    switch (b)
    {
        case Box::hpf: return std::make_unique<HpfChartTextBox> (store);
        case Box::lpf: return std::make_unique<LpfChartTextBox> (store);
        case Box::loBoost: return std::make_unique<PassiveLobChartTextBox> (store);
        case Box::loCut: return std::make_unique<PassiveLocChartTextBox> (store);
        case Box::hiBoost: return std::make_unique<PassiveHibChartTextBox> (store);
        case Box::hiCut: return std::make_unique<PassiveHicChartTextBox> (store);
    }
    // Reached only with a value outside the enum, since each enumerator returns above; the result
    // is then a null pointer.
    return {};
}

// Records who wrote each value the box's band listens to, and whether its
// gesture was open around it.
struct SourceLog : juce::VtParamsManager::AutomatableParamListener
{
    struct Write
    {
        juce::VtParamsManager::AutomatableParamListener* source;
        int index;
        float value;
        bool inGesture;
    };
    std::vector<Write> writes;
    int gestures = 0;
    // Gesture depth by parameter index: +1 at a begin, -1 at an end, so a balanced parameter is
    // back at 0.
    std::map<int, int> open;

    void automatableParamChangedBy (AutomatableParamListener* source, int index, float value) override
    {
        // Looks up the gesture of this very parameter, so a write made while only some other
        // parameter's gesture is open is logged as outside. The lookup may add an entry of 0,
        // which anyOpen passes over.
        writes.push_back ({ source, index, value, open[index] > 0 });
    }

    void automatableParamGestureBy (AutomatableParamListener*, int index, bool starting) override
    {
        // Begins and ends both count, so one complete gesture adds 2.
        ++gestures;
        open[index] += starting ? 1 : -1;
    }

    bool anyOpen() const
    {
        // Tests for non-zero, not for above zero, so an end without a begin (-1) is reported as
        // well as a begin without an end.
        return std::any_of (open.begin(), open.end(), [] (auto& o) { return o.second != 0; });
    }
};

struct ValueBoxes : ChartFixture
{
    SourceLog log;

    void SetUp() override
    {
        ChartFixture::SetUp();
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            store->addAutomatableListener (&log, i, true);
    }

    void TearDown() override
    {
        // Takes the log off while the store can still be used, so this loop has to come before the
        // base class's TearDown.
        for (int i = 0; i < NUM_AUTOMATABLE_PARAMS; ++i)
            store->removeAutomatableListener (&log, i);
        ChartFixture::TearDown();
    }

    static juce::StringArray texts (const ChartTextBox& box)
    {
        juce::StringArray t;
        for (int i = 0; i < box.getNumLines(); ++i)
            t.add (box.getLine (i)->getText());
        return t;
    }

    // What Return does in the line's editor.
    static void type (ChartTextBox& box, int line, const juce::String& text)
    {
        auto* label = box.getLine (line);
        label->showEditor();
        // A fatal assertion in a helper leaves only the helper: the calling test goes on and its
        // own checks then fail too.
        ASSERT_NE (label->getCurrentTextEditor(), nullptr);
        label->getCurrentTextEditor()->setText (text, false);
        // False keeps the typed text, so the label takes it over and reports the edit; true would
        // throw the text away. A label reports an edit only if the text differs from what it held.
        label->hideEditor (false);
    }
};
} // namespace

TEST_F (ValueBoxes, SizesLinesAndFontFollowTheScale)
{
    struct Case
    {
        float scale;
        int lines;
        int w, h, lineH;
    };
    // Width and line height scale from 85 and 18, rounded to whole pixels: at 1.5 the width 127.5
    // becomes 128 and a line is 27 high, so two lines make 54.
    const Case cases[] {
        { 1.0f, 2, 85, 36, 18 },
        { 1.5f, 2, 128, 54, 27 },
        { 2.0f, 2, 170, 72, 36 },
        { 1.0f, 3, 85, 54, 18 },
        { 2.0f, 3, 170, 108, 36 },
    };

    for (auto& c : cases)
    {
        store->setNonAutomatableValue (nullptr, SCALE_FACTOR, (double) c.scale);
        auto box = makeBox (c.lines == 3 ? Box::hiBoost : Box::hpf, *store);
        const auto size = ChartTextBox::sizeAtScale (c.scale, c.lines);
        EXPECT_EQ (size, juce::Rectangle<int> (0, 0, c.w, c.h)) << "scale " << c.scale;

        box->setSize (size.getWidth(), size.getHeight());
        for (int i = 0; i < c.lines; ++i)
        {
            EXPECT_EQ (box->getLine (i)->getBounds(), juce::Rectangle<int> (0, i * c.lineH, c.w, c.lineH)) << "scale " << c.scale << " line " << i;
            EXPECT_FLOAT_EQ (box->getLine (i)->getFont().getHeight(), 12.0f * c.scale);
            EXPECT_EQ (box->getLine (i)->getFont().getTypefaceName(), UiFonts::regular().getTypefaceName());
        }
    }

    // A scale that is not a number, or is zero, gives the size for scale 1: 85 wide and 18 for
    // each line.
    EXPECT_EQ (ChartTextBox::sizeAtScale (std::numeric_limits<float>::quiet_NaN(), 2), juce::Rectangle<int> (0, 0, 85, 36));
    EXPECT_EQ (ChartTextBox::sizeAtScale (0.0f, 3), juce::Rectangle<int> (0, 0, 85, 54));
}

TEST_F (ValueBoxes, LinesMeetInTheMiddle)
{
    auto two = makeBox (Box::loCut, *store);
    auto three = makeBox (Box::hiBoost, *store);
    // The upper line sits on its lower edge and the last line hangs from its upper edge, so the
    // texts close up around the middle of the box; a third line between them is simply centred.
    EXPECT_EQ (two->getLine (0)->getJustificationType(), juce::Justification::centredBottom);
    EXPECT_EQ (two->getLine (1)->getJustificationType(), juce::Justification::centredTop);
    EXPECT_EQ (three->getLine (1)->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (three->getLine (2)->getJustificationType(), juce::Justification::centredTop);
}

TEST_F (ValueBoxes, BackgroundIsDrawnOnceAtTheFirstSizeAndStretched)
{
    // Drops cached images nobody holds, so that a background left by an earlier box can't stand in
    // for the one drawn here.
    juce::ImageCache::releaseUnusedImages();
    store->setNonAutomatableValue (nullptr, SCALE_FACTOR, 1.0);
    auto box = makeBox (Box::hiCut, *store);
    box->setSize (85, 36);
    ASSERT_TRUE (box->getBackgroundImage().isValid());
    // Drawn at twice the box's size, 85 x 36 giving 170 x 72.
    EXPECT_EQ (box->getBackgroundImage().getBounds(), juce::Rectangle<int> (0, 0, 170, 72));

    store->setNonAutomatableValue (nullptr, SCALE_FACTOR, 2.0);
    box->setSize (170, 72);
    // Still the first image: one drawn afresh at twice the new size would be 340 x 144.
    EXPECT_EQ (box->getBackgroundImage().getBounds(), juce::Rectangle<int> (0, 0, 170, 72));

    juce::Image image (juce::Image::ARGB, 170, 72, true);
    {
        // The inner scope ends the graphics context before the pixels are read, so that any
        // drawing still pending has reached the image.
        juce::Graphics g (image);
        // Calling paint directly leaves out the child components, so no line text covers the
        // pixels compared below.
        box->paint (g);
    }
    EXPECT_EQ (image.getPixelAt (85, 36), box->getBackgroundImage().getPixelAt (85, 36));            // one to one
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);                                               // a round corner
    EXPECT_GT (image.getPixelAt (85, 1).getBrightness(), image.getPixelAt (85, 36).getBrightness()); // the lit rim
}

struct TextCase
{
    Box box;
    std::vector<std::pair<int, float>> params;
    juce::StringArray expected;
};

TEST_F (ValueBoxes, ShowTheBandsValues)
{
    // The store is not reset between rows, so values carry over: the second and third rows show
    // the 20.0 Hz set by the first. Stepped frequencies are given as step numbers, so HI_BOOST_KHZ
    // 9 reads 28.0 kHz and LO_HZ 2 reads 60.0 Hz.
    const TextCase cases[] {
        { Box::hpf, { { HPF_FREQUENCY, 20.0f }, { HPF_ENGAGE, 0.0f } }, { "20.0 Hz", "OFF" } },
        { Box::hpf, { { HPF_ENGAGE, 1.0f }, { HPF_SLOPE, 1.0f } }, { "20.0 Hz", "24 dB/oct" } },
        { Box::hpf, { { HPF_ENGAGE, 1.0f }, { HPF_SLOPE, 0.0f } }, { "20.0 Hz", "12 dB/oct" } },
        { Box::lpf, { { LPF_FREQUENCY, 20000.0f }, { LPF_ENGAGE, 0.0f } }, { "20.0 kHz", "OFF" } },
        { Box::hiBoost, { { HI_BOOST_KHZ, 9.0f }, { HI_BOOST, 4.0f }, { HI_BOOST_CURVE, 3.5f } }, { "28.0 kHz", "4.0", "3.5 BW" } },
        { Box::loBoost, { { LO_HZ, 2.0f }, { LO_BOOST, 7.3f } }, { "60.0 Hz", "7.3" } },
        { Box::loCut, { { LO_HZ, 2.0f }, { LO_CUT, 0.0f } }, { "60.0 Hz", "0.0" } },
        { Box::hiCut, { { HI_CUT_KHZ, 0.0f }, { HI_CUT, 2.5f } }, { "5.0 kHz", "2.5" } },
    };

    for (auto& c : cases)
    {
        // Built before the values are set, so this box can show them only by following the store's
        // changes; the second box below has to read them when it is built.
        auto box = makeBox (c.box, *store);
        for (auto [index, value] : c.params)
            store->setAutomatableValue (nullptr, index, value);
        EXPECT_EQ (texts (*box), c.expected) << nameOf (c.box);

        auto fresh = makeBox (c.box, *store); // a new box shows the values at once
        EXPECT_EQ (texts (*fresh), c.expected) << nameOf (c.box) << " new";
    }
}

struct EditCase
{
    Box box;
    int line;
    const char* typed;
    const char* shown;
    std::vector<std::pair<int, float>> written; // in order, each with the box as source
};

// Lives in the global namespace beside EditCase, where gtest's message templates can find it
// through the argument's type.
static std::ostream& operator<< (std::ostream& os, const EditCase& c)
{
    return os << nameOf (c.box) << " line " << c.line << " typed \"" << c.typed << "\"";
}

// The line shows what the case says, and the box wrote what it says, in order,
// each write with the box as its source inside its parameter's gesture, the
// edit's gestures all closed after it and none opened for nothing.
void expectEdit (const ChartTextBox& box, const SourceLog& log, const EditCase& c)
{
    EXPECT_EQ (box.getLine (c.line)->getText(), juce::String (c.shown)) << c;
    // Has to be fatal: the loop below indexes the log by the expected count and would run past its
    // end if writes were missing.
    ASSERT_EQ (log.writes.size(), c.written.size()) << c;
    for (size_t i = 0; i < c.written.size(); ++i)
    {
        EXPECT_EQ (log.writes[i].index, c.written[i].first) << c;
        EXPECT_NEAR (log.writes[i].value, c.written[i].second, 1.0e-4f) << c;
        EXPECT_EQ (log.writes[i].source, &box) << c;
        EXPECT_TRUE (log.writes[i].inGesture) << c << ": write " << i << " lies outside a gesture";
    }
    // A rejected text expects no writes and so no gestures at all; a slope edit with two writes
    // expects four calls.
    EXPECT_EQ (log.gestures, 2 * (int) c.written.size()) << c << ": a begin and an end for each value written";
    EXPECT_FALSE (log.anyOpen()) << c;
}

TEST_F (ValueBoxes, TypedValuesAreFittedWrittenAndShown)
{
    // Without a unit, the hi boost line reads "12" as kHz and "11000" as Hz, while the LPF line
    // reads "5" as 5 Hz and lifts it to its 1.0 kHz minimum. Stepped frequencies land on a step,
    // so "7" becomes 8.0 kHz, step 4. Values out of range go to the nearest end, and "4.567" is
    // stored, not just shown, as 4.6. The "-5" row expects a write although the reset already left
    // the line at 3.0 kHz, as the rejected "1e" row shows.
    const EditCase cases[] {
        // clang-format off
        { Box::hpf, 0, "2kHz", "250.0 Hz", { { HPF_FREQUENCY, 250.0f } } },
        { Box::hpf, 0, "100", "100.0 Hz", { { HPF_FREQUENCY, 100.0f } } },
        { Box::lpf, 0, "5", "1.0 kHz", { { LPF_FREQUENCY, 1000.0f } } },
        { Box::lpf, 0, "12.5 khz", "12.5 kHz", { { LPF_FREQUENCY, 12500.0f } } },
        { Box::hiBoost, 0, "12", "12.0 kHz", { { HI_BOOST_KHZ, 6.0f } } },
        { Box::hiBoost, 0, "11000", "12.0 kHz", { { HI_BOOST_KHZ, 6.0f } } },
        { Box::hiBoost, 0, "7", "8.0 kHz", { { HI_BOOST_KHZ, 4.0f } } },
        { Box::hiBoost, 0, "1e", "3.0 kHz", {} },                            // rejected: the line is restored
        { Box::hiBoost, 0, "99999999999999999999", "28.0 kHz", { { HI_BOOST_KHZ, 9.0f } } },
        { Box::hiBoost, 0, "-5", "3.0 kHz", { { HI_BOOST_KHZ, 0.0f } } },
        { Box::hiBoost, 1, "4.567", "4.6", { { HI_BOOST, 4.6f } } },
        { Box::hiBoost, 1, "15", "10.0", { { HI_BOOST, 10.0f } } },
        { Box::hiBoost, 2, "3.5 bw", "3.5 BW", { { HI_BOOST_CURVE, 3.5f } } },
        { Box::hiCut, 0, "10khz", "10.0 kHz", { { HI_CUT_KHZ, 1.0f } } },
        { Box::loBoost, 0, "50", "60.0 Hz", { { LO_HZ, 2.0f } } },
        { Box::loCut, 0, "abc", "20.0 Hz", {} },
        { Box::loBoost, 0, "abc", "20.0 Hz", {} },
        { Box::loCut, 1, "2*3", "6.0", { { LO_CUT, 6.0f } } },
        // clang-format on
    };

    for (auto& c : cases)
    {
        store->resetToDefaults();
        auto box = makeBox (c.box, *store);
        // Cleared only after the reset, whose changes reach the log too and would be counted as
        // the box's own.
        log.writes.clear();
        log.gestures = 0;

        type (*box, c.line, c.typed);

        expectEdit (*box, log, c);
        EXPECT_FALSE (box->isEditingValue()) << c;
    }
}

// The slope line shows on-state and slope, so it takes them back the same way.
TEST_F (ValueBoxes, SlopeLineSwitchesTheFilter)
{
    // A slope is written before the filter is switched on, and the order is checked. "OFF" and "0"
    // write the on-state alone and leave the slope as it was. Numbers other than 0, 12 and 24,
    // like the 18 and 1 here, are rejected, and the line goes back to OFF.
    const EditCase cases[] {
        // clang-format off
        { Box::hpf, 1, "12", "12 dB/oct", { { HPF_SLOPE, 0.0f }, { HPF_ENGAGE, 1.0f } } },
        { Box::hpf, 1, "24 dB/oct", "24 dB/oct", { { HPF_SLOPE, 1.0f }, { HPF_ENGAGE, 1.0f } } },
        { Box::lpf, 1, "24", "24 dB/oct", { { LPF_SLOPE, 1.0f }, { LPF_ENGAGE, 1.0f } } },
        { Box::hpf, 1, "  oFF ", "OFF", { { HPF_ENGAGE, 0.0f } } },
        { Box::lpf, 1, "0", "OFF", { { LPF_ENGAGE, 0.0f } } },
        { Box::hpf, 1, "18", "OFF", {} },
        { Box::hpf, 1, "1", "OFF", {} },
        { Box::hpf, 1, "slow", "OFF", {} },
        // clang-format on
    };

    for (auto& c : cases)
    {
        store->resetToDefaults();
        // Both filters start switched off whatever the defaults are, so the rejected rows have a
        // known text, OFF, to return to.
        store->setAutomatableValue (nullptr, HPF_ENGAGE, 0.0f);
        store->setAutomatableValue (nullptr, LPF_ENGAGE, 0.0f);
        auto box = makeBox (c.box, *store);
        log.writes.clear();
        log.gestures = 0;

        type (*box, c.line, c.typed);

        expectEdit (*box, log, c);
    }

    // Switched on from OFF and back off by typing.
    auto box = makeBox (Box::hpf, *store);
    type (*box, 1, "off");
    EXPECT_EQ (store->getAutomatableValue (HPF_ENGAGE), 0.0f);
}

TEST_F (ValueBoxes, OtherBoxesHearTheWriteTheTypingBoxDoesNot)
{
    auto lob = makeBox (Box::loBoost, *store);
    auto loc = makeBox (Box::loCut, *store);
    type (*lob, 0, "100");
    // Both boxes show LO_HZ, so an edit in one has to reach the other through the store.
    EXPECT_EQ (loc->getLine (0)->getText(), juce::String ("100.0 Hz"));
    EXPECT_EQ (lob->getLine (0)->getText(), juce::String ("100.0 Hz"));
}

TEST_F (ValueBoxes, HidesWhenGivenAParentAndTakesNoClicks)
{
    auto box = makeBox (Box::hpf, *store);
    juce::Component chart;
    box->setVisible (true);
    // addAndMakeVisible sets the child visible as well, so the box can end up hidden only by
    // hiding itself when its parent changes.
    chart.addAndMakeVisible (*box);
    EXPECT_FALSE (box->isVisible());

    // Both start true, so the checks below pass only if the box really reports false.
    bool self = true, children = true;
    box->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST_F (ValueBoxes, LineEditorLooksLikeTheLine)
{
    auto box = makeBox (Box::hpf, *store);
    box->setSize (85, 36);
    auto* line = box->getLine (0);
    line->showEditor();
    auto* editor = line->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (box->isEditingValue());
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xffe8e8e8));
    // Fully transparent, so the box's own background stays visible behind the text being typed.
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), juce::Colour (0xffa9ccdb));
    EXPECT_EQ (editor->getJustificationType(), juce::Justification::centred);
    line->hideEditor (true);
    EXPECT_FALSE (box->isEditingValue());
}

TEST_F (ValueBoxes, StateFromAHostThreadIsShownAfterTheMessageLoopRuns)
{
    auto box = makeBox (Box::hpf, *store);
    box->setSize (85, 36);

    fromAnotherThread ([this] {
        store->setAutomatableValue (nullptr, HPF_FREQUENCY, 150.0f);
        store->setAutomatableValue (nullptr, HPF_ENGAGE, 1.0f);
    });
    // The message loop has not run since the writes, so the box still shows the old texts.
    EXPECT_EQ (texts (*box), (juce::StringArray { "20.0 Hz", "OFF" })); // not touched on that thread

    // Waits on the frequency line alone; the slope line is checked after it, once the loop has
    // run.
    EXPECT_TRUE (runMessagesUntil ([&] { return box->getLine (0)->getText() == "150.0 Hz"; }));
    // Only the on-state was set above: the 24 dB/oct is the slope the store already held, hidden
    // until now behind OFF.
    EXPECT_EQ (texts (*box), (juce::StringArray { "150.0 Hz", "24 dB/oct" }));
}
