/*
 * Checks the data built into the plugin by reading it back through EmbeddedResources: the table of
 * hi-cut detents with its nearest-entry lookup, the font faces and the vector outlines. Faces are
 * made into typefaces and laid out as text, while outlines are loaded as paths, written back to
 * bytes and probed at chosen points. Each test fetches what it needs itself, so none relies on
 * another having run. Enum values are cast to int in failure messages to show which item failed.
 */
#include "plugin/shared/EmbeddedResources.h"
#include <gtest/gtest.h>

using EmbeddedResources::Face;
using EmbeddedResources::Outline;

TEST (HiCutDetents, IrregularStepsBetweenZeroAndTen)
{
    const auto& d = EmbeddedResources::hiCutDetents;

    EXPECT_EQ (d.front(), 0.0f);
    EXPECT_EQ (d.back(), 10.0f);
    // These three entries mark where the spacing changes: the wide steps end at index 21, and the
    // single 0.1 step lies between 26 and 27.
    EXPECT_EQ (d[21], 7.7f);
    EXPECT_EQ (d[26], 8.7f);
    EXPECT_EQ (d[27], 8.8f);

    for (size_t i = 1; i < d.size(); ++i)
    {
        // Steps are 0.3 or 0.4 up to 7.7, then 0.2. The one 0.1 step, 8.7 to 8.8, moves the table
        // from odd tenths (8.3, 8.5, 8.7) to even ones (8.8, 9.0, 9.2), so that it ends on 10. The
        // tolerance absorbs the rounding left by subtracting floats.
        auto step = d[i] - d[i - 1];
        if (i <= 21)
            EXPECT_TRUE (std::abs (step - 0.3f) < 1e-4f || std::abs (step - 0.4f) < 1e-4f) << "index " << i;
        else if (i == 27)
            EXPECT_NEAR (step, 0.1f, 1e-4f);
        else
            EXPECT_NEAR (step, 0.2f, 1e-4f) << "index " << i;
    }

    // Each entry is the float nearest to its tenth, the form the knob range uses.
    const int tenths[] = { 0, 3, 7, 11, 14, 18, 22, 25, 29, 33, 37, 40, 44, 48, 51, 55, 59,
                           62, 66, 70, 74, 77, 79, 81, 83, 85, 87, 88, 90, 92, 94, 96, 98, 100 };
    // The division is done in double and narrowed once, so 77 gives exactly 7.7f and no tolerance
    // is needed. The same index is used for both arrays, so tenths needs an entry for each detent.
    for (size_t i = 0; i < d.size(); ++i)
        EXPECT_EQ (d[i], (float) (tenths[i] / 10.0)) << "index " << i;
}

TEST (EmbeddedFaces, EachMakesATypefaceThatDrawsText)
{
    // A null family skips the name check below. Regular and bold share one family name, so the
    // name alone does not tell them apart.
    const std::pair<Face, const char*> faces[] = {
        { Face::regular, "Carlito" },
        { Face::bold, "Carlito" },
        { Face::script, nullptr },
        { Face::menuText, "Lato" },
    };

    for (auto& [face, family] : faces)
    {
        auto data = EmbeddedResources::faceData (face);
        ASSERT_NE (data.data, nullptr);
        ASSERT_GT (data.size, 0u);

        auto typeface = EmbeddedResources::createTypeface (face);
        // Has to stop the test on null, as the typeface is dereferenced just below.
        ASSERT_NE (typeface, nullptr);
        if (family != nullptr)
        {
            EXPECT_EQ (typeface->getName(), family);
        }

        // Turning the laid-out text into a path shows that the face really has these glyphs: seven
        // letters at height 20 must span more than 20 units, which empty glyph shapes could not
        // do.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (typeface).withHeight (20.0f), "Limited", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        EXPECT_GT (outline.getBounds().getWidth(), 20.0f) << (int) face;

        // No typeface object is shared between readers.
        EXPECT_NE (EmbeddedResources::createTypeface (face), typeface);
    }
}

