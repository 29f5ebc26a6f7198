#!/usr/bin/env bash
# Checks the Windows test kit as far as a Linux machine can: the driver's
# WebSocket and tool-output layers, its cases and DevTools layer in a headless
# Chromium on the devserver's pages, the Windows side of the system cases
# played by a stand-in (right answers pass, wrong ones fail), the kit's build
# and layout, and, under Wine, that the kit's client
# starts and the driver reports the missing WebView2 Runtime and exits non-zero.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/tests/windows-kit"
export PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here/driver:$here/tests"
scratch=$(mktemp -d /tmp/tavoru-kit-check.XXXXXX)
trap 'WINEPREFIX="$scratch/wine" wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

echo "== kit: WebSocket client and Windows tool outputs"
(cd "$here" && python3 -m unittest -q tests.test_websocket tests.test_windows_tools)

echo "== kit: the cases in headless Chromium (the Windows side played by a stand-in)"
# The devserver listens on fixed loopback ports: as root, in a network of its own.
isolate=()
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
  isolate=(unshare --net -- sh -c 'ip link set lo up && exec "$@"' isolate)
fi
(cd "$here" && timeout 400 "${isolate[@]}" python3 -m unittest -q tests.test_page_cases tests.test_system_cases \
  2>"$scratch/chromium.log") || {
  grep -v '^\[' "$scratch/chromium.log" | tail -40 >&2
  exit 1
}

echo "== kit: build and layout"
"$root/scripts/build-windows.sh" --kit >/dev/null
kit="$root/BUILD-windows/tavoru-windows-kit.zip"
(cd "$here" && python3 check_kit.py "$kit" "$root/BUILD-windows/tavoru.exe")

echo "== kit: under Wine, no WebView2 Runtime"
python3 -m zipfile -e "$kit" "$scratch/unpacked"
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" HOME="$scratch"
wineboot --init >/dev/null 2>&1 && wineserver -w
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
status=0
output=$(timeout 120 xvfb-run -a python3 "$scratch/unpacked/tavoru-windows-kit/driver/run.py" --lancador wine \
  --relatorio "$scratch/report" 2>&1) || status=$?
echo "$output" | sed 's/^/  /'
if [ "$status" -ne 2 ] || ! grep -q "WebView2 Runtime da Microsoft não está instalado" <<<"$output"; then
  echo "check-here: expected the driver to report the missing runtime and exit 2 (got $status)" >&2
  exit 1
fi
echo "== kit: all checks passed"
