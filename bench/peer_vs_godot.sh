#!/usr/bin/env bash
# The side-by-side scene workload in both engines, in one X server, taking turns: each round runs
# Godot 3 (GLES3, then GLES2) and then our peer_scene (OpenGL), with llvmpipe's default thread
# count and with LP_NUM_THREADS=2, and our software renderer once (offscreen). The machine is
# shared, so single timings are noisy: every figure is the median over the rounds, and each is
# printed as a ratio against Godot's from the same run (lower is better), never as pass/fail.
#
#   bench/peer_vs_godot.sh BUILD_DIR        (./bench.sh peer builds and calls this)
#   ROUNDS=3 FRAMES=600 bench/peer_vs_godot.sh build/bench
#
# Godot is Debian's godot3 3.2.3, used only as a timing reference; its side of the workload is
# the project in ../shared/bench/godot3 (copied into the build folder, so that both engines read
# the same asset files and nothing is written beside the original).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$(cd "${1:?build folder}" && pwd)"
ROUNDS="${ROUNDS:-3}"
FRAMES="${FRAMES:-600}"
PEER_DIR="${SEEKWELL_GODOT_PEER:-$HERE/../../shared/bench/godot3}"
[ -d "$PEER_DIR" ] || PEER_DIR=/work/shared/bench/godot3
ASSETS="$BUILD/peer-assets"
OUT="$(mktemp -d)"
XPID=""
cleanup() { [ -n "$XPID" ] && kill "$XPID" 2>/dev/null; rm -rf "$OUT"; }
trap cleanup EXIT

if [ ! -f "$ASSETS/item5.png" ]; then
  mkdir -p "$ASSETS"
  python3 "$HERE/peer_gen_assets.py" "$ASSETS" >/dev/null
fi

godot=1
if ! command -v godot3-runner >/dev/null && [ "$(id -u)" = 0 ]; then
  echo "installing Debian's godot3-runner (the timing reference)" >&2
  apt-get install -y -qq godot3-runner >/dev/null 2>&1 || true
fi
if ! command -v godot3-runner >/dev/null; then
  echo "godot3-runner is not installed (apt-get install godot3-runner): our figures only, no ratios" >&2
  godot=0
