// A notebook kernel's capture of fd 1: recognising it, checking that fd 1 is
// its pipe now, and handing a call's text to it. docs/output.md#notebooks
#pragma once

#include "lines.hpp"

#include <pybind11/pybind11.h>

namespace calvune {

// The one stream of an interpreter known to capture fd 1, whose thread reads
// the pipe the kernel put there. Nothing keeps the stream alive.
class Notebook {
  public:
    // Remembers the stream if it is such a capture; anything else leaves what
    // is remembered (replacing sys.stdout does not end the kernel's capture).
    void consider(PyObject *stream);

    // Whether a stream was ever remembered: elsewhere a call asks no further.
    bool seen() const { return static_cast<bool>(weak_); }

    // The stream remembered, while fd 1 is the pipe it reads; else null.
    pybind11::object capture() const;

  private:
    pybind11::object weak_;
    long pipe_ = -1;
};

// Hands a call's text to the kernel's stream, as print() does, raising what
// its write() raises.
void hand_to(const pybind11::object &stream, const Lines &lines);

} // namespace calvune
