// A notebook kernel's capture of fd 1. docs/output.md#notebooks
#include "notebook.hpp"
#include "python.hpp"

#include <chrono>
#include <thread>

#ifndef _WIN32
#include <sys/ioctl.h>
#endif

#ifdef __linux__
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace py = pybind11;

namespace calvune {
namespace {

bool is_out_stream(PyObject *stream) {
    if (stream == nullptr || stream == Py_None) {
        return false;
    }
    const auto iostream =
        py::reinterpret_steal<py::object>(PyImport_GetModule(py::str("ipykernel.iostream").ptr()));
    const py::object type = iostream ? attribute(iostream.ptr(), "OutStream") : py::object();
    const int is = type ? PyObject_IsInstance(stream, type.ptr()) : 0;
    clear_exception();
    return is > 0;
}

#ifdef __linux__
// The thread's CPU time in ns, or -1 once it is gone: glibc's clock for the
// thread, made from its id, which stays safe to ask after the thread ended.
long long cpu_time(long thread) {
    const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(thread) << 3) | 6u);
    timespec time{};
    return clock_gettime(clock, &time) == 0 ? time.tv_sec * 1000000000LL + time.tv_nsec : -1;
}

// Whether the thread sleeps in read() on the pipe, as /proc shows its system
// call's number and first argument; -1 where /proc can't be read.
int asleep_in_read(long thread, long pipe) {
    char text[96];
    std::snprintf(text, sizeof text, "/proc/self/task/%ld/syscall", thread);
    const int file = open(text, O_RDONLY | O_CLOEXEC);
    const ssize_t size = file < 0 ? -1 : read(file, text, sizeof text - 1);
    if (file >= 0) {
        close(file);
    }
    long number = -1;
    unsigned long first = 0;
    text[size > 0 ? size : 0] = '\0';
    return size <= 0 ? -1
                     : std::sscanf(text, "%ld 0x%lx", &number, &first) == 2 && number == SYS_read &&
                           first == static_cast<unsigned long>(pipe);
}
#else
long long cpu_time(long) { return -1; }
int asleep_in_read(long, long) { return -1; }
#endif

// The bytes in the pipe, or -1 where it can't be asked.
int in_pipe([[maybe_unused]] long pipe) {
    int bytes = -1;
#ifndef _WIN32
    ioctl(static_cast<int>(pipe), FIONREAD, &bytes);
#endif
    return bytes;
}

// With the lock released, waits at most a second for the pipe to empty and the
// reader to sleep in its next read(), having handed on all it read (an empty
// pipe alone may leave text in its hands). Returns its CPU time then; where it
// can't be seen (macOS), gives it a moment once the pipe is empty.
long long wait_for_reader(long pipe, long reader) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int bytes; (bytes = in_pipe(pipe)) >= 0 && std::chrono::steady_clock::now() < deadline;) {
        const long long before = bytes == 0 ? cpu_time(reader) : -1;
        const int asleep = bytes == 0 ? asleep_in_read(reader, pipe) : 0;
        // Unchanged CPU time: the reader has not run since it was seen.
        if (asleep == 1 && before >= 0 && cpu_time(reader) == before) {
            return before;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(asleep < 0 ? 1000 : 50));
        if (asleep < 0 || (before < 0 && bytes == 0)) {
            break;
        }
    }
    return -1;
}

} // namespace

// An ipykernel OutStream whose thread reads (_should_watch, ipykernel's own) a
// pipe (_fid, its read end) that is fd 1 now, so never stderr's capture. (On
// Windows ipykernel does not capture fd 1, and a pipe's ends never match.)
bool Notebook::remember(PyObject *stream) {
    const py::object watching = attribute(stream, "_should_watch");
    const py::object pipe = attribute(stream, "_fid");
    const File file = file_of(pipe && PyLong_Check(pipe.ptr()) ? PyLong_AsLong(pipe.ptr()) : -1);
    clear_exception();
    py::object weak =
        watching.ptr() == Py_True && fd1_on(file) ? weak_reference(stream) : py::object();
    if (!weak) {
        return false;
    }
    const py::object thread = attribute(stream, "watch_fd_thread");
    const py::object id = thread ? attribute(thread.ptr(), "native_id") : py::object();
    reader_ = id && PyLong_Check(id.ptr()) ? PyLong_AsLong(id.ptr()) : -1;
    clear_exception();
    capture_ = std::move(weak);
    pipe_ = file;
    idle_at_ = -1;
    return true;
}

void Notebook::consider(PyObject *stream) {
    other_ = py::object();
    if (referent(capture_) == stream || !is_out_stream(stream) || remember(stream) || !capture_) {
        return;
    }
    const py::object name = attribute(stream, "name");
    if (name && PyUnicode_Check(name.ptr()) &&
        PyUnicode_CompareWithASCIIString(name.ptr(), "stdout") == 0) {
        other_ = weak_reference(stream);
    }
}

// The reading thread runs the capture's own method, so its target (which
// threading keeps while the thread runs) leads to the capture.
void Notebook::find() {
    const auto threading =
        py::reinterpret_steal<py::object>(PyImport_GetModule(py::str("threading").ptr()));
    const py::object enumerate =
        !capture_ && threading ? attribute(threading.ptr(), "enumerate") : py::object();
    const auto threads = py::reinterpret_steal<py::object>(
        enumerate ? PyObject_CallNoArgs(enumerate.ptr()) : nullptr);
    clear_exception();
    for (const py::handle thread : threads ? py::list(threads) : py::list()) {
        const py::object target = attribute(thread.ptr(), "_target");
        const py::object owner = target ? attribute(target.ptr(), "__self__") : py::object();
        if (is_out_stream(owner.ptr()) && remember(owner.ptr())) {
            return;
        }
    }
}

// Nothing can be in flight when the pipe is empty and the reader has not run
// since it was last seen asleep in read(): then the call does not wait.
void Notebook::wait_until_delivered() {
    if (in_pipe(pipe_.fd) == 0 &&
        (idle_at_ < 0 ? cpu_time(reader_) < 0 : cpu_time(reader_) == idle_at_)) {
        return;
    }
    long long idle;
    const long pipe = pipe_.fd;
    const long reader = reader_;
    Py_BEGIN_ALLOW_THREADS;
    idle = wait_for_reader(pipe, reader);
    Py_END_ALLOW_THREADS;
    idle_at_ = idle;
    run_signal_handlers();
}

// To another stdout stream of the kernel's that print() writes to, else to the
// capture, whatever sys.stdout is.
void Notebook::hand(const Lines &lines, Stdio stdio) {
    if (stdio == Stdio::unknown) {
        flush_stdio();
    }
    wait_until_delivered();
    PyObject *stream = referent(other_);
    stream = stream != nullptr ? stream : referent(capture_);
    if (stream == nullptr) {
        write_to_fd1(lines, Stdio::empty);
        return;
    }
    py::reinterpret_borrow<py::object>(stream).attr("write")(py::str(lines.data(), lines.size()));
}

} // namespace calvune
