#!/usr/bin/env bash
# Everything CI runs, in order; the first failing step fails the run:
#   1 the test suite (scripts/test.sh, build/)
#   2 the test suite again under address and undefined-behaviour sanitizers (build-asan/)
#   3 the fuzz targets, FUZZ_SECONDS each (default 30; scripts/fuzz.sh, build-fuzz/)
#   4 the monkey under the sanitizers: MONKEY_SEEDS seeds of MONKEY_FRAMES frames
#   5 a short kill campaign (KILLS kills, default 50) on the plain build
#   6 the Debian package built and its dependencies and file list checked
# Longer runs: scripts/fuzz.sh 3600; build-asan/busparking --headless --monkey 1 --frames 1000000;
# python3 scripts/kill_campaign.py --kills 1000.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
MONKEY_SEEDS=${MONKEY_SEEDS:-"1 2 3 4"}
MONKEY_FRAMES=${MONKEY_FRAMES:-30000}
KILLS=${KILLS:-50}
JOBS=$(nproc)
start=$SECONDS
step() { echo "== ci: $1 (at $((SECONDS - start)) s)"; }

# Sanitizer reports end the process with an error; leaks are reported at exit.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

step "test suite"
bash scripts/test.sh

step "sanitizer build and test suite"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUSPARKING_SANITIZE=ON \
  -DBUSPARKING_FRONTEND=OFF >/dev/null
cmake --build build-asan --target busparking busparking_tests
ctest --test-dir build-asan --output-on-failure -j"$JOBS"

step "fuzz targets, $FUZZ_SECONDS s each"
bash scripts/fuzz.sh "$FUZZ_SECONDS"

step "monkey under sanitizers: seeds $MONKEY_SEEDS, $MONKEY_FRAMES frames each"
monkey_dir=$(mktemp -d)
pids=()
for seed in $MONKEY_SEEDS; do
  build-asan/busparking --headless --monkey "$seed" --frames "$MONKEY_FRAMES" \
    --save "$monkey_dir/progress-$seed.db" >"$monkey_dir/monkey-$seed.log" 2>&1 &
  pids+=("$!")
  # Two at a time on two cores.
  if ((${#pids[@]} >= JOBS)); then wait "${pids[0]}" || { cat "$monkey_dir"/monkey-*.log; exit 1; }; pids=("${pids[@]:1}"); fi
done
for pid in "${pids[@]}"; do wait "$pid" || { cat "$monkey_dir"/monkey-*.log; exit 1; }; done
for seed in $MONKEY_SEEDS; do tail -1 "$monkey_dir/monkey-$seed.log"; done
rm -rf "$monkey_dir"

step "kill campaign, $KILLS kills"
python3 scripts/kill_campaign.py --kills "$KILLS" --exe build/busparking

step "Debian package: dependencies and file list"
bash scripts/check_package.sh

step "all green in $((SECONDS - start)) s"
