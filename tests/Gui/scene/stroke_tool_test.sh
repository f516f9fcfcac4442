#!/usr/bin/env bash
# The stroke tool: each readable list written to a stroke file that a struct reader checks and
# that the committed file beside the list equals; the file read back and saved again gives the
# same bytes; lists the tool cannot take are refused with their line, and nothing is written.
set -euo pipefail
tool="$1"; shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for list in "$@"; do
  name="$(basename "$list" .txt)"
  "$tool" write "$list" "$work/$name"
  /usr/bin/python3 "$here/check_stroke_file.py" "$list" "$work/$name"
  "$tool" rewrite "$work/$name" "$work/$name.again"
  cmp "$work/$name" "$work/$name.again"
  committed="${list%.txt}"
  if [ -e "$committed" ]; then cmp "$committed" "$work/$name"; fi
done
printf 'picture 0 10\nbrush 10 255 5\n0 1 1\n' > "$work/flat.txt"
printf 'picture 10 10\nbrush 10 255 5\n0 1 1\n0.5 2 2\n0.25 3 3\n' > "$work/backwards.txt"
printf 'picture 10 10\n0 1 1\n' > "$work/no_brush.txt"
for bad in flat backwards no_brush; do
  if "$tool" write "$work/$bad.txt" "$work/$bad.dat" 2> "$work/$bad.err"; then echo "$bad accepted"; exit 1; fi
  grep -q "line" "$work/$bad.err"
  [ ! -e "$work/$bad.dat" ]
done
