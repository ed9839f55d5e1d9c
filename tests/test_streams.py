"""Order with Python's own streams: the lines keep their place among print()'s."""

import math
import os
import subprocess
import sys
import textwrap

import pytest

import Calvune
from processes import run_script

# A finalizer's call after the interpreter let go of sys (fork handlers go last).
LATE_CALL = """
class Late:
    def __del__(self, factorial=Calvune.factorial):
        factorial(5)
os.register_at_fork(after_in_child=Late().__del__)
"""

ORDERS = [
    (
        """
        import io, sys
        import Calvune
        print("a")
        Calvune.factorial(5)
        print("b", end="")
        Calvune.quadratic_formula(1, -3, 2)
        print("c")
        sys.stdout = io.TextIOWrapper(sys.stdout.buffer, encoding="utf-8")
        print("d")
        Calvune.is_prime(3)
        """,
        "a\n120\nbX1: 2\nX2: 1\nc\nd\nIt is a prime number\n",
    ),
    # The text printed before the redirection is flushed, not the StringIO.
    (
        """
        import contextlib, io
        import Calvune
        print("header")
        with contextlib.redirect_stdout(io.StringIO()):
            Calvune.factorial(5)
        print("footer")
        """,
        "header\n120\nfooter\n",
    ),
    # A file that stood in for sys.stdout is closed, and so flushed, once dropped
    # (which is why development mode's warning about it is silenced).
    (
        """
        import contextlib, sys, warnings
        import Calvune
        warnings.simplefilter("ignore", ResourceWarning)
        log = __file__ + ".log"
        for _ in range(2):
            sys.stdout = open(log, "w")
            print("log")
            Calvune.factorial(3)
            sys.stdout = sys.__stdout__
            print(open(log).read(), end="")
        with contextlib.redirect_stdout(open(log, "w")):
            print("report")
            Calvune.is_prime(7)
        print(open(log).read(), end="")
        """,
        "6\nlog\n6\nlog\nIt is a prime number\nreport\n",
    ),
    # A stream on a copy of fd 1 is the same output.
    (
        """
        import os, sys, Calvune
        sys.stdout = os.fdopen(os.dup(1), "w")
        print("A"); Calvune.is_prime(2); print("B"); sys.stdout.close()
        """,
        "A\nIt is a prime number\nB\n",
    ),
    # A stream found to write elsewhere is asked again once fd 1 is its file.
    (
        """
        import os, sys, Calvune
        saved, sys.stdout = os.dup(1), open(__file__ + ".log", "w")
        print("a"); Calvune.factorial(3); os.dup2(sys.stdout.fileno(), 1)
        print("b"); Calvune.Square_root(9); print("c"); sys.stdout.close(); os.dup2(saved, 1)
        with open(__file__ + ".log") as log:
            print(log.read(), end="", file=sys.__stdout__)
        """,
        "6\na\nb\nSquare root: 3\nc\n",
    ),
    # A stream that is gone is not taken for the None that replaced it.
    (
        """
        import os, sys, Calvune
        sys.stdout = os.fdopen(os.dup(1), "w")
        print("a"); Calvune.factorial(3); sys.stdout.close(); sys.stdout = None
        Calvune.factorial(4)
        sys.stdout = sys.__stdout__; print("b")
        """,
        "a\n6\n24\nb\n",
    ),
    # A finalizer that runs after the interpreter let go of sys still writes.
    pytest.param(
        "import os, Calvune\n" + LATE_CALL + 'print("a")\n',
        "a\n120\n",
        marks=pytest.mark.skipif(
            not hasattr(os, "register_at_fork"), reason="needs os.register_at_fork"
        ),
    ),
]


@pytest.mark.parametrize("unbuffered", [False, True])
@pytest.mark.parametrize("source, expected", ORDERS)
def test_lines_keep_their_place_among_python_prints(unbuffered, source, expected):
    assert run_script(source, unbuffered) == expected


