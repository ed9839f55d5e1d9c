// Where a call's text goes, decided in print(): Python's streams, std::cout's
// state, then a foreign buffer, a notebook kernel's stream or fd 1. docs/output.md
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

// One call at a time is inside code not the module's (a tied stream's flush, a
// foreign buffer), which may run Python and let another thread call in. The
// turn is a flag the interpreter lock guards, so a forked child starts free.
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

// The buffer's write and sync, as std::ostream's make them, but its exception
// propagates whatever std::cout's mask, so that Python sees it and nothing
// ends the process; std::cout keeps its failed state (badbit).
void write_through(const Lines &lines, std::streambuf &buffer) {
    const auto size = static_cast<std::streamsize>(lines.size());
    const auto failed = [] {
        try {
            std::cout.setstate(std::ios::badbit);
        } catch (const std::ios_base::failure &) {
        }
    };
    try {
        if (buffer.sputn(lines.data(), size) == size && buffer.pubsync() != -1) {
            return;
        }
    } catch (...) {
        failed();
        throw;
    }
    failed();
    PyErr_SetString(PyExc_OSError, "std::cout's buffer did not take the text");
    throw py::error_already_set();
}

} // namespace

void print(const Lines &lines, const Interpreter &interpreter) {
    if (lines.size() == 0) {
        return;
    }
    // Released at the interpreter's end, after which a call flushes nothing.
    const std::shared_ptr<Streams> streams = interpreter.streams.lock();
    const bool has_stdout = streams ? streams->flush() : interpreter.had_stdout;
    // Without a buffer std::cout is never good: C++ sets badbit then.
    if (!std::cout.good()) {
        return;
    }
    CoutBuffer kind = cout_buffer(*std::cout.rdbuf());
    std::optional<Turn> turn;
    if (kind == CoutBuffer::foreign || std::cout.tie() != nullptr) {
        // std::cout may have changed while the call waited or the tie ran.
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
    Notebook *notebook =
        streams && streams->notebook().reads_fd1() ? &streams->notebook() : nullptr;
    // In a notebook, text that C or C++ brings out to the kernel's pipe now
    // stays ahead of the call's only if the call's text follows it there.
    if (notebook != nullptr && kind == CoutBuffer::stdio && stdio != Stdio::text) {
        notebook->hand(lines, stdio);
        return;
    }
    write_to_fd1(lines, stdio);
    if (notebook != nullptr) {
        notebook->wait_until_delivered();
    }
}

} // namespace calvune
