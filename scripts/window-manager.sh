# Sourced by the scripts that run the client on a private X server.
# start_window_manager [log]: starts openbox in the background, stops it when
# the calling shell exits, and waits until it manages the screen.
start_window_manager() {
  openbox --sm-disable >"${1:-/dev/null}" 2>&1 &
  window_manager_pid=$!
  trap 'kill "$window_manager_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
}
