#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs each; every figure is printed beside its reference.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
configure "$ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DSEEKWELL_TESTS=OFF -DSEEKWELL_BENCH=ON
cmake --build "$ROOT/build/bench" -j "$JOBS"

# ./bench.sh peer: only the side-by-side scene workload, with its assets made at benchmark time,
# offscreen (software renderer) and under xvfb-run (llvmpipe, default threads and 2 threads).
# Each run prints one JSON line; the peak memory comes from /usr/bin/time -v.
if [ "${1:-}" = "peer" ]; then
  assets="$ROOT/build/bench/peer-assets"
  if [ ! -f "$assets/item5.png" ]; then
    mkdir -p "$assets"
    python3 "$ROOT/bench/peer_gen_assets.py" "$assets" >/dev/null
  fi
  peer_run() {  # peer_run LABEL COMMAND...
    local label="$1"; shift
    local rss json
    rss="$(mktemp)"
    json="$("$@" /usr/bin/time -v -o "$rss" "$ROOT/build/bench/bench/peer_scene" --assets "$assets" \
              --launch-ms "$(date +%s%3N)" | tail -n 1)" || { echo "$label: failed"; rm -f "$rss"; return 0; }
    local kb
    kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$rss")"
    rm -f "$rss"
    echo "=== peer_scene ($label) ==="
    echo "${json%\}},\"max_rss_kB\":${kb:-0}}"
  }
  peer_run "offscreen" env SDL_VIDEODRIVER=offscreen
  if command -v xvfb-run >/dev/null; then
    peer_run "xvfb-run, default llvmpipe threads" xvfb-run -a -s "-screen 0 1280x1024x24"
    peer_run "xvfb-run, LP_NUM_THREADS=2" env LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x1024x24"
  fi
  echo "targets: first frame under 300 ms, mean frame under 4 ms, in-frame query under 10 us, peak RSS under 150 MB"
  exit 0
fi
for exe in "$ROOT"/build/bench/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "=== $(basename "$exe") ==="
  (cd "$ROOT/build/bench" && "$exe" "$@")
done
