/*
 * Measures a spectrum ruler through the paths it builds and the pixels it paints. A test subclass
 * opens up the grid, label and cursor builders, and a helper takes the grid path apart again into
 * horizontal and vertical lines that can be counted. Labels and readouts are compared with paths
 * drawn by the same text routine, so box, font and justification must match exactly. The later
 * tests paint into images to check visibility, backdrops and the moment at which a layer is built
 * again.
 */
#include "library/widgets/VtFftRuller.h"
#include "library/widgets/AddTextToPath.h"
#include "plugin/shared/UiLook.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using juce::VtFftRuller;

namespace
{
juce::Font fontOf (float height) { return UiFonts::regular().withHeight (height); }

struct Lines
{
    int horizontal = 0, vertical = 0;
    std::vector<float> ys;
};

/** Splits a grid layer into its level (horizontal) and frequency (vertical) lines. */
Lines linesOf (const juce::Path& grid)
{
    Lines lines;
    std::vector<juce::Point<float>> corners;

    // Turns the corners gathered so far into one line. With four corners listed around a box, 0
    // and 2 are opposite, so they span it. The modulo keeps the index valid for two corners, where
    // 2 % 2 gives corner 0 again and the empty box counts as vertical. Fewer than two corners are
    // no line, which covers the call made before the first sub-path.
    const auto flush = [&] {
        if (corners.size() < 2)
            return;

        juce::Rectangle<float> r (corners[0], corners[2 % corners.size()]);

        if (r.getWidth() > r.getHeight())
        {
            ++lines.horizontal;
            lines.ys.push_back (r.getCentreY());
        }
        else
        {
            ++lines.vertical;
        }
    };

    for (juce::Path::Iterator it (grid); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
        {
            flush();
            corners.clear();
        }

        // Closing a sub-path adds no corner, so a closed box gives the same corners as an open
        // one.
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            corners.push_back ({ it.x1, it.y1 });
    }

    // No new sub-path follows the last one to trigger its flush, so without this call the count
    // would be one short.
    flush();
    return lines;
}

/** Exposes the layers' builders and counts the grid's rebuilds. */
struct Ruler : VtFftRuller
{
    Ruler()
    {
        // The expected coordinates in the tests rest on this size. With the default range of -90
        // to 0 dB, one dB is 200 / 90 = 2.22 px high, and y = 100 is -45 dB.
        setBounds (0, 0, 1000, 200);
        setLabelFont (fontOf (20.0f));
        setCursorFont (fontOf (20.0f), juce::Colours::black);
    }

    void buildGrid (juce::Path& p) override
    {
        // Counts builds that arrive through the virtual call, as those from paintGrid() do. grid()
        // names the base version explicitly and so leaves the count alone.
        ++gridBuilds;
        VtFftRuller::buildGrid (p);
    }

    juce::Path grid()
    {
        juce::Path p;
        VtFftRuller::buildGrid (p);
        return p;
    }
    juce::Path labels()
    {
        juce::Path p;
        buildLabels (p);
        return p;
    }
    juce::Path cursor()
    {
        juce::Path p;
        buildCursorReadout (p);
        return p;
    }

    float yOf (float level) const { return levelToY (level); }
    float xOf (float frequency) const { return frequencyToX (frequency); }

    int gridBuilds = 0;
};

juce::uint8 alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }
}

//==============================================================================
TEST (VtFftRuller, LevelStepFollowsTheRange)
{
    struct Case
    {
        float min;
        float step;
        int lines;
    };
    // A line on either limit is not drawn, so the count is range / step - 1: 35 / 5 - 1 = 6 for -5
    // to -30, and 120 / 20 - 1 = 5 for -20 to -100. The step grows with the range to keep the
    // number of lines small.
    const Case cases[] = { { -35.0f, 5.0f, 6 }, { -60.0f, 10.0f, 5 }, { -90.0f, 10.0f, 8 }, { -120.0f, 20.0f, 5 } };

    for (auto c : cases)
    {
        Ruler r;
        r.setLevelRange (c.min, 0.0f);
        r.setFrequencyRange (10.0f, 20.0f); // no frequency line
        EXPECT_EQ (r.getLevelStep(), c.step) << "range " << -c.min;

        const auto lines = linesOf (r.grid());
        EXPECT_EQ (lines.horizontal, c.lines) << "range " << -c.min << ": none at the limits";
        EXPECT_EQ (lines.vertical, 0) << "max <= 2 x min: no frequency line";
    }
}

