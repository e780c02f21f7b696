#!/bin/bash
# What a settings panel sets goes into the settings file the run read, beside everything else
# in it, and the next run's panel shows it: the steering sensitivity and a volume, end to end.
set -u
bin="$1/busparking"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
settings="$dir/settings.json"
printf '{"width": 1600, "keys": {"brake": "B"}, "steeringSensitivity": 1.4}\n' > "$settings"
printf 'scene FreeMode\npress Setting\nframes 1\nexpect value SteeringSensitivity.slider 1.4\n%s\n%s\nframes 2\n' \
  'slide SteeringSensitivity.slider 2.5' 'slide VolumePanel.engine 0.25' > "$dir/set.scn"
printf 'scene FreeMode\npress Setting\nframes 1\nexpect value SteeringSensitivity.slider 2.5\n%s\n' \
  'expect value VolumePanel.engine 0.25' > "$dir/again.scn"
fail=0
check() { "$@" || { echo "FAIL: $*"; fail=1; }; }
for scn in set again; do
  out=$("$bin" --headless --no-ads --save :memory: --settings "$settings" --scenario "$dir/$scn.scn" 2>&1)
  check grep -q '^PASS' <<< "$out" || echo "$out" | tail -3
  if [ $scn = set ]; then
    check grep -q '"steeringSensitivity": 2.5' "$settings"
    check grep -q '"width": 1600' "$settings"
    check grep -q '"brake": "B"' "$settings"
  fi
done
[ $fail = 0 ] && echo "PASS"
exit $fail
