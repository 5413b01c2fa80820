/*
 * Maps Face and Outline values to byte arrays linked into the binary and turns those bytes into
 * JUCE typefaces and paths. createTypeface and loadOutline first look up a pointer and length,
 * then decode them anew on every call. Separately, a knob value is matched to its nearest entry in
 * the sorted detent table.
 */
#include "plugin/shared/EmbeddedResources.h"

#include <algorithm>

#include "BinaryData.h"

namespace EmbeddedResources
{
Data faceData (Face face)
{
    switch (face)
    {
        case Face::regular: return { BinaryData::Calibri_Regular_ttf, (size_t) BinaryData::Calibri_Regular_ttfSize };
        case Face::bold: return { BinaryData::Calibri_Bold_TTF, (size_t) BinaryData::Calibri_Bold_TTFSize };
        case Face::script: return { BinaryData::COMSC_TTF, (size_t) BinaryData::COMSC_TTFSize };
        case Face::menuText: return { BinaryData::LatoBold_ttf, (size_t) BinaryData::LatoBold_ttfSize };
    }
    // With no default case, a compiler can warn of an enumerator without a row; where assertions
    // are compiled out, the caller gets a null pointer and size 0.
    jassertfalse; // a face this list does not name
    return {};
}

juce::Typeface::Ptr createTypeface (Face face)
{
    auto bytes = faceData (face);
    return juce::Typeface::createSystemTypefaceFor (bytes.data, bytes.size);
}

Data factoryPresets()
{
    return { BinaryData::GlobalPresets_vtdat, (size_t) BinaryData::GlobalPresets_vtdatSize };
}

Data outlineData (Outline outline)
{
    switch (outline)
    {
        case Outline::logo: return { BinaryData::Logo_outline, (size_t) BinaryData::Logo_outlineSize };
        case Outline::unitConnection: return { BinaryData::UnitConnection_outline, (size_t) BinaryData::UnitConnection_outlineSize };
        case Outline::settingsGear: return { BinaryData::MenuGear_outline, (size_t) BinaryData::MenuGear_outlineSize };
        case Outline::analyserBars: return { BinaryData::MenuBars_outline, (size_t) BinaryData::MenuBars_outlineSize };
        case Outline::audition: return { BinaryData::MenuAudition_outline, (size_t) BinaryData::MenuAudition_outlineSize };
        case Outline::previousArrow: return { BinaryData::MenuPrevious_outline, (size_t) BinaryData::MenuPrevious_outlineSize };
        case Outline::nextArrow: return { BinaryData::MenuNext_outline, (size_t) BinaryData::MenuNext_outlineSize };
        case Outline::undoArrow: return { BinaryData::MainMenuUndo_outline, (size_t) BinaryData::MainMenuUndo_outlineSize };
    }
    jassertfalse; // an outline this list does not name
    return {};
}

juce::Path loadOutline (Outline outline)
{
    auto bytes = outlineData (outline);
    // False makes the stream read the embedded bytes in place instead of copying them.
    juce::MemoryInputStream stream (bytes.data, bytes.size, false);
    juce::Path path;
    path.loadPathFromStream (stream);
    return path;
}

std::optional<Outline> menuBarIcon (int kind) noexcept
{
    switch (kind)
    {
        case 0: return Outline::settingsGear;
        case 1: return Outline::analyserBars;
        case 2: return Outline::audition;
        case 3: return Outline::previousArrow;
        case 4: return Outline::nextArrow;
        default: return std::nullopt;
    }
}

int nearestHiCutDetent (float knob) noexcept
{
    const auto& d = hiCutDetents;
    // Negated so that NaN, which fails every ordered comparison, also ends here.
    if (! (knob > d.front()))
        return 0;
    if (knob >= d.back())
        return (int) d.size() - 1;
    // The knob now lies strictly between the first and last detents, so above is 1 to 33 and below
    // is a valid index.
    const auto above = (int) (std::lower_bound (d.begin(), d.end(), knob) - d.begin());
    const auto below = above - 1;
    // For 1.0, above is 3 (1.1) and below is 2 (0.7): 0.1 is less than 0.3, so 3 is returned.
    return d[(size_t) above] - knob <= knob - d[(size_t) below] ? above : below;
}
}
