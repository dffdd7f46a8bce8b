#!/usr/bin/env bash
# Makes a contact sheet of every picture the generator writes, for looking at
# the game's art in one go:
#
#   scripts/contact-sheet.sh [data-dir] [output.png] [scale]
#
# data-dir defaults to build/data, output to build/contact-sheet.png, scale
# (how much each small picture is enlarged) to 2. Pictures are shown on a grey
# checkerboard so that their transparent parts are visible; the .bmp pictures'
# magenta is shown as transparent, as the game does. Needs ImageMagick.
set -euo pipefail
DATA_DIR=${1:-build/data}
OUT=${2:-build/contact-sheet.png}
SCALE=${3:-2}

if ! command -v montage >/dev/null; then
  echo "contact-sheet: ImageMagick's montage is not installed (scripts/install-deps.sh)" >&2
  exit 1
fi
if [ ! -d "$DATA_DIR" ]; then
  echo "contact-sheet: no data directory $DATA_DIR (build the tumbaroo_data target first)" >&2
  exit 1
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/small" "$TMP/big"
FONT=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)
[ -f "$FONT" ] || FONT=DejaVu-Sans

# Small pictures: in the order the game names them, enlarged and labelled.
mapfile -t SMALL < <(cd "$DATA_DIR" && ls -1 ./*.dds ./*.tga ./*.bmp 2>/dev/null | sed 's|^\./||' |
  while read -r f; do
    size=$(identify -format '%w' "$f" 2>/dev/null || echo 0)
    if [ "$size" -le 256 ]; then echo "$f"; fi
  done | sort -f)
for f in "${SMALL[@]}"; do
  png="$TMP/small/${f%.*}.png"
  if [[ "$f" == *.bmp ]]; then
    convert "$DATA_DIR/$f" -transparent magenta -scale "$((SCALE * 100))%" "$png"
  else
    convert "$DATA_DIR/$f" -scale "$((SCALE * 100))%" "$png"
  fi
done
montage -label '%t' "$TMP"/small/*.png -tile 12x -geometry +4+4 -font "$FONT" -pointsize 10 \
  -background '#6d6d80' -texture pattern:checkerboard "$TMP/sheet-small.png"

# The 640 x 480 screens, at half size.
mapfile -t BIG < <(cd "$DATA_DIR" && ls -1 ./*.dds ./*.tga ./*.bmp 2>/dev/null | sed 's|^\./||' |
  while read -r f; do
    size=$(identify -format '%w' "$f" 2>/dev/null || echo 0)
    if [ "$size" -gt 256 ]; then echo "$f"; fi
  done | sort -f)
j=0
for f in "${BIG[@]}"; do
  png="$TMP/big/${f%.*}.png"
  convert "$DATA_DIR/$f" -resize 50% "$png"
  j=$((j + 1))
done
if [ "$j" -gt 0 ]; then
  montage -label '%t' "$TMP"/big/*.png -tile 3x -geometry +6+6 -font "$FONT" -pointsize 12 \
    -background '#6d6d80' \
    "$TMP/sheet-big.png"
  convert "$TMP/sheet-big.png" "$TMP/sheet-small.png" -background '#6d6d80' -gravity center \
    -append "$OUT"
else
  cp "$TMP/sheet-small.png" "$OUT"
fi
echo "contact sheet: $OUT"
