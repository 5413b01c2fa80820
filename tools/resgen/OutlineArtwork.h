#pragma once

#include <juce_graphics/juce_graphics.h>

// The product's vector artwork, drawn in code. Every shape is filled with the
// non-zero winding rule, so solid parts run one way round and holes the other:
// overlapping solid parts then never cancel each other out.
namespace OutlineArtwork
{
struct Outline
{
    const char* fileName;
    juce::Path path;
};

// `wordmarkFace` is the typeface the logo's lettering and the audition
// icon's letter are taken from.
std::vector<Outline> build (juce::Typeface::Ptr wordmarkFace);
}
