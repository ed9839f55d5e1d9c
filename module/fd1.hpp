// Bytes to file descriptor 1, beneath everything above it; the caller holds
// the interpreter lock. docs/output.md#the-direct-path
#pragma once

#include "lines.hpp"

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace calvune {

// What C stdio holds for stdout (glibc and musl tell); where it holds text,
// first waits until fd 1 is writable, as stdio drops what that refuses.
enum class Stdio { empty, text, unknown };
Stdio stdio_held();
// fflush(stdout); raises OSError where it fails.
void flush_stdio();
// Flushes C stdio where it may hold text, then writes the text to fd 1 in one
// write. Raises what print() would: OSError, or what a signal handler raises.
void write_to_fd1(const Lines &lines, Stdio stdio);

// The file, pipe, socket or device a descriptor is open on, kept to match
// fd 1 with later at the cost of one fstat.
struct File {
    long fd = -1;
#ifndef _WIN32
    dev_t device = 0;
    ino_t inode = 0;
#endif
};
File file_of(long fd);
// Whether fd 1 is on that file now (fd 1 itself, a duplicate of it, another
// descriptor on its terminal); false for a descriptor that was not open.
bool fd1_on(const File &file);

} // namespace calvune