//==============================================================================
namespace
{
// Kept by hand: a new outline gets the loading test only once it is added here.
constexpr Outline allOutlines[] = { Outline::logo, Outline::unitConnection, Outline::settingsGear,
                                    Outline::analyserBars, Outline::audition, Outline::previousArrow,
                                    Outline::nextArrow, Outline::undoArrow };
}

TEST (Outlines, LoadFromTheirStreamsWithNonZeroWinding)
{
    for (auto outline : allOutlines)
    {
        auto data = EmbeddedResources::outlineData (outline);
        ASSERT_NE (data.data, nullptr);

        auto path = EmbeddedResources::loadOutline (outline);
        EXPECT_FALSE (path.isEmpty()) << (int) outline;
        // The winding rule is part of JUCE's path stream, so it comes from the stored data. Under
        // the even-odd rule, areas where two solid parts overlap would turn into holes.
        EXPECT_TRUE (path.isUsingNonZeroWinding()) << (int) outline;
        EXPECT_FALSE (path.getBounds().isEmpty()) << (int) outline;

        // The stream holds exactly one path: writing it again gives the same bytes.
        juce::MemoryOutputStream rewritten;
        path.writePathToStream (rewritten);
        EXPECT_EQ (rewritten.getDataSize(), data.size) << (int) outline;
        EXPECT_EQ (std::memcmp (rewritten.getData(), data.data, data.size), 0) << (int) outline;
    }
}

TEST (Outlines, OverlappingPartsStayFilledAndHolesStayOpen)
{
    // Points in the artwork's own coordinates. Overlaps of solid parts are the
    // points that would vanish if two parts ran opposite ways round.
    struct Probe
    {
        Outline outline;
        float x, y;
        bool filled;
        const char* where;
    };
    // With non-zero winding, two overlapping parts drawn the same way round count 2 and stay
    // filled; drawn opposite ways they count 1 - 1 = 0 and the overlap opens. Holes such as the
    // one in the gear need that zero, so both filled and open points are probed.
    const Probe probes[] = {
        // clang-format off
        { Outline::unitConnection, 12, 50, true,  "root disc" },
        { Outline::unitConnection, 18, 50, true,  "shaft over disc" },
        { Outline::unitConnection, 86, 50, true,  "shaft under the arrowhead" },
        { Outline::unitConnection, 34, 50, true,  "upper branch joins the shaft" },
        { Outline::unitConnection, 50, 28, true,  "upper elbow" },
        { Outline::unitConnection, 75, 72, true,  "square end" },
        { Outline::unitConnection, 20, 38, false, "beside the shaft" },
        { Outline::settingsGear,   50, 50, false, "hole" },
        { Outline::settingsGear,   50, 25, true,  "body" },
        { Outline::settingsGear,   50,  5, true,  "tooth" },
        { Outline::settingsGear,   66, 11, false, "gap between teeth" },
        { Outline::analyserBars,    7, 50, true,  "frame" },
        { Outline::analyserBars,   14, 30, false, "inside the frame" },
        { Outline::analyserBars,   50, 40, true,  "tallest bar" },
        { Outline::audition,       76, 50, true,  "inner right wave" },
        { Outline::audition,       80, 50, false, "between right waves" },
        { Outline::audition,       24, 50, true,  "inner left wave" },
        { Outline::previousArrow,  55, 50, true,  "inside" },
        { Outline::previousArrow,  80, 50, false, "behind the base" },
        { Outline::nextArrow,      45, 50, true,  "inside" },
        { Outline::nextArrow,      20, 50, false, "behind the base" },
        { Outline::undoArrow,      29, 36, true,  "arrowhead meets the stem" },
        { Outline::undoArrow,      58, 36, true,  "stem meets the curve" },
        { Outline::undoArrow,      80, 58, true,  "curve" },
        { Outline::undoArrow,      58, 58, false, "inside the curve" },
        { Outline::undoArrow,      45, 80, true,  "tail" },
        { Outline::logo,           24,  4, true,  "ring" },
        { Outline::logo,           24, 20, false, "between the arms of the V" },
        { Outline::logo,           24, 33, true,  "foot of the V" },
        // clang-format on
    };

    for (auto& p : probes)
    {
        auto path = EmbeddedResources::loadOutline (p.outline);
        EXPECT_EQ (path.contains (p.x, p.y), p.filled) << p.where << " (" << (int) p.outline << ")";
    }
}

