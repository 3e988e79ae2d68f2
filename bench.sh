#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs each; every figure is printed beside its reference.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
configure "$ROOT/build/bench" -DCMAKE_BUILD_TYPE=Release -DSEEKWELL_TESTS=OFF -DSEEKWELL_BENCH=ON
cmake --build "$ROOT/build/bench" -j "$JOBS"
for exe in "$ROOT"/build/bench/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "=== $(basename "$exe") ==="
  (cd "$ROOT/build/bench" && "$exe" "$@")
done
