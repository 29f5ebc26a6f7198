#!/usr/bin/env bash
# Where the hidden client's wake-ups go, per process and thread (see
# bench/hidden_wakeups.py).
# Usage: bench/hidden_wakeups.sh demo|ticking|still|none [seconds] [hold seconds] [tavoru]
#   (default 30 s; tavoru defaults to BUILD-dev's, which is built first)
# Runs through bench/isolated_session.sh. Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=${1:?demo, ticking, still or none}
client=$(realpath "${4:-$root/BUILD-dev/tavoru}")
export PYTHONDONTWRITEBYTECODE=1

"$root/scripts/demo.sh" --build-only
exec "$root/bench/isolated_session.sh" /usr/bin/python3 "$root/bench/hidden_wakeups.py" "$client" \
  "$root/BUILD-dev/devserver" "$page" "${2:-30}" "${3:-0}"
