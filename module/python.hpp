// One helper per small Python chore, with the lock held. docs/output.md
#pragma once

#include <pybind11/pybind11.h>

#include <cerrno>

namespace calvune {

// The one rule for a pending error the module does not raise: an Exception is
// cleared, what is not (KeyboardInterrupt) propagates as error_already_set.
inline void clear_exception() {
    if (PyErr_Occurred() == nullptr) {
        return;
    }
    if (!PyErr_ExceptionMatches(PyExc_Exception)) {
        throw pybind11::error_already_set();
    }
    PyErr_Clear();
}

// object.<name>, or a null object where it has none.
inline pybind11::object attribute(PyObject *object, const char *name) {
    auto value =
        pybind11::reinterpret_steal<pybind11::object>(PyObject_GetAttrString(object, name));
    clear_exception();
    return value;
}

// A weak reference to the object, or a null object where it can't have one.
inline pybind11::object weak_reference(PyObject *object) {
    auto weak = pybind11::reinterpret_steal<pybind11::object>(
        object == nullptr ? nullptr : PyWeakref_NewRef(object, nullptr));
    clear_exception();
    return weak;
}

// What a weak reference points at, or null once it is gone, on every CPython
// (before 3.13 a dead one answers None); borrowed, while no Python code runs.
inline PyObject *referent(const pybind11::object &weak) {
    if (!weak) {
        return nullptr;
    }
#if PY_VERSION_HEX >= 0x030D0000
    PyObject *object = nullptr;
    if (PyWeakref_GetRef(weak.ptr(), &object) < 0) {
        PyErr_Clear();
    }
    Py_XDECREF(object);
    return object;
#else
    PyObject *object = PyWeakref_GET_OBJECT(weak.ptr());
    return object == Py_None ? nullptr : object;
#endif
}

// An interned string, which a dictionary look-up matches by identity.
inline pybind11::str interned(const char *name) {
    PyObject *string = PyUnicode_InternFromString(name);
    if (string == nullptr) {
        throw pybind11::error_already_set();
    }
    return pybind11::reinterpret_steal<pybind11::str>(string);
}

// Raises OSError (or the subclass that CPython picks for the errno).
[[noreturn]] inline void raise_os_error(int error) {
    errno = error;
    PyErr_SetFromErrno(PyExc_OSError);
    throw pybind11::error_already_set();
}

// Runs Python's signal handlers, raising what one of them raised.
inline void run_signal_handlers() {
    if (PyErr_CheckSignals() != 0) {
        throw pybind11::error_already_set();
    }
}

} // namespace calvune