# Workers may or may not get the parent's stdout, by platform: the module's
# lines must arrive wherever print()'s do (each print() is one write).
@pytest.mark.parametrize("unbuffered", [False, True])
def test_pool_workers_lose_nothing(unbuffered):
    source = """
        import multiprocessing
        import Calvune

        def work(n):
            print(f"print {n}\\n", end="")
            Calvune.factorial(n)

        if __name__ == "__main__":
            with multiprocessing.Pool(2) as pool:
                pool.map(work, range(40), chunksize=3)
    """
    lines = run_script(source, unbuffered).splitlines()
    printed = [int(line[6:]) for line in lines if line.startswith("print ")]
    calls = sorted(line for line in lines if not line.startswith("print "))
    assert calls == sorted("%g" % math.factorial(n) for n in printed)


class Stdout:
    def __init__(self, flush):
        self.flush = flush

    def fileno(self):
        return 1


def failing_flush():
    raise OSError("flush failed")


class Rebinding:
    """A stdout whose flush drops the last reference to itself."""

    def fileno(self):
        return 1

    def flush(self):
        sys.stdout = None


# An OSError from flush() means that text which belongs first did not reach
# fd 1: the call raises it and writes nothing. Other faults are the stream's.
@pytest.mark.parametrize(
    "stdout, error",
    [
        (None, None),
        (Stdout(failing_flush), "flush failed"),
        (Stdout(None), None),
        (object(), None),
        (Rebinding, None),
    ],
)
def test_a_broken_sys_stdout_fails_the_call_only_by_os_error(run, monkeypatch, stdout, error):
    monkeypatch.setattr(sys, "stdout", stdout() if stdout is Rebinding else stdout)

    def call():
        try:
            return Calvune.factorial(5)
        except OSError as raised:
            return str(raised)

    assert run(call) == ((error, "") if error else (None, "120\n"))


class Slotted:
    """A stdout that can't be weakly referenced, so it is asked every time."""

    __slots__ = ("pending",)

    def __init__(self):
        self.pending = ""

    def write(self, text):
        self.pending += text

    def fileno(self):
        return 1

    def flush(self):
        os.write(1, self.pending.encode())
        self.pending = ""


class Buffered(Slotted):
    """The same stdout, weakly referenced and so remembered."""


@pytest.mark.parametrize("stdout", [Buffered, Slotted])
def test_text_in_sys_stdout_comes_first_on_every_call(run, monkeypatch, stdout):
    monkeypatch.setattr(sys, "stdout", stdout())
    _, text = run(lambda: [print("a"), Calvune.factorial(3), print("b"), Calvune.factorial(5)])
    assert text == "a\n6\nb\n120\n"


def test_a_stdout_whose_flush_calls_back_ends_in_a_cleared_recursion_error(run, monkeypatch):
    class Reentrant:
        def fileno(self):
            return 1

        def flush(self):
            Calvune.factorial(3)

    monkeypatch.setattr(sys, "stdout", Reentrant())
    # A low limit keeps the C stack small on every platform.
    limit = sys.getrecursionlimit()
    sys.setrecursionlimit(200)
    try:
        result, text = run(Calvune.factorial, 5)
    finally:
        sys.setrecursionlimit(limit)
    assert result is None
    assert text.endswith("6\n120\n") and set(text.split()) == {"6", "120"}


# The second is a finalizer that runs after the interpreter let go of sys.
@pytest.mark.skipif(
    sys.platform == "win32", reason="needs a child started with fd 1 closed (preexec_fn)"
)
@pytest.mark.parametrize(
    "source",
    [
        """
        import Calvune
        with open(TARGET, "w") as f:
            assert f.fileno() == 1
            Calvune.factorial(5)
            f.write("{}")
        """,
        "import os, Calvune\nassert os.open(TARGET, os.O_WRONLY | os.O_CREAT) == 1\n"
        'os.write(1, b"{}")\n' + LATE_CALL,
    ],
    ids=["open file", "late finalizer"],
)
def test_without_a_stdout_a_file_on_fd_1_stays_untouched(tmp_path, source):
    target = tmp_path / "data.json"
    source = f"TARGET = {str(target)!r}\n" + textwrap.dedent(source)
    subprocess.run([sys.executable, "-c", source], preexec_fn=lambda: os.close(1), check=True)
    assert target.read_bytes() == b"{}"
