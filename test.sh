#!/usr/bin/env bash
# Builds and runs the whole suite twice: a normal build with g++, and a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both must pass.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
# Both builds compile without optimisation: the suite is fast either way, and on a two-core
# machine compiling dominates the run. The sanitizer build keeps line tables for its reports.
configure "$ROOT/build/test" -DCMAKE_BUILD_TYPE=Debug -DSEEKWELL_BENCH=OFF \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0
configure "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DSEEKWELL_BENCH=OFF -DSEEKWELL_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS_DEBUG=-O0 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -gline-tables-only"
cmake --build "$ROOT/build/test" -j "$JOBS"
cmake --build "$ROOT/build/asan" -j "$JOBS"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
echo "=== normal build (g++) ==="
(cd "$ROOT/build/test" && ctest -j "$JOBS" --output-on-failure "$@") || status=1
echo "=== sanitizer build (clang, ASan + UBSan) ==="
(cd "$ROOT/build/asan" && ctest -j "$JOBS" --output-on-failure "$@") || status=1
exit $status
