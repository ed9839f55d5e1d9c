"""Delivery to fd 1: every call whole, through signals, a non-blocking stdout and slow or
vanishing readers, and failures raised as print() raises them."""

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import textwrap
import time

import pytest

from processes import environment, python, run_script

STDBUF = shutil.which("stdbuf")


@pytest.mark.parametrize("unbuffered", [False, True])
@pytest.mark.parametrize(
    "prefix",
    [
        (),
        pytest.param(
            (STDBUF, "-oL"), marks=pytest.mark.skipif(STDBUF is None, reason="needs stdbuf")
        ),
    ],
    ids=["", "stdbuf -oL"],
)
def test_processes_sharing_a_pipe_never_split_a_call(unbuffered, prefix):
    source = """
        import multiprocessing
        import Calvune

        def work(_):
            print("task\\n", end="")
            for _ in range(2000):
                Calvune.quadratic_formula(1, -3, 2)

        if __name__ == "__main__":
            with multiprocessing.Pool(4) as pool:
                pool.map(work, range(4))
    """
    text = run_script(source, unbuffered, prefix)
    tasks = text.count("task\n")
    assert text.replace("task\n", "") == "X1: 2\nX2: 1\n" * 2000 * tasks


@pytest.mark.parametrize("unbuffered", [False, True])
def test_a_failed_write_does_not_silence_later_calls(unbuffered):
    source = """
        import errno, os
        import Calvune

        saved = os.dup(1)
        os.close(1)
        try:
            Calvune.factorial(3)
        except OSError as error:
            os.write(saved, f"{error.errno == errno.EBADF}\\n".encode())
        os.dup2(saved, 1)
        Calvune.factorial(5)
    """
    assert run_script(source, unbuffered) == "True\n120\n"


def slow_reader(process, chunk=512, pause=0.0005):
    """Read a child's stdout slower than it writes; return the lines read."""
    data = bytearray()
    while block := process.stdout.read1(chunk):
        data += block
        time.sleep(pause)
    process.wait(timeout=60)
    return data.splitlines()


@pytest.mark.skipif(sys.platform == "win32", reason="needs POSIX signals, timers and poll")
@pytest.mark.parametrize(
    "setup",
    [
        "signal.signal(signal.SIGALRM, lambda *_: None)\n"
        "signal.setitimer(signal.ITIMER_REAL, 1e-4, 1e-4)",
        "os.set_blocking(1, False)",
    ],
    ids=["signal storm", "non-blocking"],
)
def test_no_line_is_lost_into_a_slow_reader(setup):
    calls = 20_000
    source = f"""
import os, signal, Calvune
{setup}
for _ in range({calls}):
    Calvune.is_prime(97)
signal.setitimer(signal.ITIMER_REAL, 0)
"""
    with subprocess.Popen([sys.executable, "-c", source], stdout=subprocess.PIPE) as process:
        lines = slow_reader(process)
    assert process.returncode == 0
    assert lines == [b"It is a prime number"] * calls


# Buffered only: unbuffered, print() itself drops what a non-blocking stdout
# does not take, and raises nothing.
@pytest.mark.skipif(sys.platform == "win32", reason="needs a non-blocking pipe")
def test_a_non_blocking_stdout_keeps_every_print_line_or_raises():
    source = """
import os, Calvune
os.set_blocking(1, False)
for n in range(3000):
    print("py", n, "x" * 6000)
    Calvune.point_distance(0, 7, 0, 0)
"""
    with subprocess.Popen(
        [sys.executable, "-c", source],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        env=environment(unbuffered=False),
    ) as process:
        time.sleep(0.5)
        out, err = process.communicate(timeout=120)
    expected = b"".join(b"py %d %s\n7\n" % (n, b"x" * 6000) for n in range(3000))
    if process.returncode == 0:
        assert out == expected
    else:
        assert re.search(rb"line [56], in <module>\n(.*\n)*?BlockingIOError: ", err), err
        assert expected.startswith(out)


