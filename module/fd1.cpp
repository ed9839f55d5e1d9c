// Bytes to file descriptor 1: C stdio's text first, then one atomic write,
// through signals and a non-blocking stdout. docs/output.md#the-direct-path
//
// The lock is released around stdio's flush, the write and the poll, so a
// reader that needs it (a kernel's thread draining a pipe on fd 1) can drain.
// Only fd 1 and C's stdout, which live as long as the process, are touched.
#include "fd1.hpp"
#include "python.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <stdlib.h>
#include <windows.h>
#else
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#endif

// POSIX makes a write of at most PIPE_BUF bytes to a pipe atomic, and every
// system's PIPE_BUF is at least this.
static_assert(calvune::Lines::capacity <= _POSIX_PIPE_BUF,
              "a call's text must be one atomic write");
#endif

#ifdef CALVUNE_DECLARE_THREAD_LOCAL_IPH
// MinGW-w64's headers lack this declaration, though its UCRT import library
// has the function; the build declares it only where the headers lack it.
extern "C" _invalid_parameter_handler __cdecl
_set_thread_local_invalid_parameter_handler(_invalid_parameter_handler handler);
#endif

namespace calvune {

namespace {

#ifdef _WIN32
// The C runtime ends the process on an invalid descriptor (fd 1 closed) unless
// this thread's handler returns; then the call fails with EBADF, and raises
// OSError as print() does. CPython guards its own calls the same way.
struct InvalidParameterIgnored {
    _invalid_parameter_handler previous = _set_thread_local_invalid_parameter_handler(
        [](const wchar_t *, const wchar_t *, const wchar_t *, unsigned, uintptr_t) {});
    ~InvalidParameterIgnored() { _set_thread_local_invalid_parameter_handler(previous); }
};
#else
void wait_until_writable() {
    for (;;) {
        pollfd fd1{1, POLLOUT, 0};
        int ready;
        int error;
        Py_BEGIN_ALLOW_THREADS;
        ready = poll(&fd1, 1, -1);
        error = errno;
        Py_END_ALLOW_THREADS;
        if (ready < 0 && error != EINTR) {
            raise_os_error(error);
        }
        run_signal_handlers();
        if (ready > 0) {
            return;
        }
    }
}
#endif

} // namespace

#if !defined(_WIN32) && __has_include(<stdio_ext.h>)
Stdio stdio_held() {
    if (__fpending(stdout) == 0) {
        return Stdio::empty;
    }
    wait_until_writable();
    return Stdio::text;
}
#else
Stdio stdio_held() { return Stdio::unknown; }
#endif

void flush_stdio() {
    int flushed;
    int error;
    Py_BEGIN_ALLOW_THREADS;
#ifdef _WIN32
    const InvalidParameterIgnored guard;
#endif
    flushed = std::fflush(stdout);
    error = errno;
    Py_END_ALLOW_THREADS;
    if (flushed != 0) {
        raise_os_error(error);
    }
}

void write_to_fd1(const Lines &lines, Stdio stdio) {
    if (stdio != Stdio::empty) {
        flush_stdio();
    }
    const char *text = lines.data();
    std::size_t size = lines.size();
    while (size > 0) {
        long written;
        int error;
        Py_BEGIN_ALLOW_THREADS;
#ifdef _WIN32
        const InvalidParameterIgnored guard;
        written = _write(1, text, static_cast<unsigned>(size));
#else
        written = static_cast<long>(::write(1, text, size));
#endif
        error = errno;
        Py_END_ALLOW_THREADS;
        if (written >= 0) {
            text += written;
            size -= static_cast<std::size_t>(written);
        } else if (error == EINTR) {
            run_signal_handlers();
#ifndef _WIN32
        } else if (error == EAGAIN || error == EWOULDBLOCK) {
            wait_until_writable();
#endif
        } else {
            raise_os_error(error);
        }
    }
}

bool same_file_as_fd1(long fd) {
    if (fd == 1) {
        return true;
    }
    if (fd < 0 || fd > INT_MAX) {
        return false;
    }
#ifdef _WIN32
    // fstat gives no inode for a pipe or a console, so the handles are
    // compared as kernel objects, by a function (Windows 10 on) looked up at
    // run time; where it is missing only fd 1 itself counts.
    using Compare = BOOL(WINAPI *)(HANDLE, HANDLE);
    static const HMODULE kernelbase = GetModuleHandleW(L"kernelbase.dll");
    static const auto compare = kernelbase == nullptr
                                    ? nullptr
                                    : reinterpret_cast<Compare>(reinterpret_cast<void *>(
                                          GetProcAddress(kernelbase, "CompareObjectHandles")));
    const InvalidParameterIgnored guard;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(fd)));
    const auto fd1 = reinterpret_cast<HANDLE>(_get_osfhandle(1));
    return compare != nullptr && handle != INVALID_HANDLE_VALUE && fd1 != INVALID_HANDLE_VALUE &&
           compare(handle, fd1);
#else
    // The device and inode identify the file, for a pipe or socket too.
    struct stat file;
    struct stat fd1;
    return fstat(static_cast<int>(fd), &file) == 0 && fstat(1, &fd1) == 0 &&
           file.st_dev == fd1.st_dev && file.st_ino == fd1.st_ino;
#endif
}

} // namespace calvune
