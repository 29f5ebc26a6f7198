#!/usr/bin/env bash
# End-to-end tests of the Linux client: builds it against the devserver's
# loopback origins (BUILD-e2e), then runs the pytest suite under Xvfb with
# openbox and a private D-Bus session bus. Extra arguments go to pytest.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
python=${TAVORU_PYTHON:-/usr/bin/python3}
build="$root/BUILD-e2e"

if [ "${1:-}" != "--inside-session" ]; then
  "$root/scripts/install-deps.sh" test
  cert=$(PYTHONDONTWRITEBYTECODE=1 "$python" "$root/devserver/devserver.py" setup --dir "$build/devserver")
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVORU_BUILD_TESTS=ON \
    -DTAVORU_SERVICE_ORIGIN=https://127.0.0.1:8443 -DTAVORU_ALTERNATE_ORIGIN=https://localhost:8443 \
    -DTAVORU_TEST_ORIGIN=https://127.0.0.2:8443 -DTAVORU_POPUP_HOSTS="127.0.0.3;127.0.0.4" \
    -DTAVORU_TEST_HOSTING_HOSTS=127.0.0.4 -DTAVORU_DEV_CERTIFICATE="$cert" >/dev/null
  cmake --build "$build" --target tavoru gtk_backend_tests -j"$(nproc)"
  export TAVORU_BINARY="$build/tavoru" TAVORU_DEVSERVER_CERT_DIR="$build/devserver"
  # The demo service listens on fixed loopback ports. Run as root (as in CI),
  # the suite gets a network of its own, so that runs side by side and the
  # machine's own services never meet.
  isolate=()
  if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
    isolate=(unshare --net -- sh -c 'ip link set lo up && exec "$@"' isolate)
  fi
  # The whole run is bounded; each test also has its own limit below.
  exec "${isolate[@]}" timeout --kill-after=20 840 \
    dbus-run-session --config-file="$root/tests/e2e/support/session-bus.conf" -- \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --inside-session "$@"
fi
shift

. "$root/scripts/window-manager.sh"
start_window_manager /tmp/tavoru-e2e-openbox.$$.log

cd "$root"
status=0
# The backend's own tests on the real engine, in the session ctest gives
# them (tests/gtk_backend/session.sh).
ctest --test-dir "$build" -L gtk_backend --output-on-failure || status=$?
PYTHONDONTWRITEBYTECODE=1 "$python" -m pytest -q -p no:cacheprovider --timeout=180 "${@:-$root/tests/e2e}" || status=$?
exit "$status"
