#!/usr/bin/env bash
# The main menu's frame (its golden picture, which the program's test holds to the drawn frame)
# against ImageMagick's composite of the demo pictures at their skin positions: the harbour, the
# title lettering, the seven buttons and the two logos. The texts (captions, the welcome line, the
# decorative line), the pointer and the drawing board (checked against numpy and Pillow on its own)
# are masked out of both. Usage: check_menu_composite.sh <repo>
set -euo pipefail
repo="$1"
data="$repo/data"
frame="$repo/tests/data/main/menu_welcome.png"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
magick_convert=/usr/bin/convert
magick_compare=/usr/bin/compare

args=("$data/images/title.png" "$data/gui/backgrounds/menu-title.png" -geometry +0+0 -composite)
for y in 300 352 404 456 508 560 612; do
  args+=("$data/gui/buttons/title_normal.png" -geometry "+432+$y" -composite)
done
args+=("$data/gui/menu/logo_publisher.png" -geometry +16+676 -composite)
args+=("$data/gui/menu/logo_developer.png" -geometry +848+676 -composite)
"$magick_convert" "${args[@]}" -alpha off "$work/composite.png"

mask=(-fill black -draw "rectangle 0,0 23,31" -draw "rectangle 212,220 811,259" -draw "rectangle 280,730 744,767" -draw "rectangle 24,262 356,590")
for y in 300 352 404 456 508 560 612; do
  mask+=(-draw "rectangle 436,$((y + 6)) 587,$((y + 33))")
done
"$magick_convert" "$work/composite.png" "${mask[@]}" "$work/composite_masked.png"
"$magick_convert" "$frame" -alpha off "${mask[@]}" "$work/frame_masked.png"
# One level of a channel apart is the blend's rounding (ImageMagick rounds, our blit truncates).
differing=$("$magick_compare" -metric AE -fuzz 0.5% "$work/composite_masked.png" "$work/frame_masked.png" null: 2>&1 || true)
echo "differing pixels: $differing"
[ "$differing" = "0" ]
