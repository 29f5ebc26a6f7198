#!/usr/bin/env bash
# Cross-builds the Windows client with mingw-w64 into BUILD-windows/:
# tavoru.exe, WebView2Loader.dll beside it, and the installer
# tavoru-windows.exe. Installs the Debian packages it needs; the WebView2 SDK
# comes from NuGet through `dotnet` (pinned version, checked SHA-512), libidn2
# from Debian's source package (scripts/build-idn2-windows.sh).
#
#   scripts/build-windows.sh [cmake options]   the production build
#   scripts/build-windows.sh --kit             BUILD-windows/tavoru-windows-kit.zip: a test build
#                                              on the devserver's loopback origins, the devserver,
#                                              the Windows driver (tests/windows-kit) and LEIA-ME.txt
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/BUILD-windows"
kit=false
if [ "${1:-}" = "--kit" ]; then
  kit=true
  shift
fi
"$root/scripts/install-deps.sh" windows
idn2=$("$root/scripts/build-idn2-windows.sh")

if ! $kit; then
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTAVORU_BUILD_TESTS=OFF -DTAVORU_IDN2_PREFIX="$idn2" "$@" >/dev/null
  cmake --build "$build" -j "$(nproc)"
  for file in tavoru.exe WebView2Loader.dll tavoru-windows.exe; do
    [ -f "$build/$file" ] || { echo "missing $build/$file" >&2; exit 1; }
    echo "$build/$file"
  done
  exit 0
fi

# The test build: the same origins as the Linux end-to-end build, and the
# devserver's certificate compiled in as the only one it trusts beyond the
# system's. Its own folder, so that it never stands in for the production build.
test_build="$build/kit-build"
certificates="$test_build/devserver"
cert=$(PYTHONDONTWRITEBYTECODE=1 python3 "$root/devserver/devserver.py" setup --dir "$certificates")
cmake -S "$root" -B "$test_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTAVORU_BUILD_TESTS=OFF -DTAVORU_IDN2_PREFIX="$idn2" \
  -DTAVORU_SERVICE_ORIGIN=https://127.0.0.1:8443 -DTAVORU_ALTERNATE_ORIGIN=https://localhost:8443 \
  -DTAVORU_TEST_ORIGIN=https://127.0.0.2:8443 -DTAVORU_POPUP_HOSTS="127.0.0.3;127.0.0.4" \
  -DTAVORU_DEV_CERTIFICATE="$cert" "$@" >/dev/null
cmake --build "$test_build" --target tavoru -j "$(nproc)"
exec python3 "$root/tests/windows-kit/make_kit.py" --client "$test_build" --certificates "$certificates" \
  --output "$build/tavoru-windows-kit.zip"
