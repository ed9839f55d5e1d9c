// A notebook kernel's capture of fd 1, which a call's text reaches through
// the kernel's own stream rather than through the pipe.
#pragma once

#include "lines.hpp"

#include <pybind11/pybind11.h>

namespace calvune {

// The one stream of an interpreter known to capture fd 1: ipykernel's
// OutStream, whose thread reads the pipe the kernel put on fd 1. Nothing
// keeps the stream alive.
class KernelCapture {
  public:
    // Remembers the stream if it is such a capture; anything else leaves
    // what is remembered as it is (replacing sys.stdout in a notebook does
    // not end the kernel's capture). Raises only what is not an Exception.
    void consider(PyObject *stream);

    // The stream remembered, while fd 1 is the pipe it reads; else null.
    pybind11::object now() const;

    // Whether any interpreter of the process has remembered one: elsewhere
    // (in a script, a terminal, a pipe) a call asks no further.
    static bool seen() { return seen_; }

  private:
    static bool seen_;

    pybind11::object weak_;
    long pipe_ = -1;
};

// Hands a call's text to the kernel's stream, as print() hands it its text.
// Raises (as pybind11's error_already_set) what the stream's write() raises.
void hand_to(const pybind11::object &stream, const Lines &lines);

} // namespace calvune
