#!/usr/bin/env bash
# Writes the demo levels' markup files from their readable descriptions with the markup tool:
#   scripts/make_demo_markup.sh <path of markup_tool>
# Each data/logic/levels/<level>/<level>.markup.txt becomes <level>.dat beside it.
set -euo pipefail
tool="${1:?usage: make_demo_markup.sh <markup_tool>}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for description in "$root"/data/logic/levels/*/*.markup.txt; do
  "$tool" write "$description" "${description%.markup.txt}.dat"
  echo "wrote ${description%.markup.txt}.dat"
done
