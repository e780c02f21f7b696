#!/usr/bin/env bash
# Sets up, builds and runs the game: a window where there is a display, the headless demo
# where there is none. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$BUILD_DIR/busparking" "$@"
fi
exec "$BUILD_DIR/busparking" --headless "$@"
