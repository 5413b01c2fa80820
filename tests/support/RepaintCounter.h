#pragma once

#include <JuceHeader.h>

// A parent that counts the repaints reaching it from the components inside
// it, as a window's peer would receive them.
struct RepaintCounter : juce::Component
{
    // Visible: a hidden component passes no repaint on.
    RepaintCounter()
    {
        setCachedComponentImage (new Counting (*this));
        setVisible (true);
    }

    int repaints = 0;

private:
    struct Counting : juce::CachedComponentImage
    {
        explicit Counting (RepaintCounter& o) : owner (o) {}
        void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
        bool invalidateAll() override { return ++owner.repaints, true; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++owner.repaints, true; }
        void releaseResources() override {}
        RepaintCounter& owner;
    };
};
