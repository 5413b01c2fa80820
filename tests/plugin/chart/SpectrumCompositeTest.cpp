#include "plugin/chart/SpectrumComposite.h"
#include "support/ImageProbe.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <sstream>

namespace
{
constexpr int width = 160, height = 90;
const juce::Colour backColour (0xff0f0a0fu), gridColour (0xff575757u);
const juce::Colour inFill (0xbf3c323cu), outFill (0x805a505au), outLine (0xd9969696u);

// Layers with something on every kind of pixel: a grid behind, a fade and a
// solid band in front, transparent elsewhere.
juce::Image backLayer()
{
    juce::Image back (juce::Image::RGB, width, height, false);
    juce::Graphics g (back);
    g.fillAll (backColour);
    g.setColour (gridColour);
    for (int x = 7; x < width; x += 23)
        g.fillRect ((float) x - 0.1f, 0.0f, 0.23f, (float) height);
    g.fillRect (0.0f, 44.9f, (float) width, 0.23f);
    return back;
}

juce::Image frontLayer()
{
    juce::Image front (juce::Image::ARGB, width, height, true);
    juce::Graphics g (front);
    g.setColour (juce::Colour (0xff181419u));
    g.fillRect (0, 0, 12, height);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff181419u), 12.0f, 0.0f, juce::Colour (0x00181419u), 40.0f, 0.0f, false));
    g.fillRect (12, 0, 28, height);
    return front;
}

struct Composite
{
    SpectrumComposite picture;
    juce::RectangleList<int> changed;

    explicit Composite (float thickness)
    {
        picture.setLayers (backLayer(), frontLayer());
        picture.setStyle (0, { inFill, {}, 0.0f });
        picture.setStyle (1, { outFill, outLine, thickness });
    }

    void set (int curve, const std::vector<float>& edges, bool drops = true)
    {
        picture.nextCurve (curve).edges = edges;
        picture.nextCurve (curve).dropsAtEnd = drops;
    }

    juce::Image update()
    {
        changed.clear();
        picture.update (changed);
        return picture.getImage().createCopy();
    }
};

// A wandering line with steep steps, as a noisy spectrum makes: columns edges.
std::vector<float> randomCurve (std::mt19937& rng, int columns)
{
    std::uniform_real_distribution<float> step (-9.0f, 9.0f), start (-5.0f, (float) height + 5.0f);
    std::vector<float> e ((size_t) columns + 1);
    auto y = start (rng);
    for (auto& v : e)
        v = (y = juce::jlimit (-20.0f, (float) height + 20.0f, y + step (rng)));
    return e;
}

int maxChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}
} // namespace

