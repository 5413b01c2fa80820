#pragma once

#include <JuceHeader.h>

#include <vector>

namespace juce
{

/** A component's picture kept between paints, like setBufferedToImage's, but
    drawn only where it holds something.

    A layer of thin lines and small handles over a picture that changes every
    frame (the chart's curves over the analyser) is transparent nearly
    everywhere; blending all of it again with every repaint below it costs
    more than the rest of the frame. This image knows, per strip of columns,
    the rows that hold a visible pixel and draws those rows only; the pixels
    it draws are the ones the standard cached image would. It is rendered in
    the display's pixels and redrawn where the component or its children
    repaint. Message thread only.
*/
class VtSparseCachedImage : public CachedComponentImage
{
public:
    static constexpr int stripWidth = 32;

    explicit VtSparseCachedImage (Component& owner);

    void paint (Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const Rectangle<int>& area) override;
    void releaseResources() override;

    /** The parts drawn at the last paint's size, in the image's pixels. */
    std::vector<Rectangle<int>> getVisibleParts() const;

private:
    void findVisibleRows (Rectangle<int> imageArea);

    Component& owner;
    Image image;
    RectangleList<int> validArea;
    std::vector<Range<int>> stripRows; // per strip: the rows with a visible pixel

    JUCE_DECLARE_NON_COPYABLE (VtSparseCachedImage)
};

} // namespace juce
