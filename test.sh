#!/usr/bin/env bash
# Builds and runs the whole suite twice: an optimised build with g++, and a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both must pass.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
# The g++ build is the shipped optimisation (Release, -O3) with assertions left on (no NDEBUG),
# so what the player runs is what the suite tests; the tests' own code there is built at -O1,
# which takes two thirds of the time to compile and runs the game's -O3 code all the same. The
# sanitizer build compiles without optimisation and keeps line tables for its reports. Without
# ccache (a fresh machine) the sanitizer build precompiles the common headers, which shortens it
# by a fifth, and the g++ build those of the tests (another third off their compile); with ccache
# neither does: ccache would not reuse compilations that read a precompiled header. The game's
# layers in the g++ build never do, so that a file missing an include of its own still fails.
pch=OFF
if [ -n "${CCACHE_DISABLE:-}" ] || ! command -v ccache >/dev/null; then pch=ON; fi
configure "$ROOT/build/test" -DCMAKE_BUILD_TYPE=Release -DSEEKWELL_BENCH=OFF \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_FLAGS_RELEASE=-O3 -DCMAKE_CXX_FLAGS_RELEASE=-O3 \
  -DSEEKWELL_TEST_CODE_FLAGS=-O1 -DSEEKWELL_PCH_TESTS=$pch
configure "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DSEEKWELL_BENCH=OFF -DSEEKWELL_SANITIZE=ON \
  -DSEEKWELL_PCH=$pch -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS_DEBUG=-O0 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -gline-tables-only"
cmake --build "$ROOT/build/test" -j "$JOBS"
cmake --build "$ROOT/build/asan" -j "$JOBS"
# Leak detection is on; scripts/lsan.supp lists the one leak inside a library we use.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
echo "=== optimised build (g++ -O3, assertions on) ==="
(cd "$ROOT/build/test" && ctest -j "$JOBS" --output-on-failure "$@") || status=1
echo "=== sanitizer build (clang, ASan + UBSan) ==="
(cd "$ROOT/build/asan" && ctest -j "$JOBS" --output-on-failure "$@") || status=1
# The browser build's check, only where its libraries were built already (./web.sh once): it
# builds the page and plays it in headless Chromium. A fresh clone (CI) skips it, and so does a
# run that picks tests (arguments for ctest).
if [ $# -eq 0 ] && [ -f "$ROOT/build/web-deps/prefix/lib/libSDL2.a" ] && command -v emcc >/dev/null && command -v chromium >/dev/null; then
  echo "=== browser build (emscripten, headless Chromium) ==="
  "$ROOT/web.sh" --test || status=1
fi
exit $status
