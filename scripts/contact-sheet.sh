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
FONT=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)
[ -f "$FONT" ] || FONT=DejaVu-Sans

# Three groups, each tiled on its own: sprites (up to 64 pixels, enlarged by
# SCALE), the seesaw and the font (shown at their own size), and the screens
# (at half size). Sprites are in name order, so each animation reads left to right.
group() {  # group <name> <min width> <max width> <resize> <columns>
  local name=$1 min=$2 max=$3 resize=$4 columns=$5 f w
  mkdir -p "$TMP/$name"
  for f in $(cd "$DATA_DIR" && ls -1 -- *.dds *.tga *.bmp 2>/dev/null | sort -f); do
    w=$(identify -format '%w' "$DATA_DIR/$f" 2>/dev/null || echo 0)
    if [ "$w" -ge "$min" ] && [ "$w" -le "$max" ]; then
      if [[ "$f" == *.bmp ]]; then
        convert "$DATA_DIR/$f" -transparent magenta -filter point -resize "$resize" "$TMP/$name/${f%.*}.png"
      else
        convert "$DATA_DIR/$f" -filter point -resize "$resize" "$TMP/$name/${f%.*}.png"
      fi
    fi
  done
  if compgen -G "$TMP/$name/*.png" >/dev/null; then
    montage -label '%t' "$TMP/$name"/*.png -tile "${columns}x" -geometry +4+4 -font "$FONT" \
      -pointsize 10 -background '#6d6d80' -texture pattern:checkerboard "$TMP/$name.png"
    echo "$TMP/$name.png"
  fi
}
parts=()
while read -r part; do parts+=("$part"); done < <(
  group screens 257 100000 50% 3
  group medium 65 256 100% 4
  group sprites 1 64 "$((SCALE * 100))%" 16
)
convert "${parts[@]}" -background '#6d6d80' -gravity center -append "$OUT"
echo "contact sheet: $OUT"
