# Shared by play.sh, test.sh and bench.sh: install what is missing, then configure a build folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/deps/install.sh"
JOBS="${JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1

# configure DIR [cmake args...]: configures once; later runs only rebuild.
configure() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  fi
}
