#!/usr/bin/env bash
# The campaign map's frame (its golden picture, which the program's test holds to the drawn frame)
# against ImageMagick's composite of the demo pictures at their skin positions: the harbour, the
# garden's level button, the front plane and the back and diary buttons. The texts (the caption
# and the two buttons' captions), the pointer and the band of sky the gulls fly through (the
# chapter's animation, at whatever point of its round the frame was taken) are masked out of both.
# Usage: check_map_composite.sh <repo>
set -euo pipefail
repo="$1"
data="$repo/data"
frame="$repo/tests/data/main/campaign_map_shown.png"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
magick_convert=/usr/bin/convert
magick_compare=/usr/bin/compare

plane_height=$(/usr/bin/identify -format %h "$data/gui/backgrounds/campaign-first-plane.png")
args=("$data/gui/backgrounds/chapter0.png")
args+=("$data/gui/buttons/levels/garden-normal.png" -geometry +120+330 -composite)
args+=("$data/gui/backgrounds/campaign-first-plane.png" -geometry "+0+$((768 - plane_height))" -composite)
args+=("$data/gui/buttons/title_normal.png" -geometry +40+718 -composite)
args+=("$data/gui/buttons/title_normal.png" -geometry +824+718 -composite)
"$magick_convert" "${args[@]}" -alpha off "$work/composite.png"

mask=(-fill black -draw "rectangle 0,0 23,31" -draw "rectangle 200,12 824,76" -draw "rectangle 60,78 750,240"
      -draw "rectangle 44,724 195,751" -draw "rectangle 828,724 979,751")
"$magick_convert" "$work/composite.png" "${mask[@]}" "$work/composite_masked.png"
"$magick_convert" "$frame" -alpha off "${mask[@]}" "$work/frame_masked.png"
# One level of a channel apart is the blend's rounding (ImageMagick rounds, our blit truncates).
differing=$("$magick_compare" -metric AE -fuzz 0.5% "$work/composite_masked.png" "$work/frame_masked.png" null: 2>&1 || true)
echo "differing pixels: $differing"
[ "$differing" = "0" ]
