// A notebook kernel's capture of fd 1. docs/output.md#notebooks
#include "notebook.hpp"
#include "fd1.hpp"
#include "python.hpp"

namespace py = pybind11;

namespace calvune {

#ifdef _WIN32
// ipykernel does not capture fd 1 on Windows, and a pipe's two ends can't be
// matched there, so no stream is taken for one.
void Notebook::consider(PyObject *) {}
#else
// An ipykernel.iostream.OutStream, once ipykernel is imported. Only the two
// underscored attributes are ipykernel's own and undocumented: _should_watch
// is True while a thread reads the pipe, and _fid is the pipe's read end.
void Notebook::consider(PyObject *stream) {
    if (stream == nullptr || stream == Py_None) {
        return;
    }
    const auto iostream =
        py::reinterpret_steal<py::object>(PyImport_GetModule(py::str("ipykernel.iostream").ptr()));
    if (!iostream) {
        clear_exception();
        return;
    }
    const py::object type = attribute(iostream.ptr(), "OutStream");
    if (!type || PyObject_IsInstance(stream, type.ptr()) <= 0) {
        clear_exception();
        return;
    }
    const py::object watching = attribute(stream, "_should_watch");
    const py::object pipe = attribute(stream, "_fid");
    if (watching.ptr() != Py_True || !pipe || !PyLong_Check(pipe.ptr())) {
        return;
    }
    const long fd = PyLong_AsLong(pipe.ptr());
    py::object weak = fd < 0 ? py::object() : weak_reference(stream);
    if (!weak) {
        clear_exception();
        return;
    }
    weak_ = std::move(weak);
    pipe_ = fd;
}
#endif

py::object Notebook::capture() const {
    if (!weak_ || !same_file_as_fd1(pipe_)) {
        return {};
    }
    return py::reinterpret_borrow<py::object>(referent(weak_));
}

void hand_to(const py::object &stream, const Lines &lines) {
    stream.attr("write")(py::str(lines.data(), lines.size()));
}

} // namespace calvune
