#!/usr/bin/env bash
# The client hidden all day: how fast a later start, a tray click or the tray
# menu's "Abrir" shows the main window with its page drawn, and what the
# hidden client costs (CPU, wake-ups, PSS) beside chromium --app and the
# engine alone with the same two pages. Prints the
# figures and the targets. See bench/hidden_client.py.
# Usage: bench/hidden_client.sh [runs] [hidden runs] [other client...]
#   (default 5 starts with 3 shows each, 2 starts left hidden; other clients,
#   other builds' tavoru, are measured in turn with BUILD-dev's)
# Builds BUILD-dev and runs through bench/isolated_session.sh. Not part of
# the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
hidden_runs=${2:-2}
clients="$root/BUILD-dev/tavoru"
for other in "${@:3}"; do clients="$clients,$(realpath "$other")"; done
python=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1

"$root/scripts/install-deps.sh" bench
"$root/scripts/demo.sh" --build-only
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o "$root/BUILD-dev/bench-paint-probe" "$root/bench/paint_probe.c" $(pkg-config --cflags --libs x11 xext)
"$root/bench/build_engine_window.sh"

exec "$root/bench/isolated_session.sh" "$python" "$root/bench/hidden_client.py" "$clients" \
  "$root/BUILD-dev/devserver" "$(command -v chromium)" "$root/BUILD-dev/bench-paint-probe" "$runs" "$hidden_runs" \
  "$root/BUILD-dev/bench-engine-window"
