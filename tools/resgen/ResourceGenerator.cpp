// Build-time generator of the plug-in's data: the factory preset tree from its
// readable source, and the vector artwork as JUCE path streams.
//
//   kvq_resgen <presets.tsv> <padded size> <typeface for lettering> <output folder>

#include "FactoryPresetTree.h"
#include "OutlineArtwork.h"

#include <iostream>

namespace
{
// Returns the exit code so that main can report an error and leave in one statement; the nonzero
// value makes the build step fail.
int fail (const juce::String& message)
{
    std::cerr << "kvq_resgen: " << message << std::endl;
    return 1;
}

// JUCE writes to a temporary file and then moves it into place, so a failed write does not leave a
// half-written target.
bool write (const juce::File& file, const juce::MemoryBlock& data)
{
    return file.replaceWithData (data.getData(), data.getSize());
}
}

// Stops at the first failure and keeps what was already written: an unreadable typeface is noticed
// only after the presets are stored.
int main (int argc, char** argv)
{
    if (argc != 5)
        return fail ("usage: kvq_resgen <presets.tsv> <padded size> <typeface> <output folder>");

    // Relative arguments are resolved against the working directory, while absolute paths are
    // taken as they are.
    const juce::File source (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // Text that is not a number becomes 0, and then the preset step fails because no tree fits.
    const auto paddedSize = (size_t) juce::String (argv[2]).getLargeIntValue();
    const juce::File faceFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]));

    // Also succeeds when the folder already exists, so repeated builds work.
    if (! outDir.createDirectory())
        return fail ("cannot create " + outDir.getFullPathName());

    // Factory presets.
    {
        if (! source.existsAsFile())
            return fail ("missing " + source.getFullPathName());

        juce::String error;
        auto tree = FactoryPresetTree::build (source.loadFileAsString(), error);
        if (! tree.isValid())
            return fail (source.getFileName() + ": " + error);

        juce::MemoryBlock stored;
        if (! FactoryPresetTree::write (tree, paddedSize, stored, error))
            return fail (error);

        if (! write (outDir.getChildFile ("GlobalPresets.vtdat"), stored))
            return fail ("cannot write GlobalPresets.vtdat");
    }

    // Artwork.
    {
        juce::MemoryBlock faceData;
        if (! faceFile.loadFileAsData (faceData))
            return fail ("cannot read " + faceFile.getFullPathName());

        auto face = juce::Typeface::createSystemTypefaceFor (faceData.getData(), faceData.getSize());

        for (auto& outline : OutlineArtwork::build (face))
        {
            if (outline.path.isEmpty())
                return fail (juce::String (outline.fileName) + " is empty");

            juce::MemoryBlock bytes;
            {
                // Closed before the block is written out, as its destructor trims the block to its
                // real length.
                juce::MemoryOutputStream stream (bytes, false);
                outline.path.writePathToStream (stream);
            }

            if (! write (outDir.getChildFile (outline.fileName), bytes))
                return fail (juce::String ("cannot write ") + outline.fileName);
        }
    }

    return 0;
}
