#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, ASan + UBSan) in build/fuzz and runs each for a given
# time, starting from a seed corpus made from the shipped files. Prints one summary line.
#
#   fuzz/run.sh [SECONDS_EACH] [HARNESS...]     default: 60 seconds, every harness
#
# The corpus grows in build/fuzz/corpus/<harness>; a crash leaves its input in
# build/fuzz/crashes/<harness>/ (replay: build/fuzz/fuzz/<harness> FILE).
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
seconds="${1:-60}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(fuzz_bundle fuzz_tables fuzz_resume fuzz_ticks)
B="$ROOT/build/fuzz"
configure "$B" -DCMAKE_BUILD_TYPE=Debug -DSEEKWELL_FUZZ=ON -DSEEKWELL_TESTS=OFF -DSEEKWELL_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only"
cmake --build "$B" -j "$JOBS" --target fuzz_all

# Seeds: each shipped file as it is (and, for the table readers, behind its reader's byte).
seed() {  # seed HARNESS NAME FILE [PREFIX_BYTE]
  local dir="$B/corpus/$1"
  mkdir -p "$dir"
  if [ -n "${4:-}" ]; then
    { printf "\\$(printf '%03o' "$4")"; cat "$3"; } > "$dir/seed-$2"
  else
    cp "$3" "$dir/seed-$2"
  fi
}
D="$B/data"
for f in "$D"/bundles/crimescenes/*; do seed fuzz_bundle "$(basename "$f")" "$f"; done
seed fuzz_tables config "$D/GameConfig.config" 0
for f in "$D"/diffs/LevelSettings_*.json; do
  [ "$(basename "$f")" = LevelSettingsBase.json ] && continue
  seed fuzz_tables "$(basename "$f")" "$f" 1
done
seed fuzz_tables base "$D/diffs/LevelSettingsBase.json" 2
seed fuzz_tables contents "$D/crimescenes_contents.json" 3
seed fuzz_tables catalogue "$D/shop/purchase_items.json" 4
seed fuzz_tables zh_s "$D/loca/zh_s.json" 5
seed fuzz_tables lang_ids "$D/loca/lang_ids.json" 6
mkdir -p "$B/corpus/fuzz_resume" "$B/corpus/fuzz_ticks"
printf 'knife,cup\n3,1\nknife,gun,cup,pen\nstandart\n-\n-' > "$B/corpus/fuzz_resume/seed-standart"
printf 'gun\n0\nknife,gun,cup,pen\nbomb\ngun\n12.5' > "$B/corpus/fuzz_resume/seed-bomb"
printf '\n\nknife,gun,cup,pen\nstandart\n-\n-' > "$B/corpus/fuzz_resume/seed-all-found"
printf '638400000000000000' > "$B/corpus/fuzz_ticks/seed-ticks"
printf -- '-42' > "$B/corpus/fuzz_ticks/seed-negative"
printf '2027-01-31T12:00:00Z' > "$B/corpus/fuzz_ticks/seed-iso"
printf '2027-01-31 12:00:00.25+02:00' > "$B/corpus/fuzz_ticks/seed-offset"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
summary=()
failed=0
for h in "${harnesses[@]}"; do
  mkdir -p "$B/crashes/$h"
  log="$B/$h.log"
  status=0
  (cd "$B/crashes/$h" && "$B/fuzz/$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$B/corpus/$h") > "$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  found=$(find "$B/crashes/$h" -type f | wc -l)
  if [ "$status" -ne 0 ]; then failed=$((failed + 1)); fi
  summary+=("$h ${runs:-?} runs, $( [ "$status" -eq 0 ] && echo ok || echo "FAILED (see $log)" ), $found kept inputs")
  echo "== $h: exit $status, ${runs:-?} runs, corpus $(find "$B/corpus/$h" -type f | wc -l) files"
done
joined="$(printf '%s; ' "${summary[@]}")"
echo "fuzz: ${seconds}s each; ${joined}$failed of ${#harnesses[@]} harnesses failed"
exit $((failed > 0))
