#!/usr/bin/env bash
# Builds the game (Release) and starts it; every argument is passed on to the game.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
configure "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DSEEKWELL_TESTS=OFF -DSEEKWELL_BENCH=OFF
cmake --build "$ROOT/build/release" -j "$JOBS" --target seekwell seekwell_data
exec "$ROOT/build/release/seekwell" "$@"
