# Sourced by the scripts: runs each step of a script with a bound on its
# time, and logs when it starts and ends, so that a run that stalls ends by
# itself and says where it stood.

# Prints a line stamped with the time of day.
log() {
  echo "[$(date +%T)] $*"
}

# Stops the Wine server of WINEPREFIX, if one runs, and with it every
# program of that prefix: its services, and programs that a stalled step
# left behind in sessions of their own, where no signal to the step reaches.
stop_wine_prefix() {
  if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null; then
    timeout --kill-after=5 20 wineserver --kill 2>/dev/null || true
  fi
}

# bounded [--log FILE] SECONDS WHAT COMMAND...: runs COMMAND, logging its
# start and end as WHAT; with --log, its output goes to FILE, whose end is
# shown when the step fails. When it has not ended within SECONDS, it is
# stopped with everything it started, so is the Wine server of WINEPREFIX,
# and the step fails with a message naming WHAT: the run stops there,
# instead of waiting until the time of the machine it runs on is up. The
# command's own failure is returned as its status.
bounded() {
  local output=/dev/stdout
  if [ "$1" = --log ]; then
    output=$2
    shift 2
  fi
  local seconds=$1 what=$2
  shift 2
  local started=$SECONDS status=0 pid=''
  log "$what: started (bound ${seconds} s)"
  # timeout runs the command in a process group of its own, which it stops
  # as a whole at the bound. That group is not the terminal's, so an
  # interrupt reaches only this script: it passes it on.
  trap '[ -z "$pid" ] || kill -TERM -- "-$pid" 2>/dev/null; stop_wine_prefix; exit 130' INT TERM
  if [ "$output" = /dev/stdout ]; then
    timeout --kill-after=10 "$seconds" "$@" 0<&0 &
  else
    timeout --kill-after=10 "$seconds" "$@" 0<&0 >"$output" 2>&1 &
  fi
  pid=$!
  wait "$pid" || status=$?
  trap - INT TERM
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    stop_wine_prefix
    [ "$output" = /dev/stdout ] || tail -n 40 "$output" >&2
    log "$what: STALLED" >&2
    echo "STALLED: $what did not end within ${seconds} s; it and every process it started" \
      "were stopped. It was waiting for: $*" >&2
    return 1
  fi
  if [ "$status" != 0 ]; then
    [ "$output" = /dev/stdout ] || tail -n 40 "$output" >&2
    log "$what: FAILED after $((SECONDS - started)) s, status $status" >&2
    return "$status"
  fi
  log "$what: ended after $((SECONDS - started)) s"
}
