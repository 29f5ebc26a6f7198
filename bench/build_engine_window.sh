#!/usr/bin/env bash
# Builds bench/engine_window.c, the benches' bare engine, into BUILD-dev.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/BUILD-dev"
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o "$root/BUILD-dev/bench-engine-window" "$root/bench/engine_window.c" \
  $(pkg-config --cflags --libs webkit2gtk-4.1)
