// Where a call's text goes: where std::cout goes. docs/output.md
#pragma once

#include "lines.hpp"
#include "streams.hpp"

namespace calvune {

// Writes a call's text where std::cout writes, after the interpreter's own
// streams. Raises what print() would raise on the direct path, and what
// std::cout's buffer raises, or OSError where it fails, on the other.
void print(const Lines &lines, const Interpreter &interpreter);

} // namespace calvune
