#!/usr/bin/env bash
# The client side by side with chromium --app on the devserver's main page,
# and the bare web engine in a window of its own as a yardstick:
# start-up time to the main page's load event and PSS over all processes
# (medians over the runs), and the round trip of a page command. Prints the
# figures and their ratios against the targets.
# Usage: bench/compare.sh [runs] [calls]   (default 5 runs, 1000 calls; 0 calls: no round trips)
# Builds BUILD-dev. Without a display it runs on its own X server, window
# manager and session bus; as root also in a network namespace of its own,
# so that a devserver of a concurrent test run cannot take its ports. Not
# part of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
calls=${2:-1000}
python=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1

case "${TAVORU_BENCH_STAGE:-}" in
  "")
    "$root/scripts/install-deps.sh" bench
    "$root/scripts/demo.sh" --build-only
    # shellcheck disable=SC2046
    cc -O2 -Wall -Wextra -o "$root/BUILD-dev/bench-engine-window" "$root/bench/engine_window.c" \
      $(pkg-config --cflags --libs webkit2gtk-4.1)
    if [ "$(id -u)" -eq 0 ]; then
      exec env TAVORU_BENCH_STAGE=network unshare --net "$0" "$runs" "$calls"
    fi
    exec env TAVORU_BENCH_STAGE=display "$0" "$runs" "$calls"
    ;;
  network)
    ip link set lo up
    exec env TAVORU_BENCH_STAGE=display "$0" "$runs" "$calls"
    ;;
  display)
    if [ -z "${DISPLAY:-}" ]; then
      exec env TAVORU_BENCH_STAGE=session \
        dbus-run-session --config-file="$root/tests/e2e/support/session-bus.conf" -- \
        xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$runs" "$calls"
    fi
    ;;
  session)
    . "$root/scripts/window-manager.sh"
    start_window_manager
    ;;
esac

"$python" "$root/bench/compare.py" "$root/BUILD-dev/tavoru" "$root/BUILD-dev/devserver" "$(command -v chromium)" \
  "$runs" "$calls" "$root/BUILD-dev/bench-engine-window"
