// What a weak reference points at, in the form each CPython version offers.
#pragma once

#include <Python.h>

namespace calvune {

// The referent, or once it is gone null (None before CPython 3.13); a
// borrowed pointer, valid while the caller holds the interpreter lock and runs
// no Python code.
inline PyObject *referent(PyObject *weak) {
    if (weak == nullptr) {
        return nullptr;
    }
#if PY_VERSION_HEX >= 0x030D0000
    PyObject *object = nullptr;
    if (PyWeakref_GetRef(weak, &object) < 0) {
        PyErr_Clear();
    }
    Py_XDECREF(object);
    return object;
#else
    return PyWeakref_GET_OBJECT(weak);
#endif
}

} // namespace calvune
