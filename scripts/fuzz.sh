#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, with address and undefined-behaviour
# sanitizers) and runs each for a while on seed corpora made from the real assets: scene
# files, prefabs, scenario scripts and a saved-progress file written by the game itself.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] (default 60; an hour each: scripts/fuzz.sh 3600)
# The corpora grow in $FUZZ_BUILD_DIR/corpus/; a finding is written to .../findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=(FuzzSceneFile FuzzPrefab FuzzScenario FuzzProgressStore)
compiler=()
[[ -f $BUILD/CMakeCache.txt ]] || compiler=(-DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}")
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler[@]}" \
  -DBUSPARKING_FUZZ=ON -DBUSPARKING_FRONTEND=OFF >/dev/null
cmake --build "$BUILD" --target "${TARGETS[@]}" busparking

CORPUS=$BUILD/corpus
FINDINGS=$BUILD/findings
mkdir -p "$FINDINGS"
for t in "${TARGETS[@]}"; do mkdir -p "$CORPUS/$t"; done
cp -n assets/scenes/*.json "$CORPUS/FuzzSceneFile/"
find assets/scenes/prefabs -name '*.json' -exec cp -n {} "$CORPUS/FuzzPrefab/" \;
cp -n tests/scenarios/*.scn tests/fixtures/*/*.scn assets/scenarios/*.scn "$CORPUS/FuzzScenario/" 2>/dev/null || true
if [[ ! -s $CORPUS/FuzzProgressStore/seed-progress.db ]]; then
  # A real store: the monkey plays a while and the game closes it cleanly.
  seed_db=$(mktemp -d)/progress.db
  ASAN_OPTIONS=detect_leaks=0 "$BUILD/busparking" --headless --monkey 4 --frames 30000 --no-ads \
    --save "$seed_db" >/dev/null
  cp "$seed_db" "$CORPUS/FuzzProgressStore/seed-progress.db"
  rm -rf "$(dirname "$seed_db")"
fi

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
status=0
for t in "${TARGETS[@]}"; do
  dict=()
  case $t in
    FuzzSceneFile|FuzzPrefab) dict=(-dict=fuzz/scene.dict) ;;
    FuzzScenario) dict=(-dict=fuzz/scenario.dict) ;;
  esac
  log=$BUILD/$t.log
  if "$BUILD/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "${dict[@]}" -artifact_prefix="$FINDINGS/$t-" "$CORPUS/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $t: $runs executions in $SECONDS_EACH s, corpus $(ls "$CORPUS/$t" | wc -l) inputs"
  else
    echo "fuzz: $t: FAILED, see $log and $FINDINGS/"
    grep -E "ERROR|SUMMARY|fuzz:|what\(\)" "$log" | head -5
    status=1
  fi
done
exit $status
