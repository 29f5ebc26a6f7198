#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those that are missing.
# Usage: scripts/install-deps.sh build|test|demo|windows|bench
set -euo pipefail

build=(build-essential cmake pkg-config git nlohmann-json3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev
       libgtk-layer-shell-dev libx11-dev libegl-dev libidn2-dev libpsl-dev publicsuffix librsvg2-bin imagemagick openssl)
# hunspell-pt-br: the dictionary the pages' text fields are checked against.
runtime=(xvfb xauth dbus dbus-x11 python3 openbox x11-utils x11-apps xdotool xcompmgr hsetroot iproute2 hunspell-pt-br)
tests=(libgtest-dev clang libclang-rt-14-dev python3-pytest python3-dbus python3-gi gir1.2-gtk-3.0 desktop-file-utils
       python3-pytest-timeout wmctrl g++-mingw-w64-x86-64-posix wine wine64 nsis
       nodejs sway swaybg grim wtype tint2 xfce4-panel xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
       lintian appstream man-db strace libglib2.0-bin
       chromium)  # a browser with the DevTools protocol, for the Windows test kit's checks
# The Windows client's cross build and its installer (the WebView2 SDK comes
# from NuGet through the .NET SDK's dotnet, which the machines carry).
windows=(cmake make librsvg2-bin imagemagick nlohmann-json3-dev g++-mingw-w64-x86-64-posix nsis xxd publicsuffix)
# The browser the benchmarks compare the client with.
bench=(chromium libxext-dev)

case "${1:-test}" in
  build) wanted=("${build[@]}") ;;
  demo) wanted=("${build[@]}" "${runtime[@]}") ;;
  test) wanted=("${build[@]}" "${runtime[@]}" "${tests[@]}") ;;
  windows) wanted=("${windows[@]}") ;;
  bench) wanted=("${build[@]}" "${runtime[@]}" "${bench[@]}") ;;
  *) echo "usage: $0 build|test|demo|windows|bench" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
