#!/usr/bin/env bash
# The desktop session the backend's tests run in, as ctest fixtures use it:
#   session.sh start DIR         a virtual X display, a window manager and a
#                                private session bus, left running; DIR keeps
#                                their addresses and process ids
#   session.sh run DIR TEST...   TEST in that session, with fresh per-user folders
#   session.sh stop DIR          ends what start started
# The bus lists no service folders (tests/e2e/support/session-bus.conf), so
# nothing on the machine is activated into it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command=$1
dir=$2
shift 2

# Each program's process id is kept in DIR/<program>.pid; a process is ended
# only while it still is that program, as an id left by an earlier run may
# have gone to another since.
stop() {
  for pid_file in "$dir"/*.pid; do
    [ -f "$pid_file" ] || continue
    pid=$(cat "$pid_file")
    [ "$(ps -o comm= -p "$pid" 2>/dev/null)" = "$(basename "$pid_file" .pid)" ] && kill "$pid" 2>/dev/null
    rm -f "$pid_file"
  done
}

# Waits until the program writes its address into FILE (one write of one
# line), or gives up after ten seconds.
wait_for_line() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "session.sh: nothing in $1 after ten seconds" >&2
  return 1
}

case "$command" in
  start)
    mkdir -p "$dir"
    stop  # what an interrupted run may have left
    rm -f "$dir/display" "$dir/bus"
    # Each in a session of its own with its output in DIR, so that ctest,
    # which waits for the output of what it starts, does not wait for them.
    setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" \
      </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/Xvfb.pid"
    wait_for_line "$dir/display"
    display=":$(cat "$dir/display")"
    setsid dbus-daemon --nofork --config-file="$root/tests/e2e/support/session-bus.conf" --print-address=3 \
      3>"$dir/bus" </dev/null >"$dir/dbus.log" 2>&1 &
    echo $! >"$dir/dbus-daemon.pid"
    wait_for_line "$dir/bus"
    DISPLAY=$display setsid openbox --sm-disable </dev/null >"$dir/openbox.log" 2>&1 &
    echo $! >"$dir/openbox.pid"
    for _ in $(seq 100); do
      DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.1
    done
    ;;
  run)
    [ -s "$dir/display" ] && [ -s "$dir/bus" ] || { echo "session.sh: no session in $dir" >&2; exit 1; }
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    DISPLAY=":$(cat "$dir/display")" DBUS_SESSION_BUS_ADDRESS="$(cat "$dir/bus")" \
      HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
      XDG_CACHE_HOME="$scratch/cache" "$@"
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: session.sh start|run|stop DIR [TEST...]" >&2
    exit 2
    ;;
esac
