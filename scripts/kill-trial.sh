#!/usr/bin/env bash
# Kill trials: the bot plays on a real save (--autoplay --bot-save) and is killed with SIGKILL
# at a random moment; the save is read as it lies on disk, the game is started again on it,
# and the two are compared. Every trial must leave a readable save (no prefs.db moved aside as
# corrupt) whose level, coins, hints and lives the restart keeps as they were, and progress
# never goes back from one trial to the next.
#
# The level in progress too: the next trial's bot presses Play on the save the kill left, and
# the game must resume exactly the level that lies on disk (its finds, time left and stars, as
# the game logs them when it resumes), never one that was not in progress and never a
# different state; nothing the player found and the game saved is lost. A level is credited
# at most once over all the trials (the win's coins and the next level are one commit).
# Prints one summary line; exit status 1 when any trial broke a rule.
#
#   scripts/kill-trial.sh [TRIALS] [EXE]     default: 100 trials, build/test/seekwell
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
trials="${1:-100}"
exe="${2:-$ROOT/build/test/seekwell}"
[ -x "$exe" ] || { echo "no game at $exe (build it first: ./test.sh or cmake --build build/test)"; exit 2; }
command -v sqlite3 >/dev/null || { echo "needs the sqlite3 shell (Debian package sqlite3)"; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/seekwell-kill-XXXXXX")"
trap 'rm -rf "$work"' EXIT
save="$work/save"
export SDL_AUDIODRIVER=dummy

q() { sqlite3 -batch "$save/prefs.db" "$1" 2>/dev/null || echo "unreadable"; }

# The values a restart must keep, as one line (empty fields for keys not written yet).
values() {
  q "select
    (select value from prefs where key='knorvix_seekwell_level') || ' ' ||
    ifnull((select value from prefs where key='savedata_coins_counter'), '-') || ' ' ||
    ifnull((select value from prefs where key='korvix_seekwell_booster_hint'), '-') || ' ' ||
    ifnull((select value from prefs where key='savedata_life_counter'), '-');"
}
level_of() { echo "${1%% *}"; }

# The level in progress as it lies on disk: "level found total timer stars", or "none".
in_progress() {
  local state
  state="$(q "select value from prefs where key='knorvix_seekwell_game_state'")"
  [ "$state" = "0" ] || { echo "none"; return; }
  q "select
    (select value from prefs where key='knorvix_seekwell_level') || '|' ||
    ifnull((select value from prefs where key='korvix_seekwell_active_item_names_on_start'), '') || '|' ||
    ifnull((select value from prefs where key='korvix_seekwell_active_item_names'), '') || '|' ||
    ifnull((select value from prefs where key='korvix_seekwell_timer'), 0) || '|' ||
    ifnull((select value from prefs where key='korvix_seekwell_stars'), 0);" |
    awk -F'|' '{ n = ($2 == "") ? 0 : split($2, s, ","); m = ($3 == "") ? 0 : split($3, r, ",");
                 printf "%s %d %d %s %s\n", $1, n - m, n, $4, $5 }'
}

kept=0 lost=0 corrupt=0 rolledback=0 nokill=0
resumed=0 wrong=0 afresh=0 guided=0 unreached=0 twice=0
first_level="" last_level=0 before="none"
: >"$work/credits"
for ((i = 1; i <= trials; i++)); do
  # Up to 4 s of play: the start-up, the first levels, their saves, in any phase.
  delay=$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 0.2 + rand() * 3.8 }')
  "$exe" --headless --autoplay 100000 --bot-save --save-dir "$save" --seed "$i" >"$work/play.log" 2>&1 &
  pid=$!
  sleep "$delay"
  if kill -KILL "$pid" 2>/dev/null; then :; else nokill=$((nokill + 1)); fi
  wait "$pid" 2>/dev/null || true

  # What this run did with the level the last kill left in progress.
  if [ "$before" != "none" ]; then
    read -r blevel bfound btotal btimer bstars <<<"$before"
    line="$(grep -m1 -E "\] level [0-9]+ resumed: |starts afresh" "$work/play.log" || true)"
    if [ -z "$line" ]; then
      unreached=$((unreached + 1))  # killed before Play: the same state is still on disk
    elif [[ "$line" == *"first level's guidance"* ]]; then
      guided=$((guided + 1))        # the first level starts afresh by design
    elif [[ "$line" == *"starts afresh"* ]]; then
      afresh=$((afresh + 1))
      echo "trial $i: the level in progress on disk ($before) was not resumed: $line"
    else
      got="$(sed -E 's/.*level ([0-9]+) resumed: ([0-9]+) of ([0-9]+) found, (-?[0-9]+) s left, ([0-9]+) stars.*/\1 \2 \3 \4 \5/' <<<"$line")"
      if [ "$got" = "$blevel $bfound $btotal $btimer $bstars" ]; then
        resumed=$((resumed + 1))
      else
        wrong=$((wrong + 1))
        echo "trial $i: on disk level/found/of/time/stars '$before', resumed as '$got'"
      fi
    fi
  elif grep -q "was in progress: resuming it" "$work/play.log"; then
    wrong=$((wrong + 1))
    echo "trial $i: a level was resumed though none was in progress on disk"
  fi
  grep -oE "\[FinishReward\] level [0-9]+ won" "$work/play.log" | awk '{ print $3 }' >>"$work/credits" || true

  on_disk="$(values)"
  if [ "$(sqlite3 -batch "$save/prefs.db" 'pragma integrity_check' 2>&1)" != "ok" ]; then
    corrupt=$((corrupt + 1))
    echo "trial $i: prefs.db does not pass the integrity check after the kill at ${delay}s"
  fi
  before="$(in_progress)"
  # The restart: the game opens on the save and quits (saving) after a few frames.
  "$exe" --headless --frames 10 --save-dir "$save" --seed "$i" >"$work/restart.log" 2>&1 || true
  after="$(values)"
  if ls "$save"/prefs.db.corrupt-* >/dev/null 2>&1; then
    corrupt=$((corrupt + 1))
    echo "trial $i: the restart moved prefs.db aside as unreadable"
    rm -f "$save"/prefs.db.corrupt-*
  fi
  if [ "$on_disk" = "$after" ] && [ "$on_disk" != "unreadable" ] && [ "$before" = "$(in_progress)" ]; then
    kept=$((kept + 1))
  else
    lost=$((lost + 1))
    echo "trial $i (kill at ${delay}s): on disk '$on_disk' / '$before', after the restart '$after' / '$(in_progress)'"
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
twice="$(sort -n "$work/credits" | uniq -d | wc -l)"
[ "$twice" -eq 0 ] || echo "levels credited twice: $(sort -n "$work/credits" | uniq -d | tr '\n' ' ')"
echo "kill trials: $kept of $trials kept every saved value through kill -9 and restart" \
  "($lost changed, $corrupt unreadable, $rolledback rolled back, $nokill ended before the kill);" \
  "$resumed levels resumed exactly as saved ($wrong otherwise, $afresh good saves not resumed," \
  "$guided first levels restarted by design, $unreached killed before Play);" \
  "$(wc -l <"$work/credits") wins credited, $twice twice; level ${first_level:-?} -> $last_level"
[ "$lost" -eq 0 ] && [ "$corrupt" -eq 0 ] && [ "$rolledback" -eq 0 ] && [ "$wrong" -eq 0 ] && [ "$afresh" -eq 0 ] &&
  [ "$twice" -eq 0 ]
