/*
 * Keeps a transparent ARGB image of the owner and draws just its occupied strips. Invalidation
 * shrinks validArea; the next paint re-renders what is missing from it, rescans the touched strips
 * and then draws. validArea is in the owner's coordinates, while stripRows and the image are in
 * physical pixels.
 */
#include "library/widgets/VtSparseCachedImage.h"

namespace juce
{

VtSparseCachedImage::VtSparseCachedImage (Component& o) : owner (o) {}

bool VtSparseCachedImage::invalidateAll()
{
    validArea.clear();
    return true;
}

bool VtSparseCachedImage::invalidate (const Rectangle<int>& area)
{
    validArea.subtract (area);
    // True tells JUCE to repaint the peer as well.
    return true;
}

void VtSparseCachedImage::releaseResources()
{
    // validArea may stay as it is: the null image makes the next paint allocate again and clear
    // it.
    image = {};
    stripRows.clear();
}

void VtSparseCachedImage::paint (Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = (bounds.toFloat() * scale).getSmallestIntegerContainer();

    if (imageBounds.isEmpty())
        return;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = Image (Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true);
        // Rounds up, so a 100 pixel wide image gets 4 strips, the last one 4 pixels wide.
        stripRows.assign ((size_t) ((imageBounds.getWidth() + stripWidth - 1) / stripWidth), {});
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        RectangleList<int> invalid (bounds);
        invalid.subtract (validArea);
        {
            Graphics imageGraphics (image);
            auto& context = imageGraphics.getInternalContext();
            context.addTransform (AffineTransform::scale (scale));

            // Clipping out the valid parts keeps their pixels from being cleared or painted over
            // twice.
            for (const auto& r : validArea)
                context.excludeClipRectangle (r);

            context.setFill (Colours::transparentBlack);
            // Replaces instead of blending, since blending transparent black would leave the old
            // pixels.
            context.fillRect (bounds, true);
            context.setFill (Colours::black);
            // Ignores the owner's alpha here; it is applied once, when the image is drawn.
            owner.paintEntireComponent (imageGraphics, true);
        }

        // The extra pixel covers edges that scaling rounds outwards.
        findVisibleRows ((invalid.getBounds().toFloat() * scale).getSmallestIntegerContainer().expanded (1).getIntersection (image.getBounds()));
        validArea = bounds;
    }

    g.setColour (Colours::black.withAlpha (owner.getAlpha()));
    const auto toView = AffineTransform::scale (1.0f / scale);

    for (const auto& part : getVisibleParts())
        if (g.getInternalContext().clipRegionIntersects ((part.toFloat() / scale).getSmallestIntegerContainer()))
            g.drawImageTransformed (image.getClippedImage (part), AffineTransform::translation ((float) part.getX(), (float) part.getY()).followedBy (toView));
}

std::vector<Rectangle<int>> VtSparseCachedImage::getVisibleParts() const
{
    std::vector<Rectangle<int>> parts;

    for (size_t i = 0; i < stripRows.size(); ++i)
    {
        const auto x = (int) i * stripWidth;

        if (! stripRows[i].isEmpty())
            parts.push_back ({ x, stripRows[i].getStart(), jmin (stripWidth, image.getWidth() - x), stripRows[i].getLength() });
    }

    return parts;
}

void VtSparseCachedImage::findVisibleRows (Rectangle<int> area)
{
    const Image::BitmapData pixels (image, Image::BitmapData::readOnly);

    // Columns 70 to 129 touch strips 2, 3 and 4. Each is rescanned over its full height, as its
    // old range may have shrunk.
    for (auto strip = area.getX() / stripWidth; strip * stripWidth < area.getRight() && strip < (int) stripRows.size(); ++strip)
    {
        const auto x0 = strip * stripWidth, x1 = jmin (image.getWidth(), x0 + stripWidth);
        auto first = -1, last = -1;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto* p = reinterpret_cast<const PixelARGB*> (pixels.getLinePointer (y)) + x0;

            for (int x = x0; x < x1; ++x, ++p)
                if (p->getAlpha() != 0)
                {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        }

        // The end is exclusive, and transparent rows between the first and last visible ones are
        // included.
        stripRows[(size_t) strip] = first < 0 ? Range<int>() : Range<int> (first, last + 1);
    }
}

} // namespace juce
