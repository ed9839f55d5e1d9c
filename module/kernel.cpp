// A notebook kernel's capture of fd 1.
//
// ipykernel (6 and 7, on Linux and macOS) points fd 1 at a pipe, and a thread
// of the kernel reads that pipe, 1,000 bytes at a time, into the same stream
// that print() writes to. Text written to the pipe reaches the cell only when
// that thread gets to it, so text printed after it can overtake it, and a
// read can end inside a line. So while fd 1 is that pipe, a call hands its
// text to the stream itself, as print() does: then it is in the cell's output
// before the call returns, in its place among the cell's print() lines, and
// whole.
//
// What identifies the stream, for certain: an ipykernel.iostream.OutStream
// (ipykernel already imported) that watches a pipe (its _should_watch is
// True and _fid, the pipe's read end, is an int), and the pipe is the file
// on fd 1 now. Only the two underscored attributes are ipykernel's own and
// undocumented; where either is missing, or fd 1 is something else (a
// terminal, capfd's file, wurlitzer's pipe, or the kernel gone), the text
// goes to fd 1 as elsewhere. Windows: ipykernel does not capture fd 1 there,
// and a pipe's two ends can't be matched, so no stream is taken for one.
#include "kernel.hpp"
#include "errors.hpp"
#include "same_file.hpp"
#include "weak.hpp"

namespace py = pybind11;

namespace calvune {

bool KernelCapture::seen_ = false;

#ifdef _WIN32

void KernelCapture::consider(PyObject *) {}

#else

namespace {

// stream.<name>, or a null object where it has none.
py::object attribute(PyObject *stream, const char *name) {
    PyObject *value = PyObject_GetAttrString(stream, name);
    if (value == nullptr) {
        clear_exception();
    }
    return py::reinterpret_steal<py::object>(value);
}

bool is_out_stream(PyObject *stream) {
    PyObject *iostream = PyImport_GetModule(py::str("ipykernel.iostream").ptr());
    if (iostream == nullptr) {
        if (PyErr_Occurred() != nullptr) {
            clear_exception();
        }
        return false;
    }
    const py::object type = attribute(iostream, "OutStream");
    Py_DECREF(iostream);
    const int is = type ? PyObject_IsInstance(stream, type.ptr()) : 0;
    if (is < 0) {
        clear_exception();
    }
    return is > 0;
}

} // namespace

void KernelCapture::consider(PyObject *stream) {
    if (stream == nullptr || stream == Py_None || !is_out_stream(stream)) {
        return;
    }
    const py::object watching = attribute(stream, "_should_watch");
    const py::object pipe = attribute(stream, "_fid");
    if (watching.ptr() != Py_True || !pipe || !PyLong_Check(pipe.ptr())) {
        return;
    }
    const long fd = PyLong_AsLong(pipe.ptr());
    PyObject *weak = fd < 0 ? nullptr : PyWeakref_NewRef(stream, nullptr);
    if (weak == nullptr) {
        if (PyErr_Occurred() != nullptr) {
            clear_exception();
        }
        return;
    }
    weak_ = py::reinterpret_steal<py::object>(weak);
    pipe_ = fd;
    seen_ = true;
}

#endif

py::object KernelCapture::now() const {
    if (!weak_ || !same_file_as_fd1(pipe_)) {
        return {};
    }
    PyObject *stream = referent(weak_.ptr());
    return stream == Py_None ? py::object() : py::reinterpret_borrow<py::object>(stream);
}

void hand_to(const py::object &stream, const Lines &lines) {
    stream.attr("write")(py::str(lines.data(), lines.size()));
}

} // namespace calvune
