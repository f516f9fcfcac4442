#!/usr/bin/env bash
# The trophy room's frame as it is only looked at (its golden picture, which the program's test
# holds to the drawn frame) against ImageMagick's composite of the demo pictures at their skin
# places: the harbour room, the owned trophies in the order of their drawing depths (the brass lamp
# in place of the lantern of its group, bought before it), the rope, the shop's disabled toggle and
# the back button. The button's caption and the pointer are masked out of both.
# Usage: check_trophy_room_composite.sh <repo>
set -euo pipefail
repo="$1"
data="$repo/data"
trophy="$data/gui/trophy"
frame="$repo/tests/data/main/trophy_room_view.png"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
magick_convert=/usr/bin/convert
magick_compare=/usr/bin/compare

args=("$trophy/backgrounds/harbour.png")
# Depth 10, 10, 20, 30, 40, 50; equal depths in the order they were bought.
args+=("$trophy/painting_harbour.png" -geometry +450+50 -composite)
args+=("$trophy/painting_sunset.png" -geometry +760+70 -composite)
args+=("$trophy/ship_sloop.png" -geometry +590+200 -composite)
args+=("$trophy/lamp_brass.png" -geometry +256+340 -composite)
args+=("$trophy/ship_bottle.png" -geometry +400+400 -composite)
args+=("$trophy/lamp_candle.png" -geometry +930+470 -composite)
args+=("$trophy/backgrounds/view_rope.png" -geometry +0+600 -composite)
args+=("$trophy/buttons/show_disabled.png" -geometry +0+344 -composite)
args+=("$data/gui/buttons/title_normal.png" -geometry +844+718 -composite)
"$magick_convert" "${args[@]}" -alpha off "$work/composite.png"

mask=(-fill black -draw "rectangle 0,0 23,31" -draw "rectangle 848,724 999,751")
"$magick_convert" "$work/composite.png" "${mask[@]}" "$work/composite_masked.png"
"$magick_convert" "$frame" -alpha off "${mask[@]}" "$work/frame_masked.png"
# One level of a channel apart is the blend's rounding (ImageMagick rounds, our blit truncates).
differing=$("$magick_compare" -metric AE -fuzz 0.5% "$work/composite_masked.png" "$work/frame_masked.png" null: 2>&1 || true)
echo "differing pixels: $differing"
[ "$differing" = "0" ]
