// Whether std::cout's buffer is the C++ runtime's own for the standard output,
// per C++ library. docs/output.md#when-stdcout-goes-elsewhere
#pragma once

#include <streambuf>

namespace calvune {

enum class CoutBuffer {
    // An application's or a library's (a console, pybind11's redirection),
    // or the runtime's for another file: the text goes through std::cout.
    foreign,
    // The runtime's own through C's stdout, which holds all its text.
    stdio,
    // The runtime's own with a buffer of its own on fd 1 (libstdc++ after
    // std::ios::sync_with_stdio(false)), synced apart from C stdio.
    fd1,
};

// What the buffer is now, by its type and file, never by where the other
// standard streams point (a host may swap them, or build a new buffer at the
// same address). Where unsure it answers foreign: that costs only speed,
// while the reverse would send an application's lines to fd 1.
CoutBuffer cout_buffer(std::streambuf &buffer);

} // namespace calvune
