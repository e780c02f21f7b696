#!/usr/bin/env bash
# Takes screenshots of the main screens in a real window under Xvfb and checks each: not
# blank, not one colour, and the UI region unlike the 3D region. Usage: screenshots.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT=${1:-$BUILD_DIR/screenshots}
mkdir -p "$OUT"
fail=0
stat() { convert "$1" -format "$2" info:; }
for scn in tests/screenshots/*.scn; do
  name=$(basename "$scn" .scn)
  sed "s|OUT/|$OUT/|" "$scn" > "$OUT/$name.scn"
  if ! xvfb-run -a -s "-screen 0 1280x720x24" "$BUILD_DIR/busparking" --save :memory: \
      --scenario "$OUT/$name.scn" > "$OUT/$name.log" 2>&1; then
    echo "FAIL $name: the run failed: $(tail -1 "$OUT/$name.log")"
    fail=1
    continue
  fi
  png="$OUT/$name.png"
  sd=$(stat "$png" "%[fx:standard_deviation]")
  # The UI strip along the bottom against the middle of the view, where the 3D world is.
  ui=$(convert "$png" -crop 1280x110+0+610 -format "%[fx:mean]" info:)
  world=$(convert "$png" -crop 640x240+320+200 -format "%[fx:mean]" info:)
  uisd=$(convert "$png" -crop 1280x110+0+610 -format "%[fx:standard_deviation]" info:)
  verdict=$(python3 -c "
sd, ui, world, uisd = $sd, $ui, $world, $uisd
if sd < 0.02: print('one colour or blank')
elif abs(ui - world) < 0.005 and uisd < 0.01: print('the UI region looks like the 3D region')
else: print('ok')")
  if [[ $verdict != ok ]]; then
    echo "FAIL $name: $verdict (sd $sd, ui $ui, world $world)"
    fail=1
  else
    echo "ok   $name (sd $sd)"
  fi
done
exit $fail
