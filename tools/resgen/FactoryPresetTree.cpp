/*
 * Turns tab-separated text into a tree of presets and stores such a tree in a block of fixed size.
 * Rows are read in order, and their values collect until the folder or preset name changes or the
 * text ends; the finished preset is then checked and appended to the root. The table of parameter
 * names ties the steps together, since it sets the row order, the number of values and the stored
 * ids. The first error ends the parse with a message and an invalid tree.
 */
#include "FactoryPresetTree.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The automatable parameters in index order: every preset lists exactly these.
const char* const parameterNames[] = {
    "ENGAGE", "LO BOOST", "LO CUT", "LO Hz", "HI BOOST CURVE", "HI BOOST",
    "HI BOOST KHz", "HI CUT", "HI CUT KHz", "GAIN", "HPF FREQUENCY", "HPF ENGAGE",
    "SNAPSHOT", "HPF SLOPE", "LPF FREQUENCY", "LPF ENGAGE", "LPF SLOPE", "THD", "MAKEUP"
};
// Currently 19. Adding a name to the table means that every preset in the source needs a row for
// it.
constexpr int numParameters = (int) (sizeof (parameterNames) / sizeof (parameterNames[0]));

struct Row
{
    juce::String folder, preset, parameter;
    float value = 0.0f;
};

// The number must use up the whole trimmed text, so "1.5x" is refused. Words such as "nan" and
// values too large for a float do parse, and the finite check turns them down.
bool parseValue (const juce::String& text, float& value)
{
    auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    // strtof rounds the decimal straight to the nearest float, which is what a preset stores.
    char* end = nullptr;
    // Kept in a named variable because the end pointer points into its buffer.
    auto utf8 = trimmed.toStdString();
    value = std::strtof (utf8.c_str(), &end);
    return end == utf8.c_str() + utf8.size() && std::isfinite (value);
}

// Expects exactly one value per parameter, which finishPreset checks first. JUCE arrays return
// zero for an index out of range, so a short list would go unnoticed here.
juce::ValueTree makePreset (const juce::String& folder, const juce::String& name,
                            const juce::Array<float>& values)
{
    juce::ValueTree preset ("KVQq_VT_1_0_6_BUILD");
    preset.setProperty ("PARENT_PATH", folder, nullptr);
    preset.setProperty ("PRESET_NAME", name, nullptr);

    juce::ValueTree snapshot ("SNAPSHOT");
    snapshot.setProperty ("SNAP_NO", 0, nullptr);

    for (int i = 0; i < numParameters; ++i)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("NAME", juce::String (parameterNames[i]), nullptr);
        // The id is the position in the name table, so reordering the table changes the stored
        // ids.
        param.setProperty ("PARAM_ID", i, nullptr);
        // Widening a float to double is exact, so reading it back as a float gives the same value.
        param.setProperty ("VALUE", (double) values[i], nullptr);
        snapshot.appendChild (param, nullptr);
    }

    juce::ValueTree settings ("SETTINGS");
    juce::ValueTree quantize ("NA_PARAM");
    quantize.setProperty ("NAME", "QUANTIZE KNOBS", nullptr);
    quantize.setProperty ("PARAM_ID", 39, nullptr);
    quantize.setProperty ("VALUE", false, nullptr);
    settings.appendChild (quantize, nullptr);

    preset.appendChild (snapshot, nullptr);
    preset.appendChild (settings, nullptr);
    return preset;
}

// The installer writes each preset as "<name>.vtrp"; the tree keeps a folder's
// presets in the order a file listing would show them.
bool inFileOrder (const juce::String& previous, const juce::String& next)
{
    // The extension takes part in the comparison: "A 2.vtrp" sorts before "A.vtrp" because a space
    // is lower than a dot. Both comparisons must be strictly ascending, so duplicates and names
    // that differ only in case are refused, as is "Zed" before "alpha".
    auto a = previous + ".vtrp", b = next + ".vtrp";
    return a.compare (b) < 0 && a.compareIgnoreCase (b) < 0;
}
}