TEST (SpectrumComposite, CoverageIsTheAreaUnderTheSegment)
{
    struct Case
    {
        const char* what;
        float ya, yb;
        int row;
        float coverage;
    };

    // clang-format off
    const Case cases[] {
        { "flat line mid-row",         2.5f,  2.5f,  2, 0.5f   },
        { "flat line, row above it",   2.5f,  2.5f,  1, 0.0f   },
        { "flat line, row below it",   2.5f,  2.5f,  3, 1.0f   },
        { "flat on the row's top",     2.0f,  2.0f,  2, 1.0f   },
        { "diagonal across the row",   2.0f,  3.0f,  2, 0.5f   },
        { "steep through three rows",  0.0f,  3.0f,  1, 0.5f   },
        { "steep, row it ends in",     0.0f,  3.0f,  2, 5.0f / 6.0f },
        { "rising right to left",      3.0f,  2.0f,  2, 0.5f   },
        { "half of the row, sloped",   2.25f, 2.75f, 2, 0.5f   },
        { "far above the view",        -1.0e6f, -1.0e6f, 0, 1.0f },
        { "far below the view",        1.0e6f, 1.0e6f, 5, 0.0f },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_NEAR (SpectrumComposite::coverageBelow (c.ya, c.yb, c.row), c.coverage, 1.0e-5f) << c.what;
}

// Every update must leave the picture exactly as composing the same curves
// from scratch would, and every pixel it changed inside the area it reports:
// a column left stale, or a change painted outside the repaint, shows here.
TEST (SpectrumComposite, UpdatesMatchAFreshPictureAndReportEveryChange)
{
    for (auto thickness : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (thickness);
        std::mt19937 rng (7);
        Composite running (thickness);
        auto before = running.update();

        for (int frame = 0; frame < 40; ++frame)
        {
            SCOPED_TRACE (frame);
            // Curves that move, end early, vanish and come back, as the analyser's do.
            const auto inColumns = frame % 9 == 4 ? 0 : width + 1 - (frame % 5) * 17;
            const auto outColumns = frame % 7 == 3 ? 0 : width + 1 - (frame % 3) * 30;
            const auto in = inColumns > 0 ? randomCurve (rng, inColumns) : std::vector<float> {};
            const auto out = outColumns > 0 ? randomCurve (rng, outColumns) : std::vector<float> {};
            running.set (0, in);
            running.set (1, out, frame % 4 != 0);
            const auto after = running.update();

            Composite fresh (thickness);
            fresh.set (0, in);
            fresh.set (1, out, frame % 4 != 0);
            ASSERT_EQ (ImageProbe::firstDifference (after, fresh.update()), "");

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (ImageProbe::argb (before, x, y) != ImageProbe::argb (after, x, y))
                        ASSERT_TRUE (running.changed.containsPoint ({ x, y })) << "(" << x << ", " << y << ") changed unreported";

            before = after;
        }
    }
}

// Each pixel of the picture against its layers stacked one by one: the back,
// the input's fill, the output's fill and outline, the front, each blended at
// the share of the pixel it covers. The curves are placed so that every rows
// kind shows: clear of both, under the input only, under the output only,
// under both, and the outline's band and drop. The output runs flat on whole
// pixel rows, so its outline covers whole rows and its drop a column's share.
TEST (SpectrumComposite, EveryPixelIsItsLayersStackedAtTheirCoverage)
{
    struct Line
    {
        float left, right; // the edge's y at column 0 and at the last column's end
        int columns;
        bool drops = true;
    };

    struct Case
    {
        const char* what;
        Line in, out; // out: flat, left == right
    };

    // clang-format off
    const Case cases[] {
        { "input over output",             { 30.0f, 30.0f, width },    { 60.0f, 60.0f, width } },
        { "output over a sloped input",    { 40.0f, 75.0f, width },    { 20.0f, 20.0f, width } },
        { "a sloped input crossing",       { 5.0f, 85.0f, width },     { 45.0f, 45.0f, width } },
        { "input only",                    { 50.0f, 50.0f, width },    { 0.0f, 0.0f, 0 } },
        { "output only, ending early",     { 0.0f, 0.0f, 0 },          { 40.0f, 40.0f, 120 } },
        { "both end early, no drop",       { 35.0f, 35.0f, 100 },      { 55.0f, 55.0f, 130, false } },
        { "input ends past the output",    { 62.0f, 30.0f, 150 },      { 25.0f, 25.0f, 90 } },
        { "above and below the view",      { -1.0e6f, -1.0e6f, width }, { 1.0e6f, 1.0e6f, width } },
        { "output on the top edge",        { 88.5f, 88.5f, width },    { 0.0f, 0.0f, 70 } },
    };
    // clang-format on

    struct Look
    {
        juce::Colour inside, output, outline;
    };

    const auto edgesOf = [] (const Line& l, float shift) {
        std::vector<float> e (l.columns > 0 ? (size_t) l.columns + 1 : 0);
        for (size_t i = 0; i < e.size(); ++i)
            e[i] = l.left + (l.right - l.left) * (float) i / (float) l.columns + shift;
        return e;
    };

    const auto blendAt = [] (juce::PixelARGB& p, juce::Colour c, float coverage) {
        // As a path fill blends a pixel it covers by this share.
        const auto level = (int) (coverage * 255.0f + 0.5f);
        if (level >= 255)
            p.blend (juce::PixelARGB (c.getPixelARGB()));
        else if (level > 0)
            p.blend (juce::PixelARGB (c.getPixelARGB()), (juce::uint32) level);
    };

    const auto overlap = [] (float a0, float a1, float b0, float b1) { return juce::jlimit (0.0f, 1.0f, juce::jmin (a1, b1) - juce::jmax (a0, b0)); };

    for (auto thickness : { 1.0f, 2.0f })
    {
        // Whole rows of outline: a 1 px one about the middle of a row, a 2 px one about a row's edge.
        const auto shift = thickness == 1.0f ? 0.5f : 0.0f, half = thickness * 0.5f;
        Composite running (thickness);

        for (const auto& look : { Look { inFill, outFill, outLine }, Look { juce::Colour (0xff406080u), juce::Colour (0x40c08020u), juce::Colour (0x8020ff20u) } })
        {
            // A new look makes every finished pixel anew.
            running.picture.setStyle (0, { look.inside, {}, 0.0f });
            running.picture.setStyle (1, { look.output, look.outline, thickness });

            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.what) + ", thickness " + juce::String (thickness) + ", fill " + look.inside.toDisplayString (true));
                const auto in = edgesOf (c.in, 0.0f), out = edgesOf (c.out, shift);
                running.set (0, in);
                running.set (1, out, c.out.drops);

                juce::Image stacked (juce::Image::ARGB, width, height, false);
                const auto back = backLayer(), front = frontLayer();
                const juce::Image::BitmapData frontPixels (front, juce::Image::BitmapData::readOnly); // premultiplied, as kept

                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        juce::PixelARGB p (back.getPixelAt (x, y).getPixelARGB());

                        if (x < c.in.columns)
                            blendAt (p, look.inside, SpectrumComposite::coverageBelow (in[(size_t) x], in[(size_t) x + 1], y));

                        if (x < c.out.columns)
                            blendAt (p, look.output, SpectrumComposite::coverageBelow (out[(size_t) x], out[(size_t) x + 1], y));

                        const auto line = out.empty() ? 0.0f : out.front();
                        auto band = x < c.out.columns ? overlap ((float) y, (float) y + 1.0f, line - half, line + half) : 0.0f;

                        if (c.out.drops && c.out.columns > 0 && (float) y >= line - half)
                            band = juce::jmax (band, overlap ((float) x, (float) x + 1.0f, (float) c.out.columns - half, (float) c.out.columns + half));

                        blendAt (p, look.outline, band);
                        p.blend (*reinterpret_cast<const juce::PixelARGB*> (frontPixels.getPixelPointer (x, y)));
                        stacked.setPixelAt (x, y, juce::Colour (p.getInARGBMaskOrder()));
                    }

                const auto updated = running.update();
                EXPECT_EQ (ImageProbe::firstDifference (updated, stacked), "") << "after the previous case";

                Composite fresh (thickness);
                fresh.picture.setStyle (0, { look.inside, {}, 0.0f });
                fresh.picture.setStyle (1, { look.output, look.outline, thickness });
                fresh.set (0, in);
                fresh.set (1, out, c.out.drops);
                EXPECT_EQ (ImageProbe::firstDifference (fresh.update(), stacked), "") << "composed afresh";
            }
        }
    }
}

