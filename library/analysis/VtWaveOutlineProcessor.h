#pragma once

#include "library/analysis/VtWaveformProcessor.h"

namespace juce
{

/** The outline flavour: a third value per column, the smallest magnitude of a
    third input over the column. */
class VtWaveOutlineProcessor : public VtWaveformProcessor
{
public:
    explicit VtWaveOutlineProcessor (int samplesPerColumnToUse)
        : VtWaveformProcessor (samplesPerColumnToUse, { 0.0f, 0.0f, 1.0f }) {}
};

} // namespace juce
