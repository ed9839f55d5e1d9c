"""std::cout's buffers: the text goes where std::cout goes, when a host or a library
has given it a buffer of its own."""

import os
import shlex
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

import pytest

import Calvune
from processes import environment, python


@pytest.fixture(scope="session")
def neighbour(tmp_path_factory):
    """The environment that finds tests/neighbour.cpp built like the module (CXX, CXXFLAGS,
    LDFLAGS) as an extension, the embedding host built from it (None without a libpython), and
    whether it has libstdc++'s own buffer types."""
    if sys.platform == "win32":
        pytest.skip("MinGW links a C++ runtime into each module; MSVC isn't set up here")
    if (compiler := shutil.which(os.environ.get("CXX", "c++"))) is None:
        pytest.skip("needs a C++ compiler (CXX)")
    folder, var = tmp_path_factory.mktemp("neighbour"), sysconfig.get_config_var
    flags = shlex.split(os.environ.get("CXXFLAGS", "") + " " + os.environ.get("LDFLAGS", ""))
    flags += ["-std=c++17", "-fPIC", "-I" + pytest.importorskip("pybind11").get_include()]
    flags += ["-I" + sysconfig.get_path("include"), str(Path(__file__).with_name("neighbour.cpp"))]
    lib, loose = var("LIBDIR"), ["-undefined", "dynamic_lookup"] if sys.platform == "darwin" else []
    outputs = [
        [f"neighbour{var('EXT_SUFFIX')}", "-shared", *loose],
        ["host", "-DHOST", f"-L{lib}", f"-Wl,-rpath,{lib}", f"-lpython{var('LDVERSION')}"],
    ]
    builds = [subprocess.Popen([compiler, *flags, "-o", folder / out, *ex]) for out, *ex in outputs]
    assert [build.wait(timeout=600) for build in builds][0] == 0
    # Unbuffered, CPython unbuffers C's stdout too, and printf text would wait for nothing.
    env = environment(unbuffered=False)
    env["PYTHONPATH"] = os.pathsep.join([str(folder), os.path.dirname(Calvune.__file__)])
    libstdcxx = python("import neighbour; print(hasattr(neighbour, 'churn'))", env=env).stdout
    return env, folder / "host" if builds[1].returncode == 0 else None, libstdcxx == "True\n"


THREADS = """
def work():
    for _ in range(300):
        Calvune.is_prime(97)
threads = [threading.Thread(target=work) for _ in range(4)]
[t.start() for t in threads], [t.join() for t in threads]
text, *counts = n.contents()
print(text == "It is a prime number\\n" * 1200, *counts)
"""
FAILING = """
for failure in ["throw", "refuse", "second"]:
    n.console(failure)
    for number in [5, 6]:
        try:
            f(number)
        except Exception as error:
            print(type(error).__name__, error)
    print(n.contents())
"""
REDIRECT = (
    "with redirect_stdout(io.StringIO()) as o, n.ostream_redirect(): f(5)\nprint([o.getvalue()])"
)

# Two threads put new buffers in std::cout and delete the old, while calls run.
CHURN = """
sys.setswitchinterval(1e-6)
stop = threading.Event()

def churn():
    while not stop.is_set():
        n.churn()

churners = [threading.Thread(target=churn) for _ in range(2)]
[c.start() for c in churners]
for _ in range(5000):
    Calvune.Square_root(4)
stop.set(), [c.join() for c in churners]
"""
# A runtime buffer built anew in the same place, on stdout and then on a log.
SLOT = """
for kind in ["sync", "fd", "in"]:
    for log in ["", __file__ + kind]:
        n.occupy(kind, log)
        try:
            f(5)
        except OSError as error:
            print(error)
    n.occupy()
    with open(log) as written:
        print(repr(written.read()))
"""
# pybind11's buffer runs Python code, which lets another thread run inside it.
YIELDING = """
class Yielding(io.StringIO):
    def flush(self):
        time.sleep(0)

def work():
    for _ in range(300):
        Calvune.quadratic_formula(1, -3, 2)

with redirect_stdout(Yielding()) as o, n.ostream_redirect():
    threads = [threading.Thread(target=work) for _ in range(4)]
    [t.start() for t in threads], [t.join() for t in threads]
print(o.getvalue() == "X1: 2\\nX2: 1\\n" * 1200)
"""
# A call from inside the buffer on the same thread, as from a signal handler.
REENTRANT = """
class Reentrant(io.StringIO):
    entered = False

    def write(self, text):
        if not self.entered:
            self.entered = True
            f(3)
        return super().write(text)

raised = None
with redirect_stdout(Reentrant()) as o, n.ostream_redirect():
    try:
        f(5)
    except RuntimeError as error:
        raised = error
print(raised, [o.getvalue()])
"""
STDERR = "r, w = os.pipe(); e = os.dup(2); os.dup2(w, 2); n.swap_with_cerr(); f(5)\n"
STDERR += "n.swap_with_cerr(); os.dup2(e, 2); os.close(w)\n"

PRELUDE = "import io, os, sys, threading, time, Calvune, neighbour as n\n"
PRELUDE += "from contextlib import redirect_stdout\nf = Calvune.factorial\n"

# What applications and libraries do to std::cout; the host gave it a console
# before the interpreter started. A console's std::fixed changes no digit.
COUT = {
    "console": ("python", "n.console(); f(5); print(n.contents())", "('120\\n', 0, 0)\n"),
    "host's console, 4 threads": ("host", THREADS, "True 0 0\n"),
    "ostream_redirect": ("python", REDIRECT, "['120\\n']\n"),
    "failbit, then no buffer": ("python", "n.mute(True); f(5); n.mute(False); f(5)", ""),
    "failing console, unitbuf": (
        "python",
        FAILING,
        "RuntimeError the console failed\n('120\\n', 0, 0)\n"
        "OSError std::cout's buffer did not take the text\n('120\\n', 0, 0)\n"
        "OSError std::cout's buffer did not take the text\n('120\\n720\\n', 0, 0)\n",
    ),
    "printf, unsynced": ("python", "n.unsynced_printf('printf\\n'); f(5)", "printf\n120\n"),
    "buffer deleted meanwhile": ("libstdc++", CHURN, "Square root: 2\n" * 5000),
    "buffer slot reused": (
        "libstdc++",
        SLOT,
        "120\n'120\\n'\n" * 2 + "std::cout's buffer did not take the text\n" * 2 + "''\n",
    ),
    "swapped with std::cerr": ("python", STDERR + "print(os.read(r, 99))", "b'120\\n'\n"),
    "tied stream": ("python", "n.tie('tied\\n'); f(5); n.tie('')", "tied\n120\n"),
    "width": ("python", "n.width(12); f(5); print(n.width(0))", "120\n0\n"),
    "ostream_redirect, 4 threads": ("python", YIELDING, "True\n"),
    "ostream_redirect, reentered": (
        "python",
        REENTRANT,
        "reentrant call inside std::cout's buffer ['120\\n']\n",
    ),
}


@pytest.mark.parametrize("where, script, expected", COUT.values(), ids=COUT)
def test_the_text_goes_where_std_cout_goes(neighbour, where, script, expected):
    env, host, libstdcxx = neighbour
    if where == "host" and host is None:
        pytest.skip("needs a shared libpython to embed")
    if where == "libstdc++" and not libstdcxx:
        pytest.skip("needs libstdc++'s own buffer types")
    executable = str(host) if where == "host" else sys.executable
    done = python(PRELUDE + script, env=env, executable=executable)
    assert (done.returncode, done.stdout, done.stderr) == (0, expected, "")