TEST (Outlines, ShapesAndMenuBarKinds)
{
    auto logo = EmbeddedResources::loadOutline (Outline::logo).getBounds();
    EXPECT_GT (logo.getWidth(), 3.0f * logo.getHeight()); // a mark followed by the name

    // The trident lies on its side: a horizontal stem, the arrowhead at the right end.
    auto usb = EmbeddedResources::loadOutline (Outline::unitConnection);
    auto usbBounds = usb.getBounds();
    EXPECT_GT (usbBounds.getWidth(), usbBounds.getHeight());
    // One unit inside the right edge the shape is solid at mid-height but empty near the top, so
    // it narrows to a tip there. An outline turned another way would fail.
    EXPECT_TRUE (usb.contains (usbBounds.getRight() - 1.0f, usbBounds.getCentreY()));
    EXPECT_FALSE (usb.contains (usbBounds.getRight() - 1.0f, usbBounds.getY() + 1.0f));

    auto previous = EmbeddedResources::loadOutline (Outline::previousArrow).getBounds();
    auto next = EmbeddedResources::loadOutline (Outline::nextArrow).getBounds();
    // Compared without tolerance: both arrows must have identical extents.
    EXPECT_EQ (previous.getWidth(), next.getWidth());
    EXPECT_EQ (previous.getHeight(), next.getHeight());

    // The result is an optional, which is unequal to a plain Outline when empty, so these lines
    // check presence and value at once.
    EXPECT_EQ (EmbeddedResources::menuBarIcon (0), Outline::settingsGear);
    EXPECT_EQ (EmbeddedResources::menuBarIcon (1), Outline::analyserBars);
    EXPECT_EQ (EmbeddedResources::menuBarIcon (2), Outline::audition);
    EXPECT_EQ (EmbeddedResources::menuBarIcon (3), Outline::previousArrow);
    EXPECT_EQ (EmbeddedResources::menuBarIcon (4), Outline::nextArrow);
    // Valid positions are 0 to 4; one step beyond either end gives an empty optional, not the
    // nearest icon.
    EXPECT_FALSE (EmbeddedResources::menuBarIcon (-1).has_value());
    EXPECT_FALSE (EmbeddedResources::menuBarIcon (5).has_value());
}

TEST (HiCutDetents, NearestDetentTakesTheHigherOfTwoEquallyNear)
{
    struct Case
    {
        float knob;
        float detent;
    };
    // In decimal 4.2 is also midway, between 4.0 and 4.4, but as floats the distances differ, so
    // the tie rule does not apply. Knob values beyond the table give its end entries, and NaN must
    // give the first entry.
    const Case cases[] {
        // clang-format off
        { 2.7f, 2.9f },    // exactly between 2.5 and 2.9 in float
        { 4.2f, 4.0f },    // nearer to 4.0 by float distance
        { 8.75f, 8.8f }, { 0.0f, 0.0f }, { 10.0f, 10.0f }, { 12.0f, 10.0f }, { -1.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { 0.31f, 0.3f },
        // clang-format on
    };
    // The lookup returns an index, not a detent value. It must never be negative, since the cast
    // to size_t would make it a huge index.
    for (const auto& c : cases)
        EXPECT_EQ (EmbeddedResources::hiCutDetents[(size_t) EmbeddedResources::nearestHiCutDetent (c.knob)], c.detent) << "knob " << c.knob;
}
