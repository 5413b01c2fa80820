#pragma once

// The first editor of a process can only be measured in a process of its own:
// the benchmark program runs itself with this flag, a GUI scale and "warmed"
// or "cold", and the child prints the time of its one open.
inline constexpr const char* firstOpenChildFlag = "--first-open-child";

// Creates a product instance; with warmed, waits until the editor warm-up it
// starts has finished; then times the construction of the first editor and
// its first full paint, and prints "first_open_ms=<time>". Returns the exit
// code.
int runFirstOpenChild (int scale, bool warmed);
