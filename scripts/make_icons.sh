#!/usr/bin/env bash
# Draws the game's icon as PNGs at the sizes desktops ask for (the same picture as
# packaging/icons/busparking.svg) with ImageMagick. The PNGs are committed; run this again
# only after changing the picture.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT
convert -size 256x256 xc:none \
  -fill '#2b6cb0' -draw 'roundrectangle 8,8 247,247 40,40' \
  -fill '#3c4650' -draw 'rectangle 8,196 247,215' -draw 'roundrectangle 8,200 247,247 40,40' \
  -fill '#ffffff' -draw 'rectangle 36,200 45,239' -draw 'rectangle 210,200 219,239' \
  -fill '#f6c026' -stroke '#7a5a00' -strokewidth 6 -draw 'roundrectangle 40,78 223,189 18,18' \
  -fill '#bfe3f5' -stroke '#2e3a44' -strokewidth 4 \
  -draw 'roundrectangle 54,94 89,133 5,5' -draw 'roundrectangle 98,94 133,133 5,5' \
  -draw 'roundrectangle 142,94 177,133 5,5' -draw 'roundrectangle 186,94 211,157 5,5' \
  -stroke none -fill '#7a5a00' -draw 'rectangle 44,148 179,157' \
  -fill '#22272c' -draw 'circle 82,190 104,190' -draw 'circle 184,190 206,190' \
  -fill '#c9ced3' -draw 'circle 82,190 91,190' -draw 'circle 184,190 193,190' \
  -fill '#ffffff' -font DejaVu-Sans-Bold -pointsize 44 -gravity north -annotate +0+14 'P' \
  "$big"
for s in 16 32 48 64 128 256; do
  mkdir -p "${s}x${s}"
  convert "$big" -resize "${s}x${s}" -strip "PNG32:${s}x${s}/busparking.png"
done
