#!/usr/bin/env bash
# Cross-builds the Windows client (scripts/build-windows.sh), the Windows
# pieces and their tests with mingw-w64, and runs the tests under Wine on a
# virtual X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/BUILD-win32"
jobs=$(nproc)

export HOME="$build/wine/home"
export WINEPREFIX="$build/wine/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"

# A fresh prefix takes a while to boot: it does so while the code compiles.
# A crash must end the program, not wait on a dialog.
boot_prefix() {
  wineboot --init
  wineserver -w
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
  wineserver -w
  wineserver -p
}
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

boot_log="$build/wine/boot.log"
mkdir -p "$build/wine"
boot_prefix >"$boot_log" 2>&1 &
boot=$!

# The shipped client and its installer first: the tests start them.
"$root/scripts/build-windows.sh" >/dev/null
cmake -S "$root/tests/win32" -B "$build"\
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTAVORU_CLIENT_BUILD="$root/BUILD-windows" >/dev/null
cmake --build "$build" -j "$jobs"

if ! wait "$boot"; then
  cat "$boot_log" >&2
  echo "the Wine prefix did not boot" >&2
  exit 1
fi

# The first GUI program of a session starts Wine's desktop process; one
# program does that before the tests start in parallel.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -e
  wine "$1/tavoru_handoff_peer.exe" app.tavoru.warm-up >/dev/null 2>&1 || true
  ctest --test-dir "$1" --output-on-failure -j "$2"
' run-tests "$build" "$jobs"
