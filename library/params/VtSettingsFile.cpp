#include "library/params/VtSettingsFile.h"

namespace juce
{

namespace
{
CriticalSection creationLock;
std::atomic<VtSettingsFile*> instance { nullptr };
}

VtSettingsFile* VtSettingsFile::getInstance (const File& f)
{
    if (auto* existing = instance.load())
        return existing;

    const ScopedLock sl (creationLock);

    if (instance.load() == nullptr)
        instance.store (new VtSettingsFile (f));

    return instance.load();
}

VtSettingsFile* VtSettingsFile::getInstanceWithoutCreating() noexcept
{
    return instance.load();
}

File VtSettingsFile::getDefaultFile (const String& name)
{
    return File::getSpecialLocation (File::userApplicationDataDirectory)
        .getChildFile ("Vantorel/VT_" + File::createLegalFileName (name) + ".vts");
}

VtSettingsFile::VtSettingsFile (const File& f) : file (f) {}

VtSettingsFile::~VtSettingsFile()
{
    cancelPendingUpdate();

    if (file != File() && file.exists())
        writeNow();

    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

void VtSettingsFile::handleAsyncUpdate()
{
    writeNow();
}

bool VtSettingsFile::writeNow() const
{
    if (file == File())
        return false;

    file.getParentDirectory().createDirectory();

    // The stream is written beside the target and renamed over it: the old
    // file stays whole until the new one is complete.
    TemporaryFile temp (file, TemporaryFile::useHiddenFile);

    {
        FileOutputStream out (temp.getFile(), 32768);

        if (out.failedToOpen())
            return false;

        tree.writeToStream (out);
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // An empty directory of the file's name gives way, as a file would.
    if (file.isDirectory())
        file.deleteFile();

    return temp.getFile().replaceFileIn (file);
}

} // namespace juce