TEST (VtFftRuller, DefaultGridAndLabels)
{
    Ruler r;
    const auto lines = linesOf (r.grid());

    ASSERT_EQ (lines.horizontal, 8);
    // 10 / 90 of the 200 px height is 22.222, and 80 / 90 is 177.778. The y values keep the order
    // in which the grid adds its lines, so front() also fixes that the highest level comes first.
    EXPECT_NEAR (lines.ys.front(), 22.222f, 1.0e-3f) << "-10 dB";
    EXPECT_NEAR (lines.ys.back(), 177.778f, 1.0e-3f) << "-80 dB";
    EXPECT_EQ (lines.vertical, 28) << "20..90, 100..900, 1k..9k, 10k, 20k";

    r.setFrequencyRange (10.0f, 35000.0f);
    EXPECT_EQ (linesOf (r.grid()).vertical, 29) << "30k as well";

    // The label layer is exactly these texts in these boxes.
    juce::Path expected;
    const auto font = fontOf (20.0f);
    // j holds JUCE justification flags added together: 10 is right (2) plus top (8), 34 is right
    // plus vertically centred (32), and 36 is centred both ways (4 + 32).
    const auto add = [&] (const char* text, float x, float y, float w, float h, int j) {
        juce::addTextToPath (expected, font, text, x, y, w, h, juce::Justification (j), 0.0f, false);
    };

    // Centred on its level, this 24 px box would start at -12 and lose its upper half. Moving it
    // down by 12 puts its top on the edge of the ruler, hence top justification. Its right edge is
    // at -8 + 50 = 42, as for the other levels.
    add ("0", -8.0f, -12.0f + 12.0f, 50.0f, 24.0f, 10);

    // Stops at -80 because the lower limit, -90, gets no label. Paths compare element by element,
    // so the levels have to be added from the top down and before the frequencies.
    for (int level = -10; level >= -80; level -= 10)
        add (juce::String (level).toRawUTF8(), -8.0f, r.yOf ((float) level) - 12.0f, 50.0f, 24.0f, 34);

    // Labels go to the 1, 2 and 5 of a decade, although the grid has lines at the steps between.
    // The boxes are 32 px high and end at the bottom edge: 168 + 32 = 200.
    for (auto [text, f] : { std::pair<const char*, float> { "20", 20.0f }, { "50", 50.0f }, { "100", 100.0f }, { "200", 200.0f }, { "500", 500.0f }, { "1k", 1000.0f }, { "2k", 2000.0f }, { "5k", 5000.0f }, { "10k", 10000.0f }, { "20k", 20000.0f } })
        add (text, r.xOf (f) - 25.0f, 168.0f, 55.0f, 32.0f, 36);

    EXPECT_TRUE (r.labels() == expected) << "top label \"0\" (not \"-0\"), -10 .. -80, 20 .. 20k";
}

