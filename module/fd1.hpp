// Bytes to file descriptor 1, beneath everything above it; the caller holds
// the interpreter lock. docs/output.md#the-direct-path
#pragma once

#include "lines.hpp"

namespace calvune {

// What C stdio holds for stdout: glibc and musl tell, elsewhere it is unknown.
// Where it holds text, first waits until fd 1 is writable, since stdio drops
// what a full non-blocking stdout refuses.
enum class Stdio { empty, text, unknown };
Stdio stdio_held();

// fflush(stdout); raises OSError where it fails.
void flush_stdio();

// Flushes C stdio where it may hold text, then writes the text to fd 1 in one
// write. Raises what print() would raise: OSError for a failed write or
// flush, and whatever a signal handler raises while the write waits.
void write_to_fd1(const Lines &lines, Stdio stdio);

// Whether the descriptor is open on the same file, pipe, socket or device as
// fd 1 (fd 1 itself, a duplicate, or another descriptor on its terminal).
bool same_file_as_fd1(long fd);

} // namespace calvune
