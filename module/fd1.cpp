// Bytes to file descriptor 1 (docs/output.md#the-direct-path). The lock is
// released around stdio's flush, the write and the poll, so that a reader that
// needs it can drain fd 1; only fd 1 and C's stdout are touched meanwhile.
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

#ifdef CALVUNE_DECLARE_THREAD_LOCAL_IPH // where MinGW-w64's headers lack it
extern "C" _invalid_parameter_handler __cdecl
_set_thread_local_invalid_parameter_handler(_invalid_parameter_handler handler);
#endif

namespace calvune {
namespace {

#ifdef _WIN32
// The C runtime ends the process on an invalid descriptor (fd 1 closed) unless
// this thread's handler returns, as CPython's guard makes it: then EBADF.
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

#ifdef _WIN32
File file_of(long fd) { return {fd}; }

// fstat gives no inode for a pipe or a console: the handles are compared as
// kernel objects where Windows (10 on) can, else only fd 1 itself counts.
bool fd1_on(const File &file) {
    static const auto compare =
        reinterpret_cast<BOOL(WINAPI *)(HANDLE, HANDLE)>(reinterpret_cast<void *>(
            GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CompareObjectHandles")));
    if (file.fd == 1 || file.fd < 0 || file.fd > INT_MAX || compare == nullptr) {
        return file.fd == 1;
    }
    const InvalidParameterIgnored guard;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(file.fd)));
    const auto fd1 = reinterpret_cast<HANDLE>(_get_osfhandle(1));
    return handle != INVALID_HANDLE_VALUE && fd1 != INVALID_HANDLE_VALUE && compare(handle, fd1);
}
#else
// The device and inode identify the file, for a pipe or socket too: both ends
// of a pipe have the same.
File file_of(long fd) {
    struct stat file;
    if (fd < 0 || fd > INT_MAX || fstat(static_cast<int>(fd), &file) != 0) {
        return {};
    }
    return {fd, file.st_dev, file.st_ino};
}

bool fd1_on(const File &file) {
    struct stat fd1;
    return file.fd == 1 || (file.fd >= 0 && fstat(1, &fd1) == 0 && file.device == fd1.st_dev &&
                            file.inode == fd1.st_ino);
}
#endif

} // namespace calvune
