// A notebook kernel's capture of fd 1: recognising it, checking that fd 1 is
// its pipe now, and handing a call's text to the cell. docs/output.md#notebooks
#pragma once

#include "fd1.hpp"
#include "lines.hpp"
#include "python.hpp"

namespace calvune {

// The one stream of an interpreter known to capture fd 1, and the thread that
// reads the pipe the kernel put there. Nothing keeps the stream alive.
class Notebook {
  public:
    // Looks at a new sys.stdout: a capture of fd 1 is remembered, and anything
    // else leaves it so; another stdout stream of the kernel's gets the text.
    void consider(PyObject *stream);
    void find(); // at import, through the thread that reads the capture's pipe
    bool reads_fd1() const { return referent(capture_) != nullptr && fd1_on(pipe_); }
    // Hands a call's text to the cell after C stdio's and what is in flight
    // through the pipe; raises what the stream's write() raises.
    void hand(const Lines &lines, Stdio stdio);
    // Waits until what was written to the pipe has reached the stream.
    void wait_until_delivered();

  private:
    bool remember(PyObject *stream);
    pybind11::object capture_, other_;
    File pipe_;
    long reader_ = -1;
    // The reader's CPU time when last seen asleep in read(), the pipe empty.
    long long idle_at_ = -1;
};

} // namespace calvune
