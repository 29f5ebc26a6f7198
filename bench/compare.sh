#!/usr/bin/env bash
# The client side by side with chromium --app on the devserver's main page,
# and the bare web engine in a window of its own as a yardstick:
# start-up time to the main page's load event and PSS over all processes
# (medians over the runs), and the round trip of a page command. Prints the
# figures and their ratios against the targets.
# Usage: bench/compare.sh [runs] [calls]   (default 5 runs, 1000 calls; 0 calls: no round trips)
# Builds BUILD-dev and runs through bench/isolated_session.sh. Not part of
# the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
calls=${2:-1000}
python=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1

"$root/scripts/install-deps.sh" bench
"$root/scripts/demo.sh" --build-only
"$root/bench/build_engine_window.sh"

exec "$root/bench/isolated_session.sh" "$python" "$root/bench/compare.py" "$root/BUILD-dev/tavoru" \
  "$root/BUILD-dev/devserver" "$(command -v chromium)" "$runs" "$calls" "$root/BUILD-dev/bench-engine-window"
