#!/usr/bin/env bash
# The client hidden all day beside chromium --app and the engine alone with
# the same two pages, in one table: idle CPU, wake-ups, PSS/USS, a later
# start's page drawn, cold start to first paint, and the machine's load
# beside them; then the targets. See bench/hidden_client.py.
# Usage: bench/hidden_client.sh [runs] [hidden runs] [other client...]
#   (default 5 starts with 3 shows each, 3 rounds at rest; other clients,
#   other builds' tavoru, are measured in turn with BUILD-dev's)
# Builds BUILD-dev and runs through bench/isolated_session.sh. Not part of
# the tests. On a shared machine, pin it to quiet cores:
#   taskset -c 0-3 bench/hidden_client.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
hidden_runs=${2:-3}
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
