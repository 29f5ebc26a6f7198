#!/usr/bin/env bash
# Runs a benchmark command on a machine of its own, as far as it matters:
# without a display on its own X server, window manager and session bus; as
# root also in a network namespace of its own, so that a devserver of a
# concurrent test run cannot take its ports.
# Usage: bench/isolated_session.sh COMMAND [ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

case "${TAVORU_BENCH_STAGE:-}" in
  "")
    if [ "$(id -u)" -eq 0 ]; then
      exec env TAVORU_BENCH_STAGE=network unshare --net "$0" "$@"
    fi
    exec env TAVORU_BENCH_STAGE=display "$0" "$@"
    ;;
  network)
    ip link set lo up
    exec env TAVORU_BENCH_STAGE=display "$0" "$@"
    ;;
  display)
    if [ -z "${DISPLAY:-}" ]; then
      exec env TAVORU_BENCH_STAGE=session \
        dbus-run-session --config-file="$root/tests/e2e/support/session-bus.conf" -- \
        xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
    fi
    ;;
  session)
    . "$root/scripts/window-manager.sh"
    start_window_manager
    ;;
esac

unset TAVORU_BENCH_STAGE
"$@"
