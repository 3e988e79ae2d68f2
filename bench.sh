#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs each; every figure is printed beside its reference.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
configure "$ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DSEEKWELL_TESTS=OFF -DSEEKWELL_BENCH=ON
cmake --build "$ROOT/build/bench" -j "$JOBS"

# ./bench.sh peer: only the side-by-side scene workload, against Godot 3 running the same workload
# in the same X server, interleaved rounds, medians, ratios (bench/peer_vs_godot.sh).
if [ "${1:-}" = "peer" ]; then
  exec "$ROOT/bench/peer_vs_godot.sh" "$ROOT/build/bench"
fi
for exe in "$ROOT"/build/bench/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "=== $(basename "$exe") ==="
  # The window loop: OpenGL in an X server of its own at 1920x1080 (where the pacing of a real
  # window shows), then the software renderer offscreen at 1280x720.
  if [ "$(basename "$exe")" = bench_window_loop ] && command -v xvfb-run >/dev/null; then
    (cd "$ROOT/build/bench" && xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" --size 1920x1080 && \
      SDL_VIDEODRIVER=offscreen "$exe")
    continue
  fi
  # Level loading is measured on the OpenGL renderer: under a display, or xvfb-run's.
  if [ "$(basename "$exe")" = bench_startup ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    (cd "$ROOT/build/bench" && xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@")
    continue
  fi
  (cd "$ROOT/build/bench" && "$exe" "$@")
done
