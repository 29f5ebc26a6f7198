#!/usr/bin/env bash
# The demo: builds the client (BUILD-dev) against the demo Tavoru service on
# loopback and runs both. With a display, the windows appear and the script
# waits for the client to end. Without one, a short scenario runs under Xvfb
# and leaves screenshots in BUILD-dev/screenshots/.
#   scripts/demo.sh               build and run
#   scripts/demo.sh --build-only  build BUILD-dev and stop
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
python=/usr/bin/python3
build="$root/BUILD-dev"
export PYTHONDONTWRITEBYTECODE=1

if [ "${1:-}" = "--headless-scenario" ]; then
  . "$root/scripts/window-manager.sh"
  start_window_manager
  # A wallpaper, so that the widgets' transparency shows in the screenshots.
  mkdir -p "$build/screenshots"
  wallpaper="$build/papel-de-parede.png"
  # hsetroot also publishes the wallpaper for the compositing manager.
  convert -size 1920x1080 gradient:'#1e3a5f-#0f766e' "$wallpaper" && hsetroot -fill "$wallpaper" >/dev/null || true
  # A compositing manager, without which an X server cannot show through the
  # transparent parts of the widget window.
  xcompmgr >/dev/null 2>&1 &
  compositor_pid=$!
  trap 'kill "$window_manager_pid" "$compositor_pid" 2>/dev/null || true' EXIT
  "$python" "$root/devserver/demo_scenario.py" "$build/tavoru" "$build/devserver" "$build/screenshots"
  exit 0
fi

"$root/scripts/install-deps.sh" demo
cert=$("$python" "$root/devserver/devserver.py" setup --dir "$build/devserver")
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORU_BUILD_TESTS=OFF \
  -DTAVORU_SERVICE_ORIGIN=https://127.0.0.1:8443 -DTAVORU_ALTERNATE_ORIGIN=https://localhost:8443 \
  -DTAVORU_TEST_ORIGIN=https://127.0.0.2:8443 -DTAVORU_POPUP_HOSTS="127.0.0.3;127.0.0.4" \
  -DTAVORU_DEV_CERTIFICATE="$cert" >/dev/null
cmake --build "$build" --target tavoru -j"$(nproc)"
[ "${1:-}" = "--build-only" ] && exit 0

display_usable() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket="$WAYLAND_DISPLAY"
    [ "${socket#/}" != "$socket" ] || socket="${XDG_RUNTIME_DIR:-/nonexistent}/$socket"
    [ -S "$socket" ] && return 0
  fi
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if display_usable; then
  "$python" "$root/devserver/devserver.py" serve --dir "$build/devserver" &
  devserver_pid=$!
  trap 'kill "$devserver_pid" 2>/dev/null || true; wait "$devserver_pid" 2>/dev/null || true' EXIT
  # The demo keeps its state files and launch-at-login entry in its own profile.
  profile="$build/perfil"
  mkdir -p "$profile/config" "$profile/data"
  echo "Tavoru demo: the client is starting; quit it from its tray menu (Sair) or with Ctrl+C."
  XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" "$build/tavoru" || true
else
  echo "No display found: running the demo scenario under Xvfb."
  dbus-run-session --config-file="$root/tests/e2e/support/session-bus.conf" -- \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --headless-scenario
fi