TEST (SpectrumComposite, AnUnchangedCurveRepaintsNothing)
{
    Composite c (1.0f);
    std::mt19937 rng (3);
    c.set (0, randomCurve (rng, width));
    c.set (1, randomCurve (rng, width));
    c.update();
    EXPECT_FALSE (c.changed.isEmpty()) << "the first picture is a whole one";

    c.update();
    EXPECT_TRUE (c.changed.isEmpty()) << c.changed.getBounds().toString();
}

// A frame reports the rows its lines moved through and no more: where only
// one curve reaches, or only one moved, the other's rows (none) add nothing.
TEST (SpectrumComposite, AMovedLineRepaintsOnlyTheRowsItMovedThrough)
{
    struct Case
    {
        const char* what;
        int inColumns, outColumns;
        float inShift, outShift;
    };

    // clang-format off
    const Case cases[] {
        { "both move",                       width + 1, width + 1, 1.0f, 1.0f },
        { "only the input moves",            width + 1, width + 1, 1.0f, 0.0f },
        { "only the output moves",           width + 1, width + 1, 0.0f, 1.0f },
        { "the output ends early",           width + 1, 100,       1.0f, 1.0f },
        { "the input ends early",            90,        width + 1, 1.0f, 1.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto line = [] (int columns, float y) { return std::vector<float> ((size_t) columns, y); };
        Composite picture (1.0f);
        picture.set (0, line (c.inColumns, 60.0f));
        picture.set (1, line (c.outColumns, 62.0f), false);
        picture.update();

        picture.set (0, line (c.inColumns, 60.0f + c.inShift));
        picture.set (1, line (c.outColumns, 62.0f + c.outShift), false);
        picture.update();

        // Lines from row 60 to 64, an outline half a row about the lower one.
        const auto bounds = picture.changed.getBounds();
        EXPECT_FALSE (bounds.isEmpty()) << c.what;
        EXPECT_GE (bounds.getY(), 59) << c.what << ": " << bounds.toString();
        EXPECT_LE (bounds.getBottom(), 65) << c.what << ": " << bounds.toString();
    }
}

// The picture against the same curves filled and stroked as paths by JUCE, in
// the order the analyser used to paint them: every pixel more than two away
// from a line gets exactly the same blend; at the lines, the area under each
// column's segment and the band of the outline differ from JUCE's scanlines,
// mostly by under 12 levels of 255, most (up to a quarter) at the outline's
// mitred corners where a curve turns sharply.
TEST (SpectrumComposite, AgreesWithPathFillsAwayFromTheLinesAndNearlyAtThem)
{
    for (auto thickness : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (thickness);
        std::vector<float> in ((size_t) width + 1), out ((size_t) width - 29);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 50.0f + 22.0f * std::sin ((float) i * 0.07f);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = 30.0f + 25.0f * std::sin ((float) i * 0.11f + 1.0f);
        // The analyser's curves run flat for their last column before they drop.
        out.back() = out[out.size() - 2];

        Composite c (thickness);
        c.set (0, in);
        c.set (1, out);
        const auto picture = c.update();

        const auto area = [] (const std::vector<float>& e) {
            // In from the left outside the view, as the analyser's curves come.
            juce::Path p;
            p.startNewSubPath (-3.0f, 500.0f);
            p.lineTo (-3.0f, e[0]);
            for (size_t i = 0; i < e.size(); ++i)
                p.lineTo ((float) i, e[i]);
            p.lineTo ((float) e.size() - 1.0f, 500.0f);
            p.closeSubPath();
            return p;
        };

        auto reference = backLayer().convertedToFormat (juce::Image::ARGB);
        {
            juce::Graphics g (reference);
            g.setColour (inFill);
            g.fillPath (area (in));
            g.setColour (outFill);
            g.fillPath (area (out));
            g.setColour (outLine);
            g.strokePath (area (out), juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            g.setOpacity (1.0f);
            g.drawImageAt (frontLayer(), 0, 0);
        }

        const auto nearLine = [&] (int x, int y) {
            for (const auto* e : { &in, &out })
                for (int dx = -2; dx <= 2; ++dx)
                    if (x + dx >= 0 && x + dx < (int) e->size() && std::abs ((*e)[(size_t) (x + dx)] - ((float) y + 0.5f)) < 3.0f + thickness)
                        return true;
            // where each curve ends and drops to the bottom
            for (const auto* e : { &in, &out })
                if (std::abs (x - ((int) e->size() - 1)) <= 2 && (float) y + 3.0f >= e->back())
                    return true;
            return false;
        };

        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto d = maxChannelDifference (picture.getPixelAt (x, y), reference.getPixelAt (x, y));
                if (! nearLine (x, y))
                    ASSERT_EQ (d, 0) << "(" << x << ", " << y << "): " << picture.getPixelAt (x, y).toDisplayString (true)
                                     << " vs " << reference.getPixelAt (x, y).toDisplayString (true);
                worst = juce::jmax (worst, d);
            }

        EXPECT_LE (worst, 64) << "at a line";
    }
}
