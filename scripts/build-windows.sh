#!/usr/bin/env bash
# Cross-builds the Windows client with mingw-w64 into BUILD-windows/:
# tavoru.exe, WebView2Loader.dll beside it, and the installer
# tavoru-windows.exe. Installs the Debian packages it needs; the WebView2 SDK
# comes from NuGet through `dotnet` (pinned version, checked SHA-512), libidn2
# from Debian's source package (scripts/build-idn2-windows.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/BUILD-windows"
"$root/scripts/install-deps.sh" windows
idn2=$("$root/scripts/build-idn2-windows.sh")
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTAVORU_BUILD_TESTS=OFF -DTAVORU_IDN2_PREFIX="$idn2" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
for file in tavoru.exe WebView2Loader.dll tavoru-windows.exe; do
  [ -f "$build/$file" ] || { echo "missing $build/$file" >&2; exit 1; }
  echo "$build/$file"
done
