// Reads JUCE's own X declarations, for the host side's connection.
#include "X11ErrorRecorder.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>

namespace
{
// Guards heard, because Xlib runs the handler on whichever thread is reading the failing
// connection.
std::mutex lock;
std::vector<X11ErrorRecorder::Error> heard;

// Returning lets Xlib carry on with the connection, where its default handler would end the
// process.
int record (::Display* display, XErrorEvent* event)
{
    const std::lock_guard<std::mutex> guard (lock);
    heard.push_back ({ display, event->error_code, event->request_code });
    return 0;
}
} // namespace

X11ErrorRecorder::X11ErrorRecorder()
{
    {
        // heard is shared by all recorders, so it is emptied before the handler goes in: errors
        // from an earlier recorder must not count for this one.
        const std::lock_guard<std::mutex> guard (lock);
        heard.clear();
    }
    before = (void*) XSetErrorHandler (record);
}

X11ErrorRecorder::~X11ErrorRecorder()
{
    XSetErrorHandler ((XErrorHandler) before);
}

void X11ErrorRecorder::reinstall()
{
    XSetErrorHandler (record);
}

std::vector<X11ErrorRecorder::Error> X11ErrorRecorder::othersThan (std::initializer_list<const void*> displays) const
{
    // Stays null when JUCE has no window system yet, and then leaves out no real connection.
    const void* hostSide = nullptr;
    if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
        hostSide = system->getDisplay();

    const std::lock_guard<std::mutex> guard (lock);
    std::vector<Error> others;
    for (auto& e : heard)
        if (e.display != hostSide && std::find (displays.begin(), displays.end(), e.display) == displays.end())
            others.push_back (e);
    return others;
}
