#!/usr/bin/env bash
# Each committed .a3d under the folder equals what the tool writes from its description, its dump
# writes the same bytes again, and there is one file per description.
set -euo pipefail
tool="$1"
folder="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
count=0
for description in "$folder"/*.a3d.txt; do
  name="$(basename "${description%.txt}")"
  "$tool" write "$description" "$scratch/$name"
  cmp "$scratch/$name" "$folder/$name" || { echo "$name differs from its description"; exit 1; }
  "$tool" dump "$folder/$name" > "$scratch/$name.txt"
  "$tool" write "$scratch/$name.txt" "$scratch/again.a3d"
  cmp "$scratch/again.a3d" "$folder/$name" || { echo "$name changes through its dump"; exit 1; }
  count=$((count + 1))
done
files=$(ls "$folder"/*.a3d | wc -l)
[ "$count" -eq "$files" ] || { echo "$files files for $count descriptions"; exit 1; }
[ "$count" -ge 5 ] || { echo "only $count demo animations"; exit 1; }
echo "$count demo animations match"
