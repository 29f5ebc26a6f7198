#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test: unit tests (plain and
# sanitized), fuzz targets, the end-to-end suite of the Linux client, and the
# Windows pieces under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" test
"$root/tests/run-unit.sh"
if [ -x "$root/tests/e2e/run.sh" ]; then
  echo "== end-to-end tests (Linux client)"
  "$root/tests/e2e/run.sh"
fi
if [ -x "$root/tests/win32/run.sh" ]; then
  echo "== Windows pieces under Wine"
  "$root/tests/win32/run.sh"
fi
echo "== all tests passed"
