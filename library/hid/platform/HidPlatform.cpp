/*
 * Chooses the backend for a new manager from one process-wide factory, which a mutex guards while
 * it is swapped or copied.
 */
#include "library/hid/platform/HidPlatform.h"
#include "library/hid/platform/HidRawPlatform.h"

#include <mutex>

namespace juce
{

namespace
{
std::mutex factoryMutex;

HidPlatform::Factory& installedFactory()
{
    static HidPlatform::Factory factory;
    return factory;
}
}

std::unique_ptr<HidPlatform> HidPlatform::createDefault()
{
    Factory factory;
    {
        // Only the copy is made under the lock, so the factory may itself call
        // setDefaultFactory().
        const std::lock_guard<std::mutex> lock (factoryMutex);
        factory = installedFactory();
    }

    // A factory that returns null also falls back to hidraw.
    if (factory)
        if (auto platform = factory())
            return platform;

    return std::make_unique<HidRawPlatform>();
}

HidPlatform::Factory HidPlatform::setDefaultFactory (Factory factory)
{
    const std::lock_guard<std::mutex> lock (factoryMutex);
    std::swap (installedFactory(), factory);
    return factory;
}

} // namespace juce
