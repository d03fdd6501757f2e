#!/usr/bin/env python3
"""Bounded steps and Wine prefixes: the one place where the project's
scripts and checks wait on another program, and where they read the Debian
packages each part needs (scripts/debian-packages).

A bounded step runs a command in a process group of its own, logs its start
and end with the time of day, and stops it, with everything it started, when
it has not ended within its bound. A step stopped so fails with a message
that begins "STALLED:" and names the step and the command it waited for, so
a run that stalls ends by itself and says where it stood. When the
environment names a Wine prefix, that prefix's server is stopped too: a
prefix's programs live in sessions of their own, out of a signal's reach.

A step that runs a Windows program follows the rule of tests/harness.hpp
for Wine's own faults: such a start is made again, at most three in all,
and the step's messages say which and why.

Python scripts import it; shell scripts (through steps.sh) and CMake scripts
(through scripts.cmake) run it:

  steps.py bounded [--log FILE] [--quiet] SECONDS WHAT COMMAND...
  steps.py windows-program SECONDS COMMAND...  (a test program under Wine)
  steps.py wine-prefix start|stop PREFIX
  steps.py packages [PART...]        (every part's when none is named)
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
# Wine as every check runs it, with its settings.
WINE = TOP / "scripts" / "wine"
PACKAGES = TOP / "scripts" / "debian-packages"

# The status of a step stopped at its bound, as timeout(1) gives it.
STALLED = 124

# What the tests print, as tests/harness.hpp and tests/windows/driver.cpp
# write it: the start of a message that says a wait ran out, and a Windows
# driver's line for a case that failed (its name, then its message).
TEST_STALLED = "stalled: "
DRIVER_FAILED = re.compile(r"^\[\d\d:\d\d:\d\d\] FAIL  (.*?) \(\d+ ms\): (.*)$", re.MULTILINE)

# Wine's own faults, as tests/harness.hpp describes them.
MOST_STARTS = 3
WINE_START_FAULT = "wine: failed to map the shared user data: "
WINE_EXIT_FAULT = "Inconsistency detected by ld.so: dl-fini.c: "


def log(message, stream=None):
    """Prints a line stamped with the time of day, on standard error unless
    another stream is given."""
    print(f"[{time.strftime('%H:%M:%S')}] {message}", file=stream or sys.stderr, flush=True)


def debian_packages(*parts):
    """The Debian packages of the given parts, or of every part, in the
    order scripts/debian-packages lists them."""
    listed = {}
    for line in PACKAGES.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            part, _, packages = line.partition(":")
            listed[part.strip()] = packages.split()
    unknown = set(parts) - set(listed)
    if unknown:
        raise KeyError(f"{PACKAGES.name} lists no part {', '.join(sorted(unknown))}")
    return list(dict.fromkeys(p for part in parts or listed for p in listed[part]))


def import_debian(name):
    """The Python module name, also when Debian installed it for its own
    Python (/usr/bin/python3) and another Python of the same version runs
    this, such as a version manager's; None when it is missing."""
    for folder in [None, "/usr/lib/python3/dist-packages"]:
        if folder and folder not in sys.path:
            sys.path.append(folder)
        try:
            return __import__(name)
        except ImportError:
            pass
    return None


def is_wine(argv):
    """Whether the command runs a Windows program: its first word names
    Wine, as the end-to-end harness decides too."""
    return bool(argv) and Path(str(argv[0])).name.startswith("wine")


def wine_fault(status, output):
    """Why a Windows program's step that ended with status, having written
    output (both streams), met Wine's own fault; "" when it did not: "start"
    when it died before the program ran, "exit" when its exit failed in the
    Linux loader after the program ended."""
    lines = output.splitlines()
    if status == 1 and len(lines) == 1 and WINE_START_FAULT in lines[0]:
        return "start"
    if status == 127 and lines and lines[-1].startswith(WINE_EXIT_FAULT):
        return "exit"
    return ""


