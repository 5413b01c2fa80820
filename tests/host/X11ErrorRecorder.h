#pragma once

#include <mutex>
#include <vector>

// Stands in for a host's X error handler (GDK's ends the process on any
// error, whatever connection it came on) while it lives: it records each
// error instead, with its connection, and puts back the handler before it.
class X11ErrorRecorder
{
public:
    struct Error
    {
        const void* display;
        int errorCode, requestCode;
    };

    X11ErrorRecorder();
    ~X11ErrorRecorder();

    /** Installs the recorder again, as a host's toolkit does whenever it
        traps errors of its own. */
    void reinstall();

    /** The errors heard on connections other than these and the test's own
        JUCE's (whose windows the host side owns). */
    std::vector<Error> othersThan (std::initializer_list<const void*> displays) const;

private:
    void* before = nullptr;
};
