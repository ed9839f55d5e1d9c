// Python's own standard output streams, flushed before a call writes.
// docs/output.md#the-direct-path
#include "streams.hpp"
#include "fd1.hpp"
#include "python.hpp"

#include <stdexcept>

namespace py = pybind11;

namespace calvune {
namespace {

// The stream's fileno(), or -1 where it has none.
long descriptor(PyObject *stream, PyObject *fileno_name) {
    if (stream == nullptr || stream == Py_None) {
        return -1;
    }
    const auto fd =
        py::reinterpret_steal<py::object>(PyObject_CallMethodNoArgs(stream, fileno_name));
    const long value = fd && PyLong_Check(fd.ptr()) ? PyLong_AsLong(fd.ptr()) : -1;
    clear_exception();
    return value;
}

} // namespace

// Returns whether the stream is another than the one seen before (a dead weak
// reference tells a new stream at a gone one's address). fd 1 is matched with
// a stream's file on each call, as it may have been pointed there (dup2).
inline bool Streams::look(Seen &seen, PyObject *stream) const {
    const bool renewed = stream == nullptr || stream != referent(seen.weak);
    if (renewed) {
        seen.file = file_of(descriptor(stream, fileno_name_.ptr()));
        seen.on_fd1 = fd1_on(seen.file);
        seen.weak = weak_reference(stream);
    } else if (!seen.on_fd1 && seen.file.fd >= 0) {
        seen.on_fd1 = fd1_on(seen.file);
    }
    return renewed;
}

Streams::Streams()
    : sys_dict_(py::module_::import("sys").attr("__dict__")), stdout_name_(interned("stdout")),
      original_stdout_name_(interned("__stdout__")), fileno_name_(interned("fileno")),
      flush_name_(interned("flush")) {
    // A notebook's first import may come from inside a redirection.
    notebook_.consider(sys(stdout_name_).ptr());
    notebook_.find();
}

// sys.<name>, or null where it is missing; the reference keeps the stream
// alive while the call uses it, whatever its methods rebind.
inline py::object Streams::sys(const py::str &name) const {
    PyObject *object = PyDict_GetItemWithError(sys_dict_.ptr(), name.ptr());
    if (object == nullptr) {
        clear_exception();
    }
    return py::reinterpret_borrow<py::object>(object);
}

// The original stream's text was written before its replacement's: first.
bool Streams::flush() {
    const py::object original = sys(original_stdout_name_);
    if (original.ptr() == Py_None) {
        return false;
    }
    const py::object current = sys(stdout_name_);
    if (current.ptr() != original.ptr()) {
        look(original_, original.ptr());
        flush_if(original_.on_fd1, original);
    }
    const bool renewed = look(current_, current.ptr());
    flush_if(current_.on_fd1, current);
    if (renewed) {
        notebook_.consider(current.ptr());
    }
    return true;
}

// An OSError from flush() means that text which belongs before the call's
// did not reach fd 1: it propagates. Any other Exception is the stream's own.
inline void Streams::flush_if(bool on_fd1, const py::object &stream) const {
    if (!on_fd1) {
        return;
    }
    PyObject *result = PyObject_CallMethodNoArgs(stream.ptr(), flush_name_.ptr());
    if (result == nullptr) {
        if (PyErr_ExceptionMatches(PyExc_OSError)) {
            throw py::error_already_set();
        }
        clear_exception();
    }
    Py_XDECREF(result);
}

// Each interpreter (legacy subinterpreters have their own sys) owns its
// Streams through a capsule in its state dictionary, released at its end.
Interpreter prepare_streams() {
    PyObject *dict = PyInterpreterState_GetDict(PyInterpreterState_Get());
    if (dict == nullptr) {
        throw std::runtime_error("Calvune: the interpreter has no state dictionary");
    }
    auto streams = std::make_shared<Streams>();
    auto owner = std::make_unique<std::shared_ptr<Streams>>(streams);
    const py::capsule capsule(
        owner.get(), [](void *owner) { delete static_cast<std::shared_ptr<Streams> *>(owner); });
    owner.release();
    py::reinterpret_borrow<py::dict>(dict)["Calvune.streams"] = capsule;
    return {streams, !py::module_::import("sys").attr("__stdout__").is_none()};
}

} // namespace calvune