def stop_wine_prefix(env=None):
    """Stops the Wine server of the prefix that env (or this process's
    environment) names, if one runs, and with it every program of that
    prefix."""
    env = os.environ if env is None else env
    if not env.get("WINEPREFIX"):
        return
    try:
        subprocess.run(["wineserver", "--kill"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20,
                       check=False)
    except (OSError, subprocess.TimeoutExpired):
        pass


def _stop_group(process):
    """Stops a step's process group: asked first, then killed, so that
    nothing it started outlives it, even what ignores the request."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=10)
            return
        except subprocess.TimeoutExpired:
            pass


def _tail(path, lines=40):
    try:
        return "\n".join(Path(path).read_text(errors="replace").splitlines()[-lines:])
    except OSError:
        return ""


def bounded(seconds, what, argv, *, log_to=None, append=False, quiet=False, env=None, cwd=None,
            stdin=None, messages=None):
    """Runs argv as the step WHAT within SECONDS and returns its status, or
    STALLED when it was stopped at the bound. With log_to, its output goes
    to that file (after what it holds, with append), whose end is shown when
    the step fails; with stdin, an open file, it reads that file as its
    input; quiet logs nothing while all goes well. The step's messages go to
    standard error, or to the stream messages."""
    argv = [str(a) for a in argv]
    command = " ".join(argv)
    say = messages or sys.stderr
    if not quiet:
        log(f"{what}: started (bound {seconds} s)", say)
    started = time.monotonic()
    output = open(log_to, "ab" if append else "wb") if log_to else None
    # A process group of its own, not a session: a step keeps the terminal,
    # so an interrupt typed there reaches it and this script alike.
    process = subprocess.Popen(argv, env=env, cwd=cwd, stdin=stdin, stdout=output,
                               stderr=subprocess.STDOUT if output else None, process_group=0)
    try:
        status = process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        status = STALLED
    except BaseException:
        _stop_group(process)
        stop_wine_prefix(env)
        raise
    finally:
        if output:
            output.close()
    took = time.monotonic() - started
    if status == STALLED and process.returncode is None:
        _stop_group(process)
        stop_wine_prefix(env)
        if log_to:
            print(_tail(log_to), file=say)
        log(f"{what}: STALLED", say)
        print(f"STALLED: {what} did not end within {seconds} s; it and every process it started "
              f"were stopped. It was waiting for: {command}", file=say, flush=True)
        return STALLED
    if status != 0:
        if log_to:
            print(_tail(log_to), file=say)
        log(f"{what}: FAILED after {took:.0f} s, status {status}: {command}", say)
    elif not quiet:
        log(f"{what}: ended after {took:.0f} s", say)
    return status


class StepFailed(Exception):
    """A step that Steps.run was asked to check failed; the message says
    which, how, and where its output is."""


class Steps:
    """The outside programs of a script or check, each a bounded step whose
    output (standard output and error together) goes to a log of its own in
    the folder logs, numbered in order unless the step names its log."""

    def __init__(self, logs, env=None, messages=None):
        self.logs = Path(logs)
        self.logs.mkdir(parents=True, exist_ok=True)
        self.env, self.messages, self.count = env, messages, 0

    def run(self, seconds, what, argv, *, log=None, append=False, cwd=None, stdin=None, env=None,
            wine="", check=False, quiet=False):
        """Runs argv as the step what; returns its status and output, whose
        file is then last_log. With check, a status other than 0 raises
        StepFailed. A Windows program (wine "any", or "start" for one whose
        work must not be done twice, such as an install) that met Wine's own
        fault is started again as tests/harness.hpp says: wine "start" only
        when the fault came before the program ran."""
        self.count += 1
        log = Path(log) if log else self.logs / \
            f"{self.count:02}-{re.sub(r'[^A-Za-z0-9]+', '-', what)[:40]}.log"
        log.parent.mkdir(parents=True, exist_ok=True)
        for start in range(1, MOST_STARTS + 1):
            if stdin:
                stdin.seek(0)
            before = log.stat().st_size if append and log.exists() else 0
            status = bounded(seconds, what, argv, log_to=log, append=append, cwd=cwd, stdin=stdin,
                             env=env or self.env, messages=self.messages, quiet=quiet)
            with open(log, "rb") as written:
                written.seek(before)
                output = written.read().decode(errors="replace")
            fault = wine_fault(status, output) if wine else ""
            if not fault or (fault == "exit" and wine == "start") or start == MOST_STARTS:
                break
            why = ("it died before the program ran" if fault == "start" else
                   "its exit failed in the Linux loader after the program ended")
            print(f"start {start} of at most {MOST_STARTS} of {what} was Wine's fault: {why}; "
                  "started again", file=self.messages or sys.stderr, flush=True)
        self.last_log = log
        if check and status != 0:
            raise StepFailed(f"{what} failed (" + (f"Wine's {fault} fault at every start; " if
                                                     fault else "") +
                             f"exit status {status}; its output is in {log})")
        return status, output


def windows_program(seconds, argv):
    """Runs a Windows test program under Wine (argv: scripts/wine, the
    program, its arguments), each start within seconds, started again as
    tests/harness.hpp says when Wine's own fault ended it; prints its output
    and returns its status."""
    with tempfile.TemporaryDirectory() as logs:
        status, output = Steps(logs).run(seconds, Path(str(argv[1])).name, argv, wine="any",
                                         quiet=True)
    print(output, end="", flush=True)
    return status


def wine_environment(prefix, env=None):
    """The environment of programs run in the given prefix; Wine's own
    settings are those of scripts/wine."""
    env = dict(os.environ if env is None else env)
    env["WINEPREFIX"] = str(Path(prefix).resolve())  # Wine takes only an absolute path
    return env


def make_wine_prefix(steps, log=None):
    """Makes the Wine prefix that the environment of steps names, and waits
    until its first run has ended: a boot's first-run messages would
    otherwise mix with a program's output. With log, both steps write to
    that file, after what it holds."""
    steps.run(300, "making the Wine prefix", [WINE, "wineboot", "--init"], log=log, append=True,
              wine="any", check=True)
    steps.run(60, "the end of the prefix's first run", ["wineserver", "--wait"], log=log,
              append=True, check=True)


def start_wine_prefix(prefix, env=None, messages=None):
    """Makes the prefix and starts one persistent server, with its services,
    for everything run in it after: otherwise each program starts them, and
    one that starts just as the last server exits loses its connection ("wine
    client error: recvmsg: Connection reset by peer"). The server of a run
    that was killed is stopped first: it would never end by itself, and the
    wait for the first run would wait for it. Wine's own messages go to
    PREFIX.log. Returns False, having said why, when a step failed."""
    env = wine_environment(prefix, env)
    prefix = Path(prefix)
    prefix.parent.mkdir(parents=True, exist_ok=True)
    wine_log = Path(f"{prefix}.log")
    wine_log.unlink(missing_ok=True)
    stop_wine_prefix(env)
    steps = Steps(prefix.parent, env, messages)
    try:
        make_wine_prefix(steps, wine_log)
        steps.run(60, "starting the Wine server", ["wineserver", "--persistent"], log=wine_log,
                  append=True, check=True)
        steps.run(300, "starting Wine's services", [WINE, "wineboot"], log=wine_log, append=True,
                  wine="any", check=True)
    except StepFailed as failure:
        print(failure, file=messages or sys.stderr)
        stop_wine_prefix(env)
        return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    verbs = parser.add_subparsers(dest="verb", required=True)
    step = verbs.add_parser("bounded", help="run a command as a bounded step")
    step.add_argument("--log", help="the file for the command's output")
    step.add_argument("--quiet", action="store_true", help="log nothing while all goes well")
    step.add_argument("seconds", type=int)
    step.add_argument("what")
    step.add_argument("command", nargs=argparse.REMAINDER)
    program = verbs.add_parser("windows-program", help="run a Windows test program under Wine")
    program.add_argument("seconds", type=int, help="the bound of each start")
    program.add_argument("command", nargs=argparse.REMAINDER)
    prefix = verbs.add_parser("wine-prefix", help="start or stop a Wine prefix's server")
    prefix.add_argument("action", choices=["start", "stop"])
    prefix.add_argument("prefix")
    packages = verbs.add_parser("packages", help="the Debian packages of the parts named")
    packages.add_argument("parts", nargs="*")
    args = parser.parse_args()
    # A stop asked of this script stops the step it waits for too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    try:
        if args.verb == "bounded":
            if not args.command:
                parser.error("bounded needs a command")
            return bounded(args.seconds, args.what, args.command, log_to=args.log,
                           quiet=args.quiet)
        if args.verb == "windows-program":
            return windows_program(args.seconds, args.command)
        if args.verb == "packages":
            try:
                print(" ".join(debian_packages(*args.parts)))
            except KeyError as error:
                parser.error(error.args[0])
            return 0
        if args.action == "start":
            return 0 if start_wine_prefix(args.prefix) else 1
        stop_wine_prefix(wine_environment(args.prefix))
        return 0
    except KeyboardInterrupt:
        return 130


if __name__ == "__main__":
    sys.exit(main())
