// Whether std::cout's buffer is the C++ runtime's own for the standard output,
// per C++ library. docs/output.md#when-stdcout-goes-elsewhere
#pragma once

#include <streambuf>

namespace calvune {

enum class CoutBuffer {
    foreign, // an application's, a library's, or the runtime's on another file
    stdio,   // the runtime's through C's stdout, which holds all its text
    fd1,     // the runtime's with a buffer on fd 1 (after sync_with_stdio(false))
};

// What the buffer is now, by its type and file, never by where the other
// streams point (a host may swap them). Where unsure, foreign: that costs only
// speed, while the reverse would send an application's lines to fd 1.
CoutBuffer cout_buffer(std::streambuf &buffer);

} // namespace calvune
