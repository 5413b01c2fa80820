#pragma once

#include <cmath>

/** A per-sample ramp toward a target, either linear (fixed increment) or
    multiplicative (fixed factor, for values heard on a log scale such as a
    cutoff). One thread owns it; the filter block and the output stage hand new
    targets over from the message thread themselves. */
class SmoothedBuffer
{
public:
    SmoothedBuffer() = default;

    void prepare (int newLength) noexcept
    {
        length = newLength > 0 ? newLength : 1;
        current = target;
        countdown = 0;
    }

    void setTarget (double x) noexcept
    {
        if (std::abs (x - current) < 1.0e-6)
        {
            current = target = x;
            countdown = 0;
        }
        else if (! (x == target)) // a NaN differs from everything
        {
            target = x;
            countdown = length;
            step = (x - current) / length;
        }
    }

    void setTargetMultiplicative (double x) noexcept
    {
        if (std::abs (x - current) < 1.0e-6)
        {
            current = target = x;
            countdown = 0;
        }
        else if (! (x == target))
        {
            // The ratio needs both ends above zero; a ramp toward 0 runs down to
            // the floor and then ends on 0 itself, so a faded-out weight is
            // silent rather than nearly so.
            target = x > minimumMultiplicative || x == 0.0 ? x : minimumMultiplicative;
            current = current > minimumMultiplicative ? current : minimumMultiplicative;
            step = std::pow ((target > minimumMultiplicative ? target : minimumMultiplicative) / current, 1.0 / length);
            countdown = length;
        }
    }

    /** Settles at x at once, for a change nobody hears. */
    void jumpTo (double x) noexcept
    {
        current = target = x;
        countdown = 0;
    }

    double next() noexcept
    {
        if (countdown == 0)
            return current;

        if (--countdown == 0)
            current = target;
        else
            current += step;

        return current;
    }

    double nextMultiplicative() noexcept
    {
        if (countdown == 0)
            return current;

        if (--countdown == 0)
            current = target;
        else
            current *= step;

        return current;
    }

    bool isSettled() const noexcept { return countdown == 0; }
    double getCurrent() const noexcept { return current; }
    double getTarget() const noexcept { return target; }
    int getLength() const noexcept { return length; }
    int getCountdown() const noexcept { return countdown; }

    static constexpr double minimumMultiplicative = 1.0e-6;

private:
    int length = 100;
    int countdown = 0;
    double current = 1.0;
    double target = 0.0;
    double step = 0.0;
};
