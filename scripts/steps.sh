# Sourced by the shell scripts: their bounded steps, Wine prefixes and
# Debian packages, from scripts/steps.py, which says what a bounded step
# does.

steps_py=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/steps.py
# The interpreter itself, asked once: python3 on the PATH may be a version
# manager's shim, which takes a second to start, and every step starts one.
steps_python=$(timeout 60 python3 -c 'import sys; print(sys.executable)')

# Prints a line stamped with the time of day.
log() {
  echo "[$(date +%T)] $*"
}

# bounded [--log FILE] [--quiet] SECONDS WHAT COMMAND...: COMMAND as the
# step WHAT, stopped with everything it started, and named, at the bound.
# A stop or an interrupt that reaches the script is passed on to the step.
bounded() {
  local pid status=0
  "$steps_python" "$steps_py" bounded "$@" 0<&0 &
  pid=$!
  trap 'kill -TERM "$pid" 2>/dev/null; wait "$pid"; exit 130' INT TERM
  wait "$pid" || status=$?
  trap - INT TERM
  return "$status"
}

# Starts the Wine prefix that WINEPREFIX names, with one server for all
# that runs in it; stop_wine_prefix stops that server and its programs.
start_wine_prefix() {
  "$steps_python" "$steps_py" wine-prefix start "$WINEPREFIX"
}
stop_wine_prefix() {
  [ -z "${WINEPREFIX:-}" ] || "$steps_python" "$steps_py" wine-prefix stop "$WINEPREFIX"
}

# packages PART...: the Debian packages of the parts (scripts/debian-packages).
packages() {
  "$steps_python" "$steps_py" packages "$@"
}
