#!/usr/bin/env bash
# The game in a browser: installs what is missing, builds the WebAssembly libraries from
# Debian's source packages (once, cached in build/web-deps), builds the game with emscripten in
# build/web and prints the command that serves the page on 127.0.0.1.
#   ./web.sh           build, then print the serve command
#   ./web.sh --test    build, then play the page in headless Chromium (web/check.py)
#   ./web.sh --serve   build, then serve the page on http://127.0.0.1:8080/
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
JOBS="${JOBS:-$(nproc)}"
export JOBS
"$ROOT/deps/install.sh"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
web_packages=(emscripten dpkg-dev chromium python3-websocket)
missing=()
for pkg in "${web_packages[@]}"; do dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg"); done
# Source packages need a deb-src line: the same archive as the binary packages.
src_list=/etc/apt/sources.list.d/seekwell-deb-src.sources
need_update=0
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "== enabling Debian source packages ($src_list)"
  # The main archive's stanza only: the security archive keeps no sources here.
  awk 'BEGIN{RS="";ORS="\n\n"} /Types: deb\n/ && $0 !~ /security/ {sub(/Types: deb\n/,"Types: deb-src\n"); print}' \
    /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src_list" >/dev/null
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  $SUDO apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian's node runs emscripten's tools only with its own modules on the path (acorn).
export NODE_PATH=/usr/share/nodejs
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
"$ROOT/web/deps.sh" "$ROOT/build/web-deps"

dir="$ROOT/build/web"
args="-DCMAKE_BUILD_TYPE=Release -DSEEKWELL_TESTS=OFF -DSEEKWELL_BENCH=OFF
-DCMAKE_TOOLCHAIN_FILE=$ROOT/web/toolchain.cmake -DSEEKWELL_WEB_PREFIX=$ROOT/build/web-deps/prefix"
if ! [ -f "$dir/build.ninja" ] || [ "$(cat "$dir/.seekwell-configure-args" 2>/dev/null)" != "$args" ]; then
  rm -f "$dir/CMakeCache.txt"
  # shellcheck disable=SC2086
  cmake -S "$ROOT" -B "$dir" -G Ninja $args
  printf '%s' "$args" > "$dir/.seekwell-configure-args"
fi
cmake --build "$dir" -j "$JOBS" --target seekwell_page

serve="python3 -m http.server 8080 --bind 127.0.0.1 --directory $dir/page"
case "${1:-}" in
  --test) exec /usr/bin/python3 "$ROOT/web/check.py" --page "$dir/page" --out "$dir/check" ;;
  --serve) echo "Serving on http://127.0.0.1:8080/"; exec $serve ;;
  *) echo "The page is ready. Serve it with:"; echo "  $serve   # then open http://127.0.0.1:8080/" ;;
esac
