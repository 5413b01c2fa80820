#include "library/widgets/VtSparseCachedImage.h"
#include "support/ImageProbe.h"

#include <gtest/gtest.h>

namespace
{
// A thin line and a dot, mostly transparent, as the chart's curve layer is.
struct Sparse : juce::Component
{
    float lineY = 40.0f;

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xb0a0c0ffu));
        g.drawLine (0.0f, lineY, (float) getWidth(), lineY + 6.0f, 1.5f);
        g.fillEllipse (150.0f, 10.0f, 9.0f, 9.0f);
    }
};

// The layer over a picture that changes below it, painted through its parent
// into a context of the display's scale.
struct Painted
{
    juce::Component parent;
    Sparse layer;

    explicit Painted (bool sparse)
    {
        parent.setBounds (0, 0, 300, 100);
        layer.setBounds (0, 0, 300, 100);
        parent.addAndMakeVisible (layer);
        if (sparse)
            layer.setCachedComponentImage (new juce::VtSparseCachedImage (layer));
        else
            layer.setBufferedToImage (true);
    }

    juce::Image paint (float scale)
    {
        return ImageProbe::paint (juce::roundToInt (300 * scale), juce::roundToInt (100 * scale), [&] (juce::Graphics& g) {
            g.fillAll (juce::Colour (0xff203040u));
            g.addTransform (juce::AffineTransform::scale (scale));
            parent.paintEntireComponent (g, false);
        });
    }
};
} // namespace

TEST (VtSparseCachedImage, DrawsWhatTheStandardCacheDrawsAndOnlyWhereSomethingIs)
{
    for (auto scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Painted sparse (true), standard (false);
        EXPECT_EQ (ImageProbe::firstDifference (sparse.paint (scale), standard.paint (scale)), "");

        // A change of the layer is drawn at the next paint, in both.
        for (auto* p : { &sparse, &standard })
        {
            p->layer.lineY = 70.0f;
            p->layer.repaint();
        }
        EXPECT_EQ (ImageProbe::firstDifference (sparse.paint (scale), standard.paint (scale)), "");

        // The line spans every strip but only a few rows of each.
        auto* cache = dynamic_cast<juce::VtSparseCachedImage*> (sparse.layer.getCachedComponentImage());
        ASSERT_NE (cache, nullptr);
        int area = 0;
        for (const auto& part : cache->getVisibleParts())
            area += part.getWidth() * part.getHeight();
        EXPECT_LT (area, juce::roundToInt (300 * scale * 100 * scale / 5)) << "drawn like a full image";
        EXPECT_GE ((int) cache->getVisibleParts().size(), 300 * scale / juce::VtSparseCachedImage::stripWidth);
    }
}
