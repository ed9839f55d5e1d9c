// Where a call's text goes, decided in print(): Python's streams first, then
// std::cout's state, and then a foreign buffer, a notebook kernel's stream or
// fd 1. docs/output.md
#include "output.hpp"
#include "cout_buffer.hpp"
#include "fd1.hpp"
#include "notebook.hpp"
#include "python.hpp"

#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace py = pybind11;

namespace calvune {

namespace {

// Whether a call holds the turn, and on which thread.
bool held = false;
unsigned long holder = 0;

#ifndef _WIN32
[[maybe_unused]] const int turn_left_by_the_parent =
    pthread_atfork(nullptr, nullptr, [] { held = held && holder == PyThread_get_thread_ident(); });
#endif

// One call at a time is inside code that is not the module's (a tied stream's
// flush, a foreign buffer), which may run Python code and let another thread
// call the module. The turn is a flag that the interpreter lock guards, not a
// mutex, so a child forked while another thread held it starts without it.
class Turn {
  public:
    Turn() {
        const unsigned long thread = PyThread_get_thread_ident();
        while (held) {
            if (holder == thread) {
                PyErr_SetString(PyExc_RuntimeError, "reentrant call inside std::cout's buffer");
                throw py::error_already_set();
            }
            Py_BEGIN_ALLOW_THREADS;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            Py_END_ALLOW_THREADS;
            run_signal_handlers();
        }
        held = true;
        holder = thread;
    }
    ~Turn() { held = false; }
};

// The failed state is std::cout's to keep; an exception that its mask asks
// for gives way to the call's own.
void mark_failed() {
    try {
        std::cout.setstate(std::ios::badbit);
    } catch (const std::ios_base::failure &) {
    }
}

// The buffer's write and sync, as std::ostream's make them, but the buffer's
// exception propagates whatever std::cout's mask, so Python sees the buffer's
// own error and no setting of std::cout ends the process.
void write_through(const Lines &lines, std::streambuf &buffer) {
    const auto size = static_cast<std::streamsize>(lines.size());
    bool written;
    try {
        written = buffer.sputn(lines.data(), size) == size && buffer.pubsync() != -1;
    } catch (...) {
        mark_failed();
        throw;
    }
    if (!written) {
        mark_failed();
        PyErr_SetString(PyExc_OSError, "std::cout's buffer did not take the text");
        throw py::error_already_set();
    }
}

// The kernel's stream that reads fd 1 now, or null.
py::object notebook_capture(const Interpreter &interpreter) {
    const std::shared_ptr<Streams> streams = interpreter.streams.lock();
    return streams ? streams->notebook().capture() : py::object();
}

} // namespace

void print(const Lines &lines, const Interpreter &interpreter) {
    if (lines.size() == 0) {
        return;
    }
    bool has_stdout = interpreter.had_stdout;
    bool notebook = false;
    if (const std::shared_ptr<Streams> streams = interpreter.streams.lock()) {
        has_stdout = streams->flush();
        notebook = streams->notebook().seen();
    }
    // Without a buffer std::cout is never good: C++ sets badbit then.
    if (!std::cout.good()) {
        return;
    }
    CoutBuffer kind = cout_buffer(*std::cout.rdbuf());
    std::optional<Turn> turn;
    if (kind == CoutBuffer::foreign || std::cout.tie() != nullptr) {
        // While the call waited for its turn, or while the tied stream ran,
        // std::cout may have changed, so it is looked at anew.
        turn.emplace();
        if (std::ostream *tied = std::cout.good() ? std::cout.tie() : nullptr) {
            tied->flush();
        }
        if (!std::cout.good()) {
            return;
        }
        kind = cout_buffer(*std::cout.rdbuf());
    }
    // The digits are the module's own, never padded: the width is consumed.
    std::cout.width(0);
    if (kind == CoutBuffer::foreign) {
        write_through(lines, *std::cout.rdbuf());
        return;
    }
    // fd 1 may then be a file of the program's own.
    if (!has_stdout) {
        return;
    }
    if (kind == CoutBuffer::fd1) {
        errno = 0;
        if (std::cout.rdbuf()->pubsync() == -1) {
            raise_os_error(errno != 0 ? errno : EIO);
        }
    }
    const Stdio stdio = stdio_held();
    // In a notebook, text that C or C++ brings out to the kernel's pipe now
    // stays ahead of the call's only if the call's text follows it there.
    if (notebook && kind == CoutBuffer::stdio && stdio != Stdio::text) {
        if (const py::object kernel = notebook_capture(interpreter)) {
            if (stdio == Stdio::unknown) {
                flush_stdio();
            }
            hand_to(kernel, lines);
            return;
        }
    }
    write_to_fd1(lines, stdio);
}

} // namespace calvune
