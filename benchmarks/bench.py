"""Wall time of each Calvune function against what a user would write instead.

For every function this times the call beside print() and sys.stdout.write()
of the same text, computed and formatted in Python, with standard output on
each destination a program meets: /dev/null, a regular file, a pipe to
another process and a terminal (a pty). Each figure is Calvune's time divided
by the peer's (below 1, Calvune is faster): the median over fresh processes,
each of which times all three side by side, with PYTHONUNBUFFERED unset. It
also counts the write(2) calls per call with strace, with PYTHONUNBUFFERED=1
and without, and, where jupyter_client and ipykernel are installed, times
is_prime(97) in a real notebook kernel beside print() of the same text there.

    python benchmarks/bench.py [--calls N] [--runs N]
"""

import argparse
import math
import os
import pty
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))


def py_quadratic_formula(a, b, c):
    if a == 0:
        return "No possible out come\n"
    d = b * b - (a * 4) * c
    if d < 0:
        return "No possible out come\n"
    if d != d:
        return ""
    r = math.sqrt(d)
    x1 = (r - b) / (a + a)
    x2 = (-b - r) / (a + a)
    if d > 0 and b != 0 and c != 0:
        if b > 0:
            x1 = (c + c) / (-b - r)
        else:
            x2 = (c + c) / (r - b)
    return f"X1: {x1:g}\nX2: {x2:g}\n"


def py_square_root(x):
    return f"Square root: {math.sqrt(x):g}\n"


def py_is_prime(n):
    # A deterministic Miller-Rabin test, exact for every int (bases 2, 7, 61).
    if n <= 1:
        return "No prime number\n"
    if n in (2, 3, 5, 7, 61):
        return "It is a prime number\n"
    if n % 2 == 0 or n % 3 == 0 or n % 5 == 0:
        return "It is not a prime number\n"
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    for a in (2, 7, 61):
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return "It is not a prime number\n"
    return "It is a prime number\n"


def py_factorial(n):
    return f"{math.gamma(n + 1):g}\n"


def py_circle_area(r):
    return f"Circle area: {(r * 3.14159) * r:g}\n"


def py_circle_circumference(r):
    return f"{r * 6.28318530718:g}\n"


def py_triangle_area(a, b, c):
    s = ((a + b) + c) * 0.5
    return f"{math.sqrt(s * (s - a) * (s - b) * (s - c)):g}\n"


def py_point_distance(x1, x2, y1, y2):
    return f"{math.sqrt((x2 - x1) ** 2.0 + (y2 - y1) ** 2.0):g}\n"


def py_standart_diviation(p, n):
    return f"{math.sqrt((1 - p) * p / n):g}\n"


CASES = [
    ("quadratic_formula", (1.0, -3.0, 2.0), py_quadratic_formula),
    ("Square_root", (2.0,), py_square_root),
    ("is_prime", (97,), py_is_prime),
    ("is_prime", (2147483647,), py_is_prime),
    ("factorial", (10,), py_factorial),
    ("circle_area", (2.0,), py_circle_area),
    ("circle_circumference", (1.0,), py_circle_circumference),
    ("triangle_area", (3.0, 4.0, 5.0), py_triangle_area),
    ("point_distance", (0.0, 3.0, 0.0, 4.0), py_point_distance),
    ("standart_diviation", (0.5, 10), py_standart_diviation),
]

# The three ways to print a case's text, timed in turns within one process
# (ROUNDS blocks each, every block ending with sys.stdout flushed, so that
# what print() still buffers is paid for), so that a change in the machine's
# load falls on all three alike.
ROUNDS = 10
CHILD = """
import sys, time
sys.path.insert(0, {here!r})
import Calvune
from bench import CASES, ROUNDS

name, args, py = CASES[{case}]
statements = {{
    "Calvune": "call(*args)",
    "print": "print(py(*args), end='')",
    "write": "write(py(*args))",
}}
names = {{"call": getattr(Calvune, name), "args": args, "py": py, "write": sys.stdout.write}}
loops = []
for statement in statements.values():
    exec(f"def loop(n):\\n    for _ in range(n):\\n        {{statement}}", names)
    loops.append(names["loop"])
times = [0.0] * len(loops)
for _ in range(ROUNDS):
    for i, loop in enumerate(loops):
        start = time.perf_counter()
        loop({calls} // ROUNDS)
        sys.stdout.flush()
        times[i] += time.perf_counter() - start
print(*times, file=sys.stderr)
"""


# The peers print exactly what the calls print.
SAME_TEXT = """
import sys
sys.path.insert(0, {here!r})
import Calvune
from bench import CASES

for name, args, _ in CASES:
    getattr(Calvune, name)(*args)
print("".join(py(*args) for _, args, py in CASES), end="")
"""


def environment(unbuffered=False):
    env = {k: v for k, v in os.environ.items() if k != "PYTHONUNBUFFERED"}
    if unbuffered:
        env["PYTHONUNBUFFERED"] = "1"
    return env


