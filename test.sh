#!/usr/bin/env bash
# Builds and runs the whole suite twice: a normal build with g++, and a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both must pass.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
configure "$ROOT/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEEKWELL_BENCH=OFF \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
configure "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DSEEKWELL_BENCH=OFF -DSEEKWELL_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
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
