#!/usr/bin/env bash
# Start-up time to the main page and memory (PSS summed over the client's
# processes) against the devserver under Xvfb; prints each run and the median.
# Usage: bench/startup_memory.sh [runs]   (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
export PYTHONDONTWRITEBYTECODE=1

"$root/scripts/demo.sh" --build-only
exec dbus-run-session --config-file="$root/tests/e2e/support/session-bus.conf" -- \
  xvfb-run -a -s "-screen 0 1920x1080x24" \
  /usr/bin/python3 "$root/bench/startup_memory.py" "$root/BUILD-dev/tavoru" "$root/BUILD-dev/devserver" "$runs"