def run_child(case, calls, stdout):
    """The child's three times in seconds: Calvune, print(), write()."""
    done = subprocess.run(
        [sys.executable, "-c", CHILD.format(here=HERE, case=case, calls=calls)],
        stdout=stdout,
        stderr=subprocess.PIPE,
        env=environment(),
        text=True,
        check=True,
    )
    return [float(t) for t in done.stderr.split()]


def to_devnull(case, calls):
    with open(os.devnull, "w") as null:
        return run_child(case, calls, null)


def to_file(case, calls):
    with tempfile.TemporaryFile("w") as file:
        return run_child(case, calls, file)


def to_pipe(case, calls):
    # Leaving the block closes cat's input, and then waits for it.
    with subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL) as reader:
        return run_child(case, calls, reader.stdin)


def to_pty(case, calls):
    master, slave = pty.openpty()

    def drain():
        try:
            while os.read(master, 65536):
                pass
        except OSError:  # EIO once the child's side is closed
            pass

    reader = threading.Thread(target=drain)
    reader.start()
    try:
        with os.fdopen(slave, "w") as terminal:
            return run_child(case, calls, terminal)
    finally:
        reader.join()
        os.close(master)


DESTINATIONS = {"/dev/null": to_devnull, "file": to_file, "pipe": to_pipe, "pty": to_pty}


def ratios(case, destination, calls, runs):
    """Calvune's median time over print()'s and over write()'s."""
    times = [destination(case, calls) for _ in range(runs)]
    native, printed, written = (statistics.median(column) for column in zip(*times, strict=True))
    return native / printed, native / written


def writes_per_call(name, args, unbuffered, calls=200):
    """write(2) calls on fd 1 per call, counted with strace."""
    code = (
        "import os, Calvune\n"
        f"f, args = Calvune.{name}, {args!r}\n"
        "os.write(2, b'start')\n"
        f"for _ in range({calls}):\n"
        "    f(*args)\n"
    )
    with tempfile.NamedTemporaryFile("r") as log:
        subprocess.run(
            ["strace", "-e", "trace=write", "-o", log.name, sys.executable, "-c", code],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            env=environment(unbuffered),
            check=True,
        )
        trace = log.read()
    counted = trace[trace.index('write(2, "start"') :]
    return counted.count("write(1,") / calls


# In the kernel, the call and print() of the same text take turns in blocks;
# the figure is the median over the blocks of the call's time over print()'s.
NOTEBOOK_CELL = """
import statistics, sys, time, Calvune

def per_call(fn, arg, calls=2000):
    start = time.perf_counter()
    for _ in range(calls):
        fn(arg)
    sys.stdout.flush()
    return (time.perf_counter() - start) / calls * 1e9

blocks = [(per_call(Calvune.is_prime, 97), per_call(print, "It is a prime number"))
          for _ in range(30)]
native, python = (statistics.median(column) for column in zip(*blocks))
ratio = statistics.median(n / p for n, p in blocks)
print(f"@{native:.0f} {python:.0f} {ratio:.2f}", file=sys.stderr)
"""


def notebook_timings():
    """(Calvune ns, print() ns, their ratio) per call inside a kernel, or None."""
    try:
        from jupyter_client.manager import start_new_kernel
    except ImportError:
        return None
    kernel, client = start_new_kernel(
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment()
    )
    try:
        client.execute(NOTEBOOK_CELL)
        while True:
            message = client.get_iopub_msg(timeout=300)
            text = message["content"].get("text", "")
            if message["msg_type"] == "stream" and text.startswith("@"):
                native, python, ratio = text[1:].split()
                return int(native), int(python), float(ratio)
    finally:
        client.stop_channels()
        kernel.shutdown_kernel(now=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--calls", type=int, default=100_000, help="calls per process")
    parser.add_argument("--runs", type=int, default=5, help="processes per figure")
    options = parser.parse_args()
    done = subprocess.run(
        [sys.executable, "-c", SAME_TEXT.format(here=HERE)], capture_output=True, check=True
    )
    half = len(done.stdout) // 2
    assert done.stdout[:half] == done.stdout[half:], done.stdout
    strace = shutil.which("strace") is not None
    head = ["call"] + [f"{d} {peer}" for d in DESTINATIONS for peer in ("print", "write")]
    if strace:
        head += ["writes", "writes -u"]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head), flush=True)
    for case, (name, args, _) in enumerate(CASES):
        row = [f"{name}({', '.join(map(repr, args))})"]
        for destination in DESTINATIONS.values():
            row += [f"{r:.2f}" for r in ratios(case, destination, options.calls, options.runs)]
        if strace:
            row += [f"{writes_per_call(name, args, u):g}" for u in (False, True)]
        print("| " + " | ".join(row) + " |", flush=True)
    if not strace:
        print("(strace is not installed: write(2) counts left out)")
    notebook = notebook_timings()
    if notebook is not None:
        native, python, ratio = notebook
        print(
            f"\nIn a notebook kernel: is_prime(97) {native} ns per call, print() {python} ns,"
            f" median ratio {ratio:.2f}"
        )


if __name__ == "__main__":
    main()