juce::ValueTree FactoryPresetTree::build (const juce::String& sourceText, juce::String& error)
{
    juce::ValueTree root ("VT_KVQ_1_0_0_DEFAULT_PRESET_MEMORY");
    juce::StringArray seenFolders;

    juce::String folder, preset;
    juce::Array<float> values;

    auto finishPreset = [&]() -> bool {
        // True at the first row, when there is no preset to close yet.
        if (preset.isEmpty())
            return true;

        // In practice this catches presets that are too short; a surplus row is already refused in
        // the loop below.
        if (values.size() != numParameters)
        {
            error = "preset \"" + preset + "\" lists " + juce::String (values.size()) + " parameters, expected " + juce::String (numParameters);
            return false;
        }

        auto last = root.getNumChildren() > 0 ? root.getChild (root.getNumChildren() - 1) : juce::ValueTree();

        if (last.isValid() && last["PARENT_PATH"].toString() == folder)
        {
            if (! inFileOrder (last["PRESET_NAME"].toString(), preset))
            {
                error = "\"" + preset + "\" must come before \"" + last["PRESET_NAME"].toString() + "\"";
                return false;
            }
        }
        else
        {
            // A folder is noted with its first preset, so the sequence A, B, A fails on the return
            // to A.
            if (seenFolders.contains (folder))
            {
                error = "the presets of folder \"" + folder + "\" are not together";
                return false;
            }
            seenFolders.add (folder);
        }

        root.appendChild (makePreset (folder, preset, values), nullptr);
        // Must be emptied here, because its size tells the loop which parameter name comes next.
        values.clearQuick();
        return true;
    };

    auto lines = juce::StringArray::fromLines (sourceText);

    for (int lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
    {
        const auto& line = lines[lineIndex];
        if (line.trim().isEmpty() || line.trimStart().startsWithChar ('#'))
            continue;

        auto where = "line " + juce::String (lineIndex + 1) + ": ";
        // The empty last argument turns off quote handling, so quotes in names are plain
        // characters.
        auto fields = juce::StringArray::fromTokens (line, "\t", {});

        if (fields.size() != 4)
        {
            error = where + "expected 4 tab-separated fields";
            return {};
        }

        auto rowFolder = fields[0].trim(), rowPreset = fields[1].trim(), parameter = fields[2].trim();

        if (rowFolder.isEmpty() || rowPreset.isEmpty())
        {
            error = where + "empty folder or preset name";
            return {};
        }

        if (rowFolder != folder || rowPreset != preset)
        {
            // Has to run before the names are replaced, since the lambda reads both by reference.
            if (! finishPreset())
                return {};
            folder = rowFolder;
            preset = rowPreset;
        }

        // The size test comes first because after 19 values the index would be past the end of the
        // table.
        if (values.size() >= numParameters || parameter != parameterNames[values.size()])
        {
            error = where + "expected parameter \"" + juce::String (values.size() < numParameters ? parameterNames[values.size()] : "(none)") + "\", found \"" + parameter + "\"";
            return {};
        }

        float value = 0.0f;
        if (! parseValue (fields[3], value))
        {
            error = where + "not a finite number: \"" + fields[3] + "\"";
            return {};
        }

        values.add (value);
    }

    // The last preset has no later row to close it.
    if (! finishPreset())
        return {};

    if (root.getNumChildren() == 0)
    {
        error = "no presets";
        return {};
    }

    return root;
}

bool FactoryPresetTree::write (const juce::ValueTree& tree, size_t paddedSize,
                               juce::MemoryBlock& out, juce::String& error)
{
    out.reset();
    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, and the size is read right after.
        juce::MemoryOutputStream stream (out, false);
        tree.writeToStream (stream);
    }

    if (out.getSize() > paddedSize)
    {
        error = "the preset tree takes " + juce::String ((juce::int64) out.getSize()) + " bytes, more than the " + juce::String ((juce::int64) paddedSize) + " reserved";
        return false;
    }

    // Passing true zeroes the added bytes, so the same tree gives the same output each time.
    out.setSize (paddedSize, true);
    return true;
}
