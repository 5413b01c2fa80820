#pragma once

#include "library/processor/VtClock.h"

#include <random>
#include <vector>

namespace juce
{

/** Short-lived star-shaped sparks at given points: each spark fades in over
    92 % of its life, out over the rest, and is born again in place when it
    dies. Overlay time runs at half the clock's rate. Message thread only. */
class SparkleOverlay : public Component
{
public:
    struct Particle
    {
        uint32 colour = 0xffffffff;
        float alpha = 0, glow = 0;
        float x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
        float lifetime = 0, age = 0;
        float sizeBase = 0;
        float unused = 0;
        float drawX = 0, drawY = 0, drawW = 0, drawH = 0;

        void update (float elapsedSeconds) noexcept;
        bool isAlive() const noexcept { return lifetime > age; }
        Colour colourWithAlpha() const noexcept;
    };

    static constexpr int maxSparks = 33;

    SparkleOverlay();

    /** Ages every spark in use and respawns the dead; with exactly one colour
        per spark the new ones are bright variants of them, else dark blue. */
    void update (const std::vector<Colour>& colours);
    void paint (Graphics&) override;
    void centrePoints();
    void setPoint (int index, Point<float> point);
    void setCount (int newCount);

    void setClock (const VtClock& newClock);
    int getCount() const noexcept { return count; }
    const std::vector<Particle>& getParticles() const noexcept { return particles; }
    const std::vector<Point<float>>& getSparkPoints() const noexcept { return sparkPoints; }

private:
    std::mt19937 random;
    float sizeMin = 4.0f, sizeMax = 10.0f;
    float innerMin = 0.15f, innerMax = 0.35f;
    float outerMin = 0.5f, outerMax = 1.0f;
    float pointsMin = 4.0f, pointsMax = 7.0f;
    float angleMin = 0.0f, angleMax = MathConstants<float>::twoPi;
    std::vector<Particle> particles;
    std::vector<Point<float>> sparkPoints;
    double lastUpdateMs = 0.0;
    int count = 0;
    const VtClock* clock = &VtClock::monotonic();

    float uniform() noexcept;
    void respawn (Particle& p, Point<float> at, const Colour* base);
};

} // namespace juce
