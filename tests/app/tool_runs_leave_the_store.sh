#!/bin/bash
# Tool runs (--headless, --frames, --scenario, --monkey) never create or touch the player's
# saved progress; only --save PATH gives them a store on disk.
set -u
bin="$1/busparking"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config"
scenario="$home/s.scn"
printf 'frames 2\nset int Total_Cash 7\n' > "$scenario"
fail=0
run() {
  "$bin" "$@" > /dev/null 2>&1 || { echo "FAIL: busparking $* exited with $?"; fail=1; }
  if [ -e "$XDG_DATA_HOME/busparking" ]; then
    echo "FAIL: busparking $* wrote $(ls "$XDG_DATA_HOME/busparking")"
    fail=1
    rm -rf "$XDG_DATA_HOME/busparking"
  fi
}
run --frames 120 --no-ads
run --headless --frames 30
run --headless --scenario "$scenario"
run --monkey 1 --frames 200
"$bin" --frames 30 --save "$home/own.db" > /dev/null 2>&1
[ -e "$home/own.db" ] || { echo "FAIL: --save PATH made no store"; fail=1; }
[ $fail = 0 ] && echo "PASS"
exit $fail
