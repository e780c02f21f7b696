#!/usr/bin/env bash
# Everything CI runs, in order; the first failing step fails the run:
#   1 the test suite (scripts/test.sh, build/)
#   2 the test suite again under address and undefined-behaviour sanitizers, leaks included
#     (build-fuzz/: clang with the sanitizers and libFuzzer's coverage, one build for 2-4)
#   3 each fuzz target for FUZZ_SECONDS (default 60; scripts/fuzz.sh)
#   4 the monkey under the sanitizers: MONKEY_SEEDS seeds of MONKEY_FRAMES frames each
#   5 a short kill campaign (KILLS kills, default 50) on the plain build
#   6 the Debian package built, its dependencies and file list checked, lintian clean
# The long runs: scripts/fuzz.sh 3600; build-fuzz/busparking --headless --monkey 1 --frames
# 1000000; python3 scripts/kill_campaign.py --kills 1000.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
MONKEY_SEEDS=${MONKEY_SEEDS:-"1 2 3 4"}
MONKEY_FRAMES=${MONKEY_FRAMES:-50000}
KILLS=${KILLS:-50}
SAN=${FUZZ_BUILD_DIR:-build-fuzz}
export FUZZ_BUILD_DIR=$SAN
JOBS=$(nproc)
start=$SECONDS
step() { echo "== ci: $1 (at $((SECONDS - start)) s)"; }

# A sanitizer report ends the process with an error; leaks are reported at its exit.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# .ci/run runs the README's test command itself first and says so with SUITE_DONE=1.
if [[ -z ${SUITE_DONE:-} ]]; then
  step "test suite"
  bash scripts/test.sh
fi

step "sanitizer build and test suite"
bash scripts/setup.sh
compiler=()
[[ -f $SAN/CMakeCache.txt ]] || compiler=(-DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}")
cmake -S . -B "$SAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler[@]}" \
  -DBUSPARKING_FUZZ=ON -DBUSPARKING_FRONTEND=OFF >/dev/null
cmake --build "$SAN" --target busparking busparking_tests
ctest --test-dir "$SAN" --output-on-failure -j"$JOBS"

step "fuzz targets, $FUZZ_SECONDS s each"
bash scripts/fuzz.sh "$FUZZ_SECONDS"

step "monkey under sanitizers: seeds $MONKEY_SEEDS, $MONKEY_FRAMES frames each"
monkey_dir=$(mktemp -d)
run_monkey() {
  "$SAN/busparking" --headless --monkey "$1" --frames "$MONKEY_FRAMES" \
    --save "$monkey_dir/progress-$1.db" >"$monkey_dir/monkey-$1.log" 2>&1 ||
    { echo "monkey seed $1 failed:"; cat "$monkey_dir/monkey-$1.log"; return 1; }
  tail -1 "$monkey_dir/monkey-$1.log"
}
export -f run_monkey
export monkey_dir MONKEY_FRAMES SAN
printf '%s\n' $MONKEY_SEEDS | xargs -P "$JOBS" -I{} bash -c 'run_monkey {}'
rm -rf "$monkey_dir"

step "kill campaign, $KILLS kills"
python3 scripts/kill_campaign.py --kills "$KILLS" --exe build/busparking

step "Debian package: dependencies, file list, lintian"
bash scripts/check_package.sh

step "all green in $((SECONDS - start)) s"
