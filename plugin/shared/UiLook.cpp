#include "plugin/shared/UiLook.h"

#include "plugin/shared/EmbeddedResources.h"

#include <mutex>
#include <optional>

namespace
{
// All four are made together under one guard: each typeface made passes
// through FreeType's process-wide font list, which has no lock of its own, so
// two threads must never make typefaces at the same time (the editor's
// warm-up job makes them off the message thread).
struct Faces
{
    juce::Font bold = juce::Font (EmbeddedResources::createTypeface (EmbeddedResources::Face::bold))
                          .withExtraKerningFactor (0.06f);
    juce::Font regular { EmbeddedResources::createTypeface (EmbeddedResources::Face::regular) };
    juce::Font script = juce::Font (EmbeddedResources::createTypeface (EmbeddedResources::Face::script))
                            .withExtraKerningFactor (0.06f);
    juce::Font menuText { EmbeddedResources::createTypeface (EmbeddedResources::Face::menuText) };
};

// Recursive: the holder of an ExclusiveUse asks for fonts itself.
std::recursive_mutex& facesLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::optional<Faces> made;          // under facesLock()
bool handedOut = false;             // under facesLock(): a thread outside an ExclusiveUse has had them
thread_local int exclusiveUses = 0; // held by this thread

const Faces& faces()
{
    const std::lock_guard<std::recursive_mutex> hold (facesLock());
    if (! made.has_value())
        made.emplace();
    if (exclusiveUses == 0)
        handedOut = true;
    return *made;
}
}

UiFonts::ExclusiveUse::ExclusiveUse() : hold (facesLock())
{
    ++exclusiveUses;
    unshared = ! handedOut;
    faces();
}

UiFonts::ExclusiveUse::~ExclusiveUse() { --exclusiveUses; }

const juce::Font& UiFonts::bold() { return faces().bold; }
const juce::Font& UiFonts::regular() { return faces().regular; }
const juce::Font& UiFonts::script() { return faces().script; }
const juce::Font& UiFonts::menuText() { return faces().menuText; }
