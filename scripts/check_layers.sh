#!/usr/bin/env bash
# Fails when a source folder includes a header of a layer above it. The layers, lowest first;
# a folder may include its own layer and the ones below.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"
layers=(platform src/varok framework/common framework/graphics framework/surface framework/raster framework/raster16
  framework/media framework/widgets framework/app src/varok/screens src/varok/gleam/events src/varok/gleam src/varok/gleam/gui
  logic Core main)

rank_of() {  # the layer of a path: the longest layer folder it lies in
  local path="$1" best=-1 best_len=0 i
  for i in "${!layers[@]}"; do
    local l="${layers[$i]}"
    if [[ "$path" == "$l"/* && ${#l} -gt $best_len ]]; then best=$i; best_len=${#l}; fi
  done
  echo "$best"
}

bad=0
while IFS= read -r file; do
  own=$(rank_of "$file")
  [ "$own" -ge 0 ] || continue
  while IFS= read -r inc; do
    target=$(rank_of "$inc")
    if [ "$target" -gt "$own" ]; then
      echo "$file includes $inc, a layer above its own (${layers[$own]} < ${layers[$target]})"
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find platform src framework logic Core main -name '*.h' -o -name '*.cpp' | sort)
[ "$bad" -eq 0 ] && echo "every include points down"
exit "$bad"
