/*
 * Animates a fixed pool of sparks and draws them as stars. update() turns clock time into overlay
 * time, ages the first count particles and respawns the dead ones at their spark points; paint()
 * then draws from the position, size, alpha and glow left there. Star shapes are picked at random
 * on each paint, so sparks flicker even between updates.
 */
#include "library/analysis/SparkleOverlay.h"

#include <cmath>
#include <cstdlib>

namespace juce
{

void SparkleOverlay::Particle::update (float dt) noexcept
{
    // Velocity moves before position, so the new speed already counts in this step. respawn()
    // zeroes both speed and acceleration, which keeps a spark in place.
    vx += ax * dt;
    vy += ay * dt;
    x += vx * dt;
    y += vy * dt;

    const auto fadeIn = 0.92f * lifetime;

    if (age < fadeIn)
    {
        alpha = age / fadeIn;
        // Rises to 1 at the end of the fade-in; with a life of at most 0.125 it starts no lower
        // than about 0.77.
        glow = std::pow (10.0f, age - fadeIn);
    }
    else
    {
        // Falls in a straight line from 12.5 - 11.5 = 1 at 92 % of the life to 12.5 - 12.5 = 0 at
        // its end.
        glow = 12.500003f - age / (0.07999998f * lifetime);
        alpha = jlimit (0.0f, 1.0f, glow);
    }

    const auto size = alpha * sizeBase;
    // A whole-pixel shift from -2 to 2, shared by x and y, so the spark shakes along a diagonal.
    const auto jitter = (float) (std::rand() % 5 - 2);
    drawW = drawH = size;
    drawX = x - size / 2.0f + jitter;
    drawY = y - size / 2.0f + jitter;
    age += dt;
}

Colour SparkleOverlay::Particle::colourWithAlpha() const noexcept
{
    const auto a = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255
                                                     : roundToInt (alpha * 255.0f);
    return Colour (colour).withAlpha ((uint8) a);
}

//==============================================================================
SparkleOverlay::SparkleOverlay()
    : particles ((size_t) maxSparks), sparkPoints ((size_t) maxSparks)
{
    setInterceptsMouseClicks (false, false);
    lastUpdateMs = clock->nowMs();
}

void SparkleOverlay::setClock (const VtClock& newClock)
{
    clock = &newClock;
    lastUpdateMs = clock->nowMs();
}

float SparkleOverlay::uniform() noexcept
{
    return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
}

void SparkleOverlay::centrePoints()
{
    // Uses the size at the time of the call; a later resize does not move the points.
    for (auto& p : sparkPoints)
        p = { (float) (getWidth() / 2), (float) (getHeight() / 2) };
}

void SparkleOverlay::setPoint (int index, Point<float> point)
{
    if (isPositiveAndBelow (index, (int) sparkPoints.size()))
        sparkPoints[(size_t) index] = point;
}

void SparkleOverlay::setCount (int newCount)
{
    count = jlimit (0, maxSparks, newCount);
}

void SparkleOverlay::respawn (Particle& p, Point<float> at, const Colour* base)
{
    p.sizeBase = sizeMin + uniform() * (sizeMax - sizeMin);
    p.x = at.x;
    p.y = at.y;
    p.vx = p.vy = p.ax = p.ay = 0.0f;
    p.age = 0.0f;
    // A life of 1.25 to 125 ms of overlay time.
    p.lifetime = jmax ((float) std::rand() / (float) RAND_MAX, 0.01f) * 0.125f;
    p.alpha = 0.0f;
    p.unused = 0.4f;

    // Caps the sum before the cast, which would otherwise wrap: 250 + 23 = 273 becomes 255, not
    // 17.
    const auto limited = [] (int v) { return (uint8) jmin (255, v); };

    // Channels are drawn blue, green, red, in that order.
    if (base != nullptr)
    {
        const auto blue = limited (jmax ((int) base->getGreen(), 249) + std::rand() % 5);
        const auto green = limited (jmax ((int) base->getGreen(), 240) + std::rand() % 24);
        const auto red = limited (jmax ((int) base->getRed(), 230) + std::rand() % 24);
        p.colour = Colour (red, green, blue, (uint8) 255).getARGB();
    }
    else
    {
        const auto blue = (uint8) (200 + std::rand() % 5);
        const auto green = (uint8) (200 + std::rand() % 14);
        const auto red = (uint8) (140 + std::rand() % 24);
        p.colour = Colour (red, green, blue, (uint8) 255).getARGB();
    }
}

void SparkleOverlay::update (const std::vector<Colour>& colours)
{
    const auto now = clock->nowMs();
    // 20 ms on the clock age a spark by 0.01 s, so the longest life of 0.125 s lasts 250 ms.
    const auto dt = (float) ((now - lastUpdateMs) / 1000.0 * 0.5);
    lastUpdateMs = now;
    // The match also keeps the index into colours below within range.
    const auto bright = (int) colours.size() == count;

    for (int j = 0; j < count; ++j)
    {
        auto& p = particles[(size_t) j];
        p.update (dt);

        // A reborn spark has alpha 0 and stays invisible until the next update.
        if (! p.isAlive())
            respawn (p, sparkPoints[(size_t) j], bright ? &colours[(size_t) j] : nullptr);
    }
}

void SparkleOverlay::paint (Graphics& g)
{
    if (g.getClipBounds().isEmpty())
        return;

    for (int j = 0; j < count; ++j)
    {
        const auto& p = particles[(size_t) j];
        g.setColour (p.colourWithAlpha());

        const auto u1 = uniform(), u2 = uniform(), u3 = uniform(), u4 = uniform();
        const auto half = p.drawW * 0.5f;
        const auto inner = half * (innerMin + u1 * (innerMax - innerMin));
        // At full glow the tips reach 1.5 to 2 times half, beyond the particle's box; at glow 0
        // they shrink to half itself. With half = 4 and glow 1, outer is 6 to 8 and inner 0.6 to
        // 1.4.
        const auto outer = half * ((outerMin + u2 * (outerMax - outerMin)) * p.glow + 1.0f);
        const auto points = roundToInt (pointsMin + u3 * (pointsMax - pointsMin));

        if (half <= 0.0f || points < 2)
            continue;

        Path star;
        star.addStar ({ p.drawX + half, p.drawY + p.drawH / 2.0f }, points, inner, outer, angleMin + u4 * (angleMax - angleMin));
        g.fillPath (star);
    }
}

} // namespace juce
