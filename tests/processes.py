"""The one way the tests run Python code in a child process."""

import os
import subprocess
import sys
import tempfile
import textwrap
from pathlib import Path


def python(source, *, env=None, flags=(), prefix=(), executable=sys.executable, stdout=None):
    """Run source as a script file, which multiprocessing's spawn can re-import."""
    with tempfile.TemporaryDirectory() as folder:
        script = Path(folder, "script.py")
        script.write_text(textwrap.dedent(source))
        return subprocess.run(
            [*prefix, executable, *flags, str(script)],
            stdout=subprocess.PIPE if stdout is None else stdout,
            stderr=subprocess.PIPE,
            text=True,
            env=env,
            timeout=600,
        )


def environment(unbuffered):
    """This process's environment, with PYTHONUNBUFFERED set as asked."""
    env = {k: v for k, v in os.environ.items() if k != "PYTHONUNBUFFERED"}
    if unbuffered:
        env["PYTHONUNBUFFERED"] = "1"
    return env


def run_script(source, unbuffered, prefix=()):
    """The stdout of a script that must end well and write nothing to stderr."""
    done = python(source, env=environment(unbuffered), prefix=prefix)
    assert (done.returncode, done.stderr) == (0, "")
    return done.stdout
