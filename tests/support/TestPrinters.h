#pragma once

#include <juce_graphics/juce_graphics.h>
#include <ostream>

// GoogleTest prints values it cannot format as raw bytes. The test targets
// include this header in every source file (a compiler option), so a failure
// shows the values and one type has one printer in the whole test binary:
// a printer seen by some files only would give two printers for one type.
namespace juce
{
inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s << '"'; }
inline void PrintTo (const StringArray& a, std::ostream* os) { *os << "[" << a.joinIntoString (", ") << "]"; }
inline void PrintTo (const Identifier& id, std::ostream* os) { *os << id.toString(); }
inline void PrintTo (const File& f, std::ostream* os) { *os << '"' << f.getFullPathName() << '"'; }
inline void PrintTo (const var& v, std::ostream* os) { *os << v.toString() << (v.isString() ? " (string)" : ""); }
inline void PrintTo (const MemoryBlock& b, std::ostream* os)
{
    *os << b.getSize() << " bytes <" << String::toHexString (b.getData(), (int) jmin ((size_t) 48, b.getSize()))
        << (b.getSize() > 48 ? " ...>" : ">");
}

inline void PrintTo (const Colour& c, std::ostream* os) { *os << "0x" << c.toDisplayString (true); }

template <typename T>
void PrintTo (const Point<T>& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << "[" << r.toString() << "]";
}
}
