// Where a call's text goes: where std::cout goes. docs/output.md
#pragma once

#include "lines.hpp"
#include "streams.hpp"

namespace calvune {

// Writes a call's text where std::cout writes, after Python's streams; raises
// what print() would, or what std::cout's buffer raises (OSError where it fails).
void print(const Lines &lines, const Interpreter &interpreter);

} // namespace calvune
