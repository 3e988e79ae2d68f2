#!/usr/bin/env bash
# Builds and runs the whole suite twice: an optimised build with g++, and a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both must pass.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
# The g++ build is the shipped optimisation (Release, -O3) with assertions left on (no NDEBUG),
# so what the player runs is what the suite tests. The sanitizer build compiles without
# optimisation and keeps line tables for its reports. Without ccache (a fresh machine) it
# precompiles the common headers, which shortens it by a fifth; with ccache it does not: ccache
# would not reuse compilations that read a precompiled header. The g++ build never does, so
# that a file missing an include of its own still fails there.
pch=OFF
if [ -n "${CCACHE_DISABLE:-}" ] || ! command -v ccache >/dev/null; then pch=ON; fi
configure "$ROOT/build/test" -DCMAKE_BUILD_TYPE=Release -DSEEKWELL_BENCH=OFF \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_FLAGS_RELEASE=-O3 -DCMAKE_CXX_FLAGS_RELEASE=-O3
configure "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DSEEKWELL_BENCH=OFF -DSEEKWELL_SANITIZE=ON \
  -DSEEKWELL_PCH=$pch -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS_DEBUG=-O0 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -gline-tables-only"
cmake --build "$ROOT/build/test" -j "$JOBS"
cmake --build "$ROOT/build/asan" -j "$JOBS"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
echo "=== optimised build (g++ -O3, assertions on) ==="
(cd "$ROOT/build/test" && ctest -j "$JOBS" --output-on-failure "$@") || status=1
echo "=== sanitizer build (clang, ASan + UBSan) ==="
(cd "$ROOT/build/asan" && ctest -j "$JOBS" --output-on-failure "$@") || status=1
exit $status
