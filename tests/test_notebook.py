"""Notebooks: a real Jupyter kernel shows the lines in the cell, in program order."""

import contextlib
import queue
import subprocess
import sys
import time

import pytest

from processes import environment


@contextlib.contextmanager
def started_kernel():
    """A client of a new, real notebook kernel."""
    if sys.platform == "win32":
        pytest.skip("ipykernel captures fd 1 on Linux and macOS only")
    manager = pytest.importorskip("jupyter_client.manager")
    pytest.importorskip("ipykernel")
    # ipykernel leaves fd 1 uncaptured when it believes it runs under pytest;
    # a notebook's kernel starts with C stdio buffered.
    env = {k: v for k, v in environment(False).items() if k != "PYTEST_CURRENT_TEST"}
    process, client = manager.start_new_kernel(
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env
    )
    try:
        yield client
    finally:
        client.stop_channels()
        process.shutdown_kernel(now=True)


@pytest.fixture(scope="module")
def kernel():
    """A client of a real notebook kernel that has imported Calvune."""
    with started_kernel() as client:
        cell_output(client, "import Calvune", 0)
        yield client


def cell_output(client, code, length, bound=120):
    """A cell's stdout as the notebook shows it: what came once the cell ended,
    or once length characters came (text may still be on its way then)."""
    deadline, text, ended = time.monotonic() + bound, "", False
    msg_id = client.execute(code)
    with contextlib.suppress(queue.Empty):
        while not (ended and len(text) >= length) and (left := deadline - time.monotonic()) > 0:
            message = client.get_iopub_msg(timeout=left)
            content = message["content"]
            if message["parent_header"].get("msg_id") != msg_id:
                continue
            if message["msg_type"] == "stream" and content["name"] == "stdout":
                text += content["text"]
            assert message["msg_type"] != "error", content
            ended |= content.get("execution_state") == "idle"
    return text


# A notebook shows what a terminal shows: print() lines and the module's in
# program order, every line whole, and none caught by redirect_stdout. The
# first three fail when the module no longer recognises ipykernel's stream
# (OutStream, with its _should_watch and _fid), as with another ipykernel.
LINE = "It is a prime number\n"
# A cell that puts another stream in sys.stdout, and then puts the kernel's back.
REPLACED = """
import io, sys
from ipykernel.iostream import OutStream
s = sys.stdout
sys.stdout = {}
if isinstance(sys.stdout, OutStream):
    sys.stdout.set_parent(s.parent_header)
try:
    print('a'); Calvune.is_prime(97); print('c')
finally:
    sys.stdout.flush(); sys.stdout = s
"""
CELLS = {
    "five lines": (
        "print('a')\nCalvune.quadratic_formula(1, -3, 2)\nprint('b')\nCalvune.is_prime(97)\n"
        "print('c')",
        "a\nX1: 2\nX2: 1\nb\n" + LINE + "c\n",
        20,
    ),
    "interleaved": (
        "for i in range(2000):\n    Calvune.is_prime(97)\n    print(i)",
        "".join(f"{LINE}{i}\n" for i in range(2000)),
        1,
    ),
    "redirect_stdout": (
        "import contextlib, io\nwith contextlib.redirect_stdout(io.StringIO()) as o:\n"
        "    Calvune.factorial(5)\nprint(repr(o.getvalue()))",
        "120\n''\n",
        5,
    ),
    # C stdio's text goes through the kernel's pipe, and the call's after it.
    "printf": pytest.param(
        "import ctypes\nprint('a')\nctypes.CDLL(None).printf(b'printf\\n')\nCalvune.is_prime(97)",
        "a\nprintf\n" + LINE,
        20,
        marks=pytest.mark.skipif(
            sys.platform != "linux", reason="needs C stdio that tells what it holds"
        ),
    ),
    "printf, then print": pytest.param(
        "import ctypes\nctypes.CDLL(None).printf(b'printf\\n')\nCalvune.is_prime(97)\nprint('b')",
        "printf\n" + LINE + "b\n",
        20,
        marks=pytest.mark.skipif(
            sys.platform != "linux", reason="needs C stdio that tells what it holds"
        ),
    ),
    "100,000 calls": ("for _ in range(100_000):\n    Calvune.is_prime(97)", LINE * 100_000, 1),
    # Whatever print() now writes to, the call's lines keep their place.
    "sys.__stdout__": (REPLACED.format("sys.__stdout__"), "a\n" + LINE + "c\n", 20),
    "io.open(1)": (REPLACED.format("io.open(1, 'w', closefd=False)"), "a\n" + LINE + "c\n", 20),
    "another OutStream": (
        REPLACED.format("OutStream(s.session, s.pub_thread, 'stdout', watchfd=False)"),
        "a\n" + LINE + "c\n",
        20,
    ),
    "redirect_stdout(sys.stderr)": (
        "import contextlib, sys\nwith contextlib.redirect_stdout(sys.stderr):\n"
        "    Calvune.is_prime(97)\nprint('z')",
        LINE + "z\n",
        20,
    ),
}


@pytest.mark.parametrize("code, expected, runs", CELLS.values(), ids=CELLS)
def test_a_notebook_cell_shows_the_lines_in_program_order(kernel, code, expected, runs):
    shown = [cell_output(kernel, code, len(expected)) for _ in range(runs)]
    wrong = [text for text in shown if text != expected]
    assert not wrong, f"{len(wrong)} of {runs} runs differ, such as {wrong[0][:300]!r}"


# The module first imported where sys.stdout is not the kernel's stream.
def test_a_first_import_inside_capture_output_finds_the_kernel():
    code = "from IPython.utils.capture import capture_output\nwith capture_output():\n"
    code += "    import Calvune\n    Calvune.is_prime(97)\nprint('z')"
    shown = []
    for _ in range(10):
        with started_kernel() as client:
            shown.append(cell_output(client, code, len(LINE) + 2))
    assert shown == [LINE + "z\n"] * 10
