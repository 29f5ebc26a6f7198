#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test: unit tests (plain and
# sanitized), fuzz targets, the end-to-end suite of the Linux client, the
# Linux package's checks, the Windows pieces under Wine, and the Windows test
# kit's checks (tests/windows-kit/check-here.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The one tool that is not a Debian package: the Windows part fetches the
# WebView2 SDK from NuGet with it. Said up front rather than after the Linux
# tests have run.
if ! command -v dotnet >/dev/null; then
  echo "scripts/test.sh: the Windows tests need the .NET SDK's dotnet on PATH" >&2
  exit 1
fi
"$root/scripts/install-deps.sh" test
"$root/tests/run-unit.sh"
if [ -x "$root/tests/e2e/run.sh" ]; then
  echo "== end-to-end tests (Linux client)"
  "$root/tests/e2e/run.sh"
fi
echo "== the Linux package"
"$root/tests/package/run.sh"
if [ -x "$root/tests/win32/run.sh" ]; then
  echo "== Windows pieces under Wine"
  "$root/tests/win32/run.sh"
fi
echo "== the Windows test kit, as far as Linux goes"
"$root/tests/windows-kit/check-here.sh"
echo "== all tests passed"
