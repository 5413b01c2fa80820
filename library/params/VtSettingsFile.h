#pragma once

#include <JuceHeader.h>
#include <atomic>

namespace juce
{

/** One settings tree shared by everything in the library, kept in memory and
    written to one file in the binary ValueTree stream format.

    A lazily created singleton that JUCE deletes at shut-down (or its owner
    earlier). Save requests may come from any thread; they are coalesced into
    one write on the message thread. A write goes to a temporary file beside the
    target which is then renamed over it, so a failed save leaves the previous
    file whole. If the file exists when the object goes, the tree is written
    once more; a file that was never written is not created then.

    The tree itself has no lock: read and change it on the message thread.
*/
class VtSettingsFile : public AsyncUpdater,
                       public DeletedAtShutdown
{
public:
    /** The instance, created with this file on first call; later calls keep
        the file of the first. After the instance was deleted a new one may be
        created. An empty file means the settings are never written. */
    static VtSettingsFile* getInstance (const File& file);

    /** The instance if one exists, else nullptr. */
    static VtSettingsFile* getInstanceWithoutCreating() noexcept;

    /** Where the library keeps a settings file of this name in the user's
        application data folder. */
    static File getDefaultFile (const String& name);

    ~VtSettingsFile() override;

    /** Any thread: writes the tree on the message thread soon; several
        requests before then give one write. */
    void requestSave() { triggerAsyncUpdate(); }

    const File& getFile() const noexcept { return file; }
    ValueTree& getTree() noexcept { return tree; }
    void setTree (const ValueTree& newTree) { tree = newTree; }

    /** Writes the tree now. False when the path is empty or the file could not
        be written; the previous file is then unchanged. */
    bool writeNow() const;

    void handleAsyncUpdate() override;

private:
    explicit VtSettingsFile (const File& f);

    File file;
    ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VtSettingsFile)
};

} // namespace juce
