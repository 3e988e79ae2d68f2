#!/usr/bin/env bash
# Kill trials: the bot plays on a real save (--autoplay --bot-save) and is killed with SIGKILL
# at a random moment; the save is read as it lies on disk, the game is started again on it,
# and the two are compared. Every trial must leave a readable save (no prefs.db moved aside as
# corrupt) whose level, coins, hints and lives the restart keeps as they were, and progress
# never goes back from one trial to the next. Prints one summary line.
#
#   scripts/kill-trial.sh [TRIALS] [EXE]     default: 50 trials, build/test/seekwell
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
trials="${1:-50}"
exe="${2:-$ROOT/build/test/seekwell}"
[ -x "$exe" ] || { echo "no game at $exe (build it first: ./test.sh or cmake --build build/test)"; exit 2; }
command -v sqlite3 >/dev/null || { echo "needs the sqlite3 shell (Debian package sqlite3)"; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/seekwell-kill-XXXXXX")"
trap 'rm -rf "$work"' EXIT
save="$work/save"
export SDL_AUDIODRIVER=dummy

# The values a restart must keep, as one line (empty fields for keys not written yet).
values() {
  sqlite3 -batch "$save/prefs.db" "select
    (select value from prefs where key='knorvix_seekwell_level') || ' ' ||
    ifnull((select value from prefs where key='savedata_coins_counter'), '-') || ' ' ||
    ifnull((select value from prefs where key='korvix_seekwell_booster_hint'), '-') || ' ' ||
    ifnull((select value from prefs where key='savedata_life_counter'), '-');" 2>/dev/null || echo "unreadable"
}
level_of() { echo "${1%% *}"; }

kept=0 lost=0 corrupt=0 rolledback=0 nokill=0
first_level="" last_level=0
for ((i = 1; i <= trials; i++)); do
  # Up to 4 s of play: the start-up, the first levels, their saves, in any phase.
  delay=$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 0.2 + rand() * 3.8 }')
  "$exe" --headless --autoplay 100000 --bot-save --save-dir "$save" --seed "$i" >"$work/play.log" 2>&1 &
  pid=$!
  sleep "$delay"
  if kill -KILL "$pid" 2>/dev/null; then :; else nokill=$((nokill + 1)); fi
  wait "$pid" 2>/dev/null || true

  on_disk="$(values)"
  if [ "$(sqlite3 -batch "$save/prefs.db" 'pragma integrity_check' 2>&1)" != "ok" ]; then
    corrupt=$((corrupt + 1))
    echo "trial $i: prefs.db does not pass the integrity check after the kill at ${delay}s"
  fi
  # The restart: the game opens on the save and quits (saving) after a few frames.
  "$exe" --headless --frames 10 --save-dir "$save" --seed "$i" >"$work/restart.log" 2>&1 || true
  after="$(values)"
  if ls "$save"/prefs.db.corrupt-* >/dev/null 2>&1; then
    corrupt=$((corrupt + 1))
    echo "trial $i: the restart moved prefs.db aside as unreadable"
    rm -f "$save"/prefs.db.corrupt-*
  fi
  if [ "$on_disk" = "$after" ] && [ "$on_disk" != "unreadable" ]; then
    kept=$((kept + 1))
  else
    lost=$((lost + 1))
    echo "trial $i (kill at ${delay}s): on disk '$on_disk', after the restart '$after'"
  fi
  level="$(level_of "$after")"
  [ -n "$first_level" ] || first_level="$level"
  if [[ "$level" =~ ^[0-9]+$ ]]; then
    if [ "$level" -lt "$last_level" ]; then
      rolledback=$((rolledback + 1))
      echo "trial $i: level went back from $last_level to $level"
    fi
    last_level="$level"
  fi
done
echo "kill trials: $kept of $trials kept every saved value through kill -9 and restart" \
  "($lost changed, $corrupt unreadable, $rolledback rolled back, $nokill ended before the kill);" \
  "level ${first_level:-?} -> $last_level"
[ "$lost" -eq 0 ] && [ "$corrupt" -eq 0 ] && [ "$rolledback" -eq 0 ]
