#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, with address and undefined-behaviour
# sanitizers) and runs each for a while on seed corpora made from the real assets: scene
# files, prefabs, scenario scripts, a saved-progress file written by the game itself and the
# settings file a first run writes. Each target reports its executions, their rate and what
# that rate gives in an hour (a target should reach 10,000,000 an hour on one core).
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] (default 60; an hour each: scripts/fuzz.sh 3600)
# The corpora grow in $FUZZ_BUILD_DIR/corpus/; a finding is written to .../findings/. The
# targets' scratch folders go however a run ends (see fuzz/FuzzSupport.hpp), this script's own
# at its exit.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=(FuzzSceneFile FuzzPrefab FuzzScenario FuzzProgressStore FuzzSettings)
compiler=()
[[ -f $BUILD/CMakeCache.txt ]] || compiler=(-DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}")
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler[@]}" \
  -DBUSPARKING_FUZZ=ON -DBUSPARKING_FRONTEND=OFF >/dev/null
cmake --build "$BUILD" --target "${TARGETS[@]}" busparking

CORPUS=$BUILD/corpus
FINDINGS=$BUILD/findings
mkdir -p "$FINDINGS"
for t in "${TARGETS[@]}"; do mkdir -p "$CORPUS/$t"; done
# Inputs that once found a fault stay in every corpus.
for t in "${TARGETS[@]}"; do cp -n fuzz/regressions/"$t"/* "$CORPUS/$t/"; done
# Scene seeds up to 16 KiB (the menus, the fixtures' scenes): the 100 KB levels would take most
# of the time in the JSON parser; the tests load every real scene.
find assets/scenes tests/fixtures -maxdepth 3 -name '*.json' -size -16k -not -path '*/prefabs/*' \
  -exec cp -n {} "$CORPUS/FuzzSceneFile/" \;
find assets/scenes/prefabs -name '*.json' -exec cp -n {} "$CORPUS/FuzzPrefab/" \;
cp -n tests/scenarios/*.scn tests/fixtures/*/*.scn assets/scenarios/*.scn "$CORPUS/FuzzScenario/" 2>/dev/null || true
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [[ ! -s $CORPUS/FuzzProgressStore/seed-progress.db ]]; then
  # A real store: the monkey plays a while and the game closes it cleanly.
  ASAN_OPTIONS=detect_leaks=0 "$BUILD/busparking" --headless --monkey 4 --frames 30000 --no-ads \
    --save "$scratch/progress.db" >/dev/null
  cp "$scratch/progress.db" "$CORPUS/FuzzProgressStore/seed-progress.db"
fi
if [[ ! -s $CORPUS/FuzzSettings/seed-settings.json ]]; then
  # The README's example: the file a first run writes.
  sed -n '/^    {$/,/^    }$/p' README.md >"$CORPUS/FuzzSettings/seed-settings.json"
fi

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
status=0
for t in "${TARGETS[@]}"; do
  dict=()
  case $t in
    FuzzSceneFile|FuzzPrefab) dict=(-dict=fuzz/scene.dict -max_len=16384) ;;
    FuzzScenario) dict=(-dict=fuzz/scenario.dict) ;;
  esac
  log=$BUILD/$t.log
  if "$BUILD/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "${dict[@]}" -artifact_prefix="$FINDINGS/$t-" "$CORPUS/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    rate=${rate:-0}
    echo "fuzz: $t: $runs executions in $SECONDS_EACH s, $rate a second ($((rate * 3600)) an hour)," \
      "corpus $(ls "$CORPUS/$t" | wc -l) inputs"
  else
    echo "fuzz: $t: FAILED, see $log and $FINDINGS/"
    grep -E "ERROR|SUMMARY|fuzz:|what\(\)" "$log" | head -5
    status=1
  fi
done
exit $status
