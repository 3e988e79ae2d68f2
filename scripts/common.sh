# Shared by play.sh, test.sh and bench.sh: install what is missing, then configure a build folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/deps/install.sh"
JOBS="${JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1

# configure DIR [cmake args...]: configures a build folder; later runs with the same arguments
# only rebuild. The arguments are kept in the folder: when they differ (a script changed its
# flags), the cache is dropped and the folder configured afresh, so no value of the old
# arguments lingers in it. Objects are kept; the build recompiles what the new flags change.
configure() {
  local dir="$1"; shift
  local args_file="$dir/.seekwell-configure-args"
  local wanted
  wanted="$(printf '%s\n' "$@")"
  # Editors find the compile commands at the root: those of the first folder configured.
  [ -e "$ROOT/compile_commands.json" ] || ln -sfn "${dir#"$ROOT"/}/compile_commands.json" "$ROOT/compile_commands.json"
  if [ -f "$dir/build.ninja" ] && [ -f "$args_file" ] && [ "$(cat "$args_file")" = "$wanted" ]; then
    return 0
  fi
  if [ -f "$dir/CMakeCache.txt" ]; then
    echo "== $dir: configure arguments changed, configuring afresh"
    rm -f "$dir/CMakeCache.txt" "$args_file"
  fi
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  mkdir -p "$dir"
  printf '%s\n' "$wanted" > "$args_file"
}
