#!/usr/bin/env bash
# The windowed game's sound end to end, on OpenAL Soft's own mixing thread: its wave backend
# writes what a player would hear while the attract demo runs the menus and drives a level.
# The level (engine, ambience) is clearly heard, far above the menus' few clicks. Usage: BUILD_DIR
set -euo pipefail
BUILD=${1:?build folder}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '[general]\ndrivers = wave\n[wave]\nfile = %s/game.wav\n' "$tmp" > "$tmp/alsoft.conf"
# Xvfb's swap waits for no vertical blank, so the demo is paced by the frame cap instead: the
# game's seconds then match the recording's, however fast the frames are drawn.
printf '{"vsync": false, "frameCap": 60}\n' > "$tmp/settings.json"
ALSOFT_CONF=$tmp/alsoft.conf xvfb-run -a -s "-screen 0 1280x720x24" "$BUILD/busparking" \
  --save :memory: --settings "$tmp/settings.json" --autopilot --exit-after 20 --verbose \
  > "$tmp/log" 2>&1 || true
if ! grep -q "Sound: OpenAL on" "$tmp/log"; then
  echo "game_sound: the game opened no sound device"; tail -5 "$tmp/log"; exit 1
fi
python3 - "$tmp/game.wav" <<'EOF'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
pos, fmt, pcm = 12, None, None
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    body = data[pos + 8:pos + 8 + size]
    if tag == b"fmt ":
        kind, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
        if kind == 0xFFFE:
            kind = struct.unpack("<H", body[24:26])[0]
        fmt = (kind, channels, rate, bits)
    if tag == b"data":
        pcm = data[pos + 8:]  # the writer may leave the size open while it runs
        break
    pos += 8 + size + (size & 1)
kind, channels, rate, bits = fmt
if kind == 3 and bits == 32:
    samples = struct.unpack("<%df" % (len(pcm) // 4), pcm[: len(pcm) // 4 * 4])
elif kind == 1 and bits == 16:
    samples = [s / 32768 for s in struct.unpack("<%dh" % (len(pcm) // 2), pcm[: len(pcm) // 2 * 2])]
else:
    sys.exit("game_sound: unexpected wave format %r" % (fmt,))
frame = channels
def rms(a, b):
    part = samples[int(a * rate) * frame:int(b * rate) * frame]
    return math.sqrt(sum(x * x for x in part) / max(len(part), 1))
seconds = len(samples) / frame / rate
menus, level = rms(0, 4), rms(max(0, seconds - 4), seconds)
print("game_sound: %.1f s; menus rms %.4f, level rms %.4f" % (seconds, menus, level))
if seconds < 6:
    sys.exit("game_sound: only %.1f s of sound" % seconds)
if level < 0.02:
    sys.exit("game_sound: the level is (nearly) silent")
if level < 5 * menus:
    sys.exit("game_sound: the level is hardly louder than the menus")
EOF