fi
if [ "$godot" = 1 ]; then
  rm -rf "$BUILD/godot3-peer"
  mkdir -p "$BUILD/godot3-peer"
  cp -r "$PEER_DIR/project" "$BUILD/godot3-peer/"
  mkdir -p "$BUILD/godot3-peer/project/assets"
  cp "$ASSETS"/*.png "$BUILD/godot3-peer/project/assets/"
fi

unset LP_NUM_THREADS
# One X server for every GL run of both engines.
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { DISPLAY_NUM=$n; break; }
done
Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
sleep 1
export DISPLAY=":$DISPLAY_NUM"

# run LABEL JSON_FILE COMMAND... : one run under /usr/bin/time, its last JSON line with the
# label and the peak memory added, appended to JSON_FILE.
run() {
  local label="$1" file="$2"; shift 2
  local tf="$OUT/time" log="$OUT/log"
  if ! /usr/bin/time -v -o "$tf" "$@" >"$log" 2>&1; then
    echo "$label: failed" >&2
    tail -n 5 "$log" >&2
    return 0
  fi
  python3 - "$label" "$log" "$tf" >>"$file" <<'PY'
import json, sys
label, log, tf = sys.argv[1:4]
lines = [l for l in open(log, errors="replace") if l.startswith("{")]
if not lines:
    sys.exit(0)
d = json.loads(lines[-1])
d["label"] = label
for l in open(tf):
    if "Maximum resident set size" in l:
        d["max_rss_kB"] = int(l.rsplit(":", 1)[1])
print(json.dumps(d))
PY
}

godot_run() {  # godot_run LABEL DRIVER [VAR=VALUE...]
  local label="$1" driver="$2" home="$OUT/xdg"
  shift 2
  rm -rf "$home"
  mkdir -p "$home"
  run "$label" "$OUT/all.jsonl" env "$@" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    LANG=en_US.UTF-8 godot3-runner --video-driver "$driver" --audio-driver Dummy --fixed-fps 60 \
    --path "$BUILD/godot3-peer/project" -- --items=300 --frames="$FRAMES" --launch-ms="$(date +%s%3N)"
}

ours_run() {  # ours_run LABEL [VAR=VALUE...]
  local label="$1"; shift
  run "$label" "$OUT/all.jsonl" env "$@" "$BUILD/bench/peer_scene" --assets "$ASSETS" --frames "$FRAMES" \
    --launch-ms "$(date +%s%3N)"
}

for r in $(seq 1 "$ROUNDS"); do
  echo "round $r of $ROUNDS" >&2
  for lp in default 2; do
    lpenv=()
    [ "$lp" = default ] || lpenv=("LP_NUM_THREADS=$lp")
    if [ "$godot" = 1 ]; then
      godot_run "godot-gles3-lp$lp" GLES3 "${lpenv[@]}"
      godot_run "godot-gles2-lp$lp" GLES2 "${lpenv[@]}"
    fi
    ours_run "seekwell-gl-lp$lp" "${lpenv[@]}"
  done
  ours_run "seekwell-software" SDL_VIDEODRIVER=offscreen
done

python3 - "$OUT/all.jsonl" "$ROUNDS" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
def med(label, key):
    v = [r[key] for r in rows if r["label"] == label and isinstance(r.get(key), (int, float)) and r[key] >= 0]
    return statistics.median(v) if v else None
def fmt(x, unit):
    return "n/a" if x is None else f"{x:.2f} {unit}" if unit != "MB" else f"{x / 1024:.0f} MB"
def line(what, ours, ref, refname, unit, target=None):
    ratio = "n/a" if ours is None or not ref else f"{ours / ref:.2f}"
    t = f" (target <= {target})" if target is not None else ""
    print(f"  {what}: seekwell {fmt(ours, unit)}, {refname} {fmt(ref, unit)}, ratio {ratio}{t}")
print(f"=== side-by-side scene, seekwell / Godot 3.2, medians of {sys.argv[2]} interleaved rounds, one X server (llvmpipe) ===")
for lp in ("default", "2"):
    g3, g2 = med(f"godot-gles3-lp{lp}", "frame_ms_mean"), med(f"godot-gles2-lp{lp}", "frame_ms_mean")
    gl = [x for x in (g3, g2) if x is not None]
    better = min(gl) if gl else None
    name = "Godot " + ("GLES3" if better is not None and better == g3 else "GLES2")
    ours = f"seekwell-gl-lp{lp}"
    print(f" llvmpipe threads {lp}:")
    line("mean frame", med(ours, "frame_ms_mean"), better, f"{name} (the better renderer)", "ms", 0.5)
    line("p95 frame", med(ours, "frame_ms_p95"), med(f"godot-{name.split()[1].lower()}-lp{lp}", "frame_ms_p95") if gl else None, name, "ms")
    line("first frame from launch", med(ours, "startup_wall_ms_from_launch"), med(f"godot-gles3-lp{lp}", "startup_wall_ms_from_launch"), "Godot GLES3", "ms")
    line("peak RSS", med(ours, "max_rss_kB"), med(f"godot-gles3-lp{lp}", "max_rss_kB"), "Godot GLES3", "MB")
    line("tap query, 10,000 back to back", med(ours, "batch_query_us"), med(f"godot-gles3-lp{lp}", "batch_query_us_physics"), "Godot physics query", "us", 0.5)
    line("tap query in a frame", med(ours, "query_us_in_frame_mean"), med(f"godot-gles3-lp{lp}", "query_us_in_frame_mean"), "Godot physics query", "us")
g = [x for x in (med("godot-gles3-lpdefault", "frame_ms_mean"), med("godot-gles2-lpdefault", "frame_ms_mean")) if x is not None]
print(" software renderer (no GL), offscreen:")
line("mean frame", med("seekwell-software", "frame_ms_mean"), min(g) if g else None, "Godot's better GL frame (default threads)", "ms")
mism = sum(r.get("query_mismatches", 0) for r in rows if r["label"].startswith("seekwell"))
print(f"  our tap answers that differ from a plain polygon walk: {mism}")
PY
