#!/usr/bin/env bash
# Builds the game (Release) and its Debian package: build/release/seekwell_VERSION_ARCH.deb.
# Install it with: sudo apt-get install ./build/release/seekwell_*.deb
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
configure "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DSEEKWELL_TESTS=OFF -DSEEKWELL_BENCH=OFF
cmake --build "$ROOT/build/release" -j "$JOBS"
cd "$ROOT/build/release" && cpack -G DEB