TEST (VtFftRuller, NumbersAreWrittenInTheirShortForms)
{
    struct Case
    {
        juce::String actual, expected;
    };

    // Labels drop needless decimals, while readouts keep about three digits: 1234.5 gives 1.23k,
    // 12345 gives 12.3k and 45.67 gives 45.7. Values that round to zero must lose their minus
    // sign, which is why -0.0 and -0.01 are here.
    const Case cases[] = {
        { VtFftRuller::formatLevelLabel (-90.0f), "-90" },
        { VtFftRuller::formatLevelLabel (1.5f), "1.5" },
        { VtFftRuller::formatLevelLabel (-0.0f), "0" },
        { VtFftRuller::formatFrequencyLabel (500.0f), "500" },
        { VtFftRuller::formatFrequencyLabel (1500.0f), "1.5k" },
        { VtFftRuller::formatFrequencyLabel (20000.0f), "20k" },
        { VtFftRuller::formatFrequencyReadout (1234.5f), "1.23k" },
        { VtFftRuller::formatFrequencyReadout (12345.0f), "12.3k" },
        { VtFftRuller::formatFrequencyReadout (456.7f), "457" },
        { VtFftRuller::formatFrequencyReadout (45.67f), "45.7" },
        { VtFftRuller::formatLevelReadout (-45.0f), "-45.0" },
        { VtFftRuller::formatLevelReadout (-0.01f), "0.0" },
        { VtFftRuller::formatLevelReadout (-123.4f), "-123" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected);
}

TEST (VtFftRuller, CursorReadoutShowsLevelAndFrequencyUnderTheCursor)
{
    Ruler r;
    const auto x = r.xOf (1234.5f);
    // x comes from the ruler's own mapping, so the readout has to turn it back into 1234.5 Hz.
    // Half of the height gives -45 dB.
    r.setCursorPosition (x, 100.0f);

    juce::Path expected;
    juce::addTextToPath (expected, fontOf (20.0f), "-45.0", 0.0f, 100.0f - 12.0f, 50.0f, 24.0f, juce::Justification (34), 0.0f, false);
    juce::addTextToPath (expected, fontOf (20.0f), "1.23k", x - 25.0f, 168.0f, 50.0f, 32.0f, juce::Justification (36), 0.0f, false);

    EXPECT_TRUE (r.cursor() == expected);

    // Hidden, it paints nothing and keeps its rebuild pending.
    juce::Image image (juce::Image::ARGB, 1000, 200, true);
    juce::Graphics g (image);
    r.paintCursorReadout (g);
    EXPECT_TRUE (r.isCursorDirty());
    // 184 is the middle of the frequency box, which reaches from 168 to 200.
    EXPECT_EQ (alphaAt (image, juce::roundToInt (x), 184), 0);

    // The position is not set again here. The build left pending by the hidden paint has to supply
    // the readout.
    r.setCursorVisible (true);
    r.paintCursorReadout (g);
    EXPECT_FALSE (r.isCursorDirty());
    EXPECT_GT (alphaAt (image, juce::roundToInt (x), 184), 0) << "the frequency backdrop under the cursor";
}

TEST (VtFftRuller, BackdropsAreSoftRoundedBoxesOfTheFontsSize)
{
    struct Case
    {
        float fontHeight;
        int fw, fh, lw, lh;
    };
    // The sizes agree with 2.5, 1.6 and 1.2 times the font height, rounded. For 11.27 these are
    // 28.2, 18.03 and 13.5, giving 28, 18 and 14.
    const Case cases[] = { { 20.0f, 50, 32, 50, 24 }, { 11.27f, 28, 18, 28, 14 } };

    for (auto c : cases)
    {
        VtFftRuller r;
        r.setBounds (0, 0, 1000, 200);
        r.setCursorFont (fontOf (c.fontHeight), juce::Colours::black);

        const auto& f = r.getFrequencyBoxImage();
        const auto& l = r.getLevelBoxImage();
        ASSERT_TRUE (f.isValid() && l.isValid()) << "font height " << c.fontHeight;
        EXPECT_EQ (f.getBounds(), juce::Rectangle<int> (c.fw, c.fh)) << "font height " << c.fontHeight;
        EXPECT_EQ (l.getBounds(), juce::Rectangle<int> (c.lw, c.lh)) << "font height " << c.fontHeight;

        for (auto* image : { &f, &l })
        {
            const auto centre = alphaAt (*image, image->getWidth() / 2, image->getHeight() / 2);
            // 0.75 x 255 = 191.25, with one step allowed for rounding.
            EXPECT_NEAR (centre, 191, 1) << "font height " << c.fontHeight << ": the colour at alpha 0.75";
            EXPECT_LT (alphaAt (*image, 0, 0), centre / 2) << "font height " << c.fontHeight << ": soft corners";
        }
    }

    VtFftRuller r;
    r.setCursorFont (fontOf (0.0f), juce::Colours::black);
    EXPECT_FALSE (r.getFrequencyBoxImage().isValid()) << "no image of zero size";
    EXPECT_FALSE (r.getLevelBoxImage().isValid());
}

TEST (VtFftRuller, HostileRangesAndSizesBuildEmptyOrBoundedLayers)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* label;
        std::function<void (Ruler&)> set;
        int maxHorizontal, maxVertical;
    };

    // The two numbers are upper bounds, so an empty layer passes as well. A floor of -1e12 would
    // ask for 5e10 lines at a step of 20 dB, so the grid needs a bound of its own. A bad frequency
    // range must leave the level lines usable, and the other way round.
    const Case cases[] = {
        // clang-format off
        { "frequency floor 0",       [] (Ruler& r) { r.setFrequencyRange (0.0f, 30000.0f); },  8, 0 },
        { "negative frequency floor",[] (Ruler& r) { r.setFrequencyRange (-5.0f, 30000.0f); }, 8, 0 },
        { "NaN frequencies",         [=] (Ruler& r) { r.setFrequencyRange (nan, 30000.0f); },  8, 0 },
        { "level floor -1e12",       [] (Ruler& r) { r.setLevelRange (-1.0e12f, 0.0f); },      1000, 28 },
        { "levels upside down",      [] (Ruler& r) { r.setLevelRange (0.0f, -90.0f); },        0, 28 },
        { "NaN levels",              [=] (Ruler& r) { r.setLevelRange (-90.0f, nan); },        0, 28 },
        { "zero width",              [] (Ruler& r) { r.setBounds (0, 0, 0, 200); },            0, 0 },
        { "negative height",         [] (Ruler& r) { r.setBounds (0, 0, 1000, -3); },          0, 0 },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        Ruler r;
        c.set (r);
        // Set after the case's own change, so that the readout is worked out from the bad range or
        // size.
        r.setCursorPosition (500.0f, 100.0f);

        const auto grid = r.grid();
        const auto lines = linesOf (grid);
        EXPECT_LE (lines.horizontal, c.maxHorizontal) << c.label;
        EXPECT_LE (lines.vertical, c.maxVertical) << c.label;

        for (const auto& p : { grid, r.labels(), r.cursor() })
        {
            // A single NaN or infinite coordinate would spoil the bounds, so checking them covers
            // the whole path. An empty path has a zero rectangle and passes.
            const auto b = p.getBounds();
            EXPECT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getWidth()) && std::isfinite (b.getHeight()))
                << c.label << ": " << b.toString();
        }
    }
}

TEST (VtFftRuller, LayersAreRebuiltOnlyWhenASettingMarksThem)
{
    Ruler r;
    juce::Image image (juce::Image::ARGB, 1000, 200, true);
    juce::Graphics g (image);

    r.setGridColour (juce::Colours::red);
    r.paintGrid (g);
    r.paintGrid (g);
    // Two paints and one build: the setters merely mark the grid, the first paint builds it and
    // the second uses it again.
    EXPECT_EQ (r.gridBuilds, 1);
    EXPECT_EQ (image.getPixelAt (500, juce::roundToInt (r.yOf (-50.0f))).getRed(), 255) << "the grid is filled in its colour";

    r.setGridColour (juce::Colours::blue);
    r.setLabelFont (fontOf (14.0f));
    r.paintGrid (g);
    EXPECT_EQ (r.gridBuilds, 1) << "colours and label fonts leave the grid";

    r.setLineThickness (1.0f);
    r.paintGrid (g);
    EXPECT_EQ (r.gridBuilds, 2);

    // The new width moves the frequency lines, so the old path no longer fits.
    r.setBounds (0, 0, 800, 200);
    r.paintGrid (g);
    EXPECT_EQ (r.gridBuilds, 3);
}
