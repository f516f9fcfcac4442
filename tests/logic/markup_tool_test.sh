#!/usr/bin/env bash
# The markup tool against an independent reader: each description is written to a markup file,
# decoded by check_markup.py (struct alone) and compared; the file read back and written again,
# and its dump written again, must give the same bytes.
set -euo pipefail
tool="$1"; shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for description in "$@"; do
  name="$(basename "$description")"
  "$tool" write "$description" "$work/$name.dat"
  /usr/bin/python3 "$here/check_markup.py" "$description" "$work/$name.dat"
  "$tool" rewrite "$work/$name.dat" "$work/$name.again.dat"
  cmp "$work/$name.dat" "$work/$name.again.dat"
  "$tool" dump "$work/$name.dat" > "$work/$name.txt"
  "$tool" write "$work/$name.txt" "$work/$name.dumped.dat"
  cmp "$work/$name.dat" "$work/$name.dumped.dat"
  /usr/bin/python3 "$here/check_markup.py" "$work/$name.txt" "$work/$name.dat"
  # A demo level's committed markup is what its description gives today.
  committed="${description%.markup.txt}.dat"
  if [ -e "$committed" ]; then cmp "$committed" "$work/$name.dat"; fi
done
# Text the tool cannot read is refused with the line named, and nothing is written.
printf 'place id=0\npos window=zero\n' > "$work/bad.txt"
if "$tool" write "$work/bad.txt" "$work/bad.dat" 2> "$work/bad.err"; then echo "bad text accepted"; exit 1; fi
grep -q "line 2" "$work/bad.err"
[ ! -e "$work/bad.dat" ]
# Integers beyond 32 bits are refused with their line, never wrapped into another value.
for bad in 'next_id 4294967296' 'place id=2147483648' 'place id=0\npos window=0 plane=0 x=0 y=0 level=-2147483649' \
           'place id=0 prize=99999999999999999999'; do
  printf "$bad\n" > "$work/range.txt"
  if "$tool" write "$work/range.txt" "$work/range.dat" 2> "$work/range.err"; then echo "accepted: $bad"; exit 1; fi
  grep -q "out of range" "$work/range.err"
  [ ! -e "$work/range.dat" ]
done
echo "markup tool round trips"