# C stdio drops what a full non-blocking stdout refuses: its line must go
# first, or the call must raise.
@pytest.mark.skipif(sys.platform == "win32", reason="needs a non-blocking pipe")
def test_c_stdio_text_comes_first_on_a_full_non_blocking_stdout():
    source = """
import ctypes, os, Calvune
os.set_blocking(1, False)
try:
    while True:
        os.write(1, b"x" * 65536)
except BlockingIOError:
    ctypes.CDLL(None).puts(b"printf")
Calvune.point_distance(0, 7, 0, 0)
"""
    command, env = [sys.executable, "-c", source], environment(unbuffered=False)
    with subprocess.Popen(command, stdout=subprocess.PIPE, env=env) as process:
        time.sleep(0.5)
        out, _ = process.communicate(timeout=60)
    assert (process.returncode, out.lstrip(b"x")) == (0, b"printf\n7\n")


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="needs /dev/full")
def test_a_full_disk_raises_os_error():
    with open("/dev/full", "w") as full:
        done = python("import Calvune; Calvune.factorial(5)", stdout=full)
    assert done.returncode == 1
    assert done.stderr.splitlines()[-1] == "OSError: [Errno 28] No space left on device"


def leave_after_three_lines(loop):
    """The errors a loop names on stderr once its reader leaves."""
    source = f"import Calvune\nwhile True:\n    {loop}"
    with subprocess.Popen(
        [sys.executable, "-c", source], stdout=subprocess.PIPE, stderr=subprocess.PIPE
    ) as process:
        assert [process.stdout.readline().rstrip() for _ in range(3)] == [b"120"] * 3
        process.stdout.close()
        try:
            process.wait(timeout=60)
        finally:
            process.kill()
        stderr = process.stderr.read()
    assert process.returncode != 0
    return set(re.findall(rb"^(\w+): ", stderr, re.M))


def test_a_reader_that_leaves_stops_the_writer_as_it_stops_print():
    stopped = leave_after_three_lines("Calvune.factorial(5)")
    assert stopped == leave_after_three_lines("print(120, flush=True)") != set()


# fd 1 is a pipe that this process reads itself: a write blocked on it must
# let the reading thread, and every other thread, run.
NO_HANG = {
    "drained by a thread": """
        total = 0

        def drain():
            global total
            while data := os.read(r, 65536):
                total += data.count(b"\\n")

        reader = threading.Thread(target=drain)
        reader.start()
        for _ in range(100_000):
            Calvune.is_prime(97)
        os.close(1)
        reader.join()
        assert total == 100_000, total
    """,
    "stalled": """
        def write():
            for _ in range(10_000):
                Calvune.is_prime(97)

        writer = threading.Thread(target=write)
        writer.start()
        time.sleep(0.5)
        assert writer.is_alive()
        left = 10_000 * len("It is a prime number\\n")
        while left:
            left -= len(os.read(r, 65536))
        writer.join()
    """,
}


@pytest.mark.parametrize("body", NO_HANG.values(), ids=NO_HANG)
def test_a_blocked_write_does_not_hang_the_process(body):
    source = "import os, threading, time, Calvune\nr, w = os.pipe()\nos.dup2(w, 1)\nos.close(w)\n"
    done = python(source + textwrap.dedent(body))
    assert done.returncode == 0, done.stderr


@pytest.mark.skipif(sys.platform == "win32", reason="needs SIGINT")
@pytest.mark.parametrize(
    "loop",
    ["Calvune.is_prime(97)", "print('x' * 50)\n    Calvune.is_prime(97)"],
    ids=["write", "flush"],
)
def test_ctrl_c_stops_a_call_blocked_on_a_full_pipe(loop):
    with subprocess.Popen(
        [sys.executable, "-c", f"import Calvune\nwhile True:\n    {loop}\n"],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        env=environment(unbuffered=False),
    ) as process:
        time.sleep(1)
        process.send_signal(signal.SIGINT)
        deadline = time.monotonic() + 20
        while process.poll() is None and time.monotonic() < deadline:
            if select.select([process.stdout], [], [], 1)[0]:
                process.stdout.read1(65536)
        process.kill()
        assert process.stderr.read().splitlines()[-1] == b"KeyboardInterrupt"
