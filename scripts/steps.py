#!/usr/bin/env python3
"""Bounded steps and Wine prefixes: the one place where the project's
scripts and checks wait on another program.

A bounded step runs a command in a process group of its own, logs its start
and end with the time of day, and stops it, with everything it started, when
it has not ended within its bound. A step stopped so fails with a message
that begins "STALLED:" and names the step and the command it waited for, so
a run that stalls ends by itself and says where it stood. When the
environment names a Wine prefix, that prefix's server is stopped too: a
prefix's programs live in sessions of their own, out of a signal's reach.

Python scripts import it; shell scripts (through steps.sh) and CMake scripts
(through scripts.cmake) run it:

  steps.py bounded [--log FILE] [--quiet] SECONDS WHAT COMMAND...
  steps.py wine-prefix start|stop PREFIX
"""

import argparse
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

# The status of a step stopped at its bound, as timeout(1) gives it.
STALLED = 124


def log(message):
    """Prints a line stamped with the time of day on standard error."""
    print(f"[{time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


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
            stdin=None):
    """Runs argv as the step WHAT within SECONDS and returns its status, or
    STALLED when it was stopped at the bound. With log_to, its output goes
    to that file (after what it holds, with append), whose end is shown when
    the step fails; with stdin, an open file, it reads that file as its
    input; quiet logs nothing while all goes well."""
    argv = [str(a) for a in argv]
    command = " ".join(argv)
    if not quiet:
        log(f"{what}: started (bound {seconds} s)")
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
            print(_tail(log_to), file=sys.stderr)
        log(f"{what}: STALLED")
        print(f"STALLED: {what} did not end within {seconds} s; it and every process it started "
              f"were stopped. It was waiting for: {command}", file=sys.stderr, flush=True)
        return STALLED
    if status != 0:
        if log_to:
            print(_tail(log_to), file=sys.stderr)
        log(f"{what}: FAILED after {took:.0f} s, status {status}: {command}")
    elif not quiet:
        log(f"{what}: ended after {took:.0f} s")
    return status


def wine_environment(prefix, env=None):
    """The environment of programs run in the given prefix. What Wine reports
    as an error (its err channel, which costs nothing until something fails)
    stays on; winemenubuilder, which would copy every Start-menu shortcut into
    the desktop menus of the machine, stays off."""
    env = dict(os.environ if env is None else env)
    env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all,err+all",
               WINEDLLOVERRIDES="winemenubuilder.exe=d")
    return env


def start_wine_prefix(prefix, env=None):
    """Makes the prefix and starts one persistent server, with its services,
    for everything run in it after: otherwise each program starts them, and
    one that starts just as the last server exits loses its connection ("wine
    client error: recvmsg: Connection reset by peer"), and a boot's
    first-run messages would mix with a program's output. The server of a
    run that was killed is stopped first: it would never end by itself, and
    the wait below would wait for it. Wine's own messages go to
    PREFIX.log. Returns False, having said why, when a step failed."""
    env = wine_environment(prefix, env)
    prefix = Path(prefix)
    prefix.parent.mkdir(parents=True, exist_ok=True)
    wine_log = Path(f"{prefix}.log")
    wine_log.unlink(missing_ok=True)
    stop_wine_prefix(env)
    steps = [(300, "making the Wine prefix", ["wineboot", "--init"]),
             (60, "the end of the prefix's first run", ["wineserver", "--wait"]),
             (60, "starting the Wine server", ["wineserver", "--persistent"]),
             (300, "starting Wine's services", ["wineboot"])]
    for seconds, what, argv in steps:
        if bounded(seconds, what, argv, log_to=wine_log, append=True, env=env) != 0:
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
    prefix = verbs.add_parser("wine-prefix", help="start or stop a Wine prefix's server")
    prefix.add_argument("action", choices=["start", "stop"])
    prefix.add_argument("prefix")
    args = parser.parse_args()
    # A stop asked of this script stops the step it waits for too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    try:
        if args.verb == "bounded":
            if not args.command:
                parser.error("bounded needs a command")
            return bounded(args.seconds, args.what, args.command, log_to=args.log,
                           quiet=args.quiet)
        if args.action == "start":
            return 0 if start_wine_prefix(args.prefix) else 1
        stop_wine_prefix(wine_environment(args.prefix))
        return 0
    except KeyboardInterrupt:
        return 130


if __name__ == "__main__":
    sys.exit(main())
