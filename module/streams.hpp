// What each interpreter remembers of Python's standard output streams, and
// their flush before a call writes. docs/output.md#the-direct-path
#pragma once

#include "fd1.hpp"
#include "notebook.hpp"

#include <memory>

namespace calvune {

class Streams {
  public:
    Streams();
    // Flushes sys.__stdout__ and sys.stdout where they write to fd 1; false for
    // no standard output (sys.__stdout__ is None). Raises a flush's OSError.
    bool flush();
    Notebook &notebook() { return notebook_; }

  private:
    // The stream last seen under one name of sys, its file, and whether that
    // is fd 1's. Nothing keeps the stream alive.
    struct Seen {
        pybind11::object weak;
        File file;
        bool on_fd1 = false;
    };
    pybind11::object sys(const pybind11::str &name) const;
    bool look(Seen &seen, PyObject *stream) const;
    void flush_if(bool on_fd1, const pybind11::object &stream) const;

    pybind11::object sys_dict_;
    pybind11::str stdout_name_, original_stdout_name_, fileno_name_, flush_name_;
    Seen current_, original_;
    Notebook notebook_;
};

// What a bound function keeps of its interpreter's Streams; once they are
// released, fd 1 is written only where there was a standard output at import.
struct Interpreter {
    std::weak_ptr<Streams> streams;
    bool had_stdout;
};

// Makes the calling interpreter's Streams, at import.
Interpreter prepare_streams();

} // namespace calvune
