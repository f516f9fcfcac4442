#!/usr/bin/env bash
# Fails when a source folder includes a header of a layer above it. The layers, lowest first;
# a folder may include its own layer and the ones below. (Gui/editor and Gui/tutor stand beside
# each other; the list puts one above the other, and neither includes the other today.)
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"
layers=(platform src/varok framework/common framework/graphics framework/surface framework/raster framework/raster16
  framework/media framework/widgets framework/app src/varok/screens src/varok/gleam/events src/varok/gleam src/varok/gleam/gui
  logic Core Gui/scene Gui/play Gui/editor Gui/tutor Gui/screens
  minigames/mini_game_painter minigames/associations minigames/combination_lock minigames/match_lines minigames/pipe minigames/pipe_move
  minigames/puzzle minigames/puzzle_rotation minigames/pick_lock minigames/radio minigames/board_recovery minigames/restore_places minigames/carving minigames/Gears minigames/walk
  main)

# One awk over every file: a shell function per include made this take a minute.
find platform src framework logic Core Gui minigames main \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 awk -v layers="${layers[*]}" '
    BEGIN { count = split(layers, layer, " ") }
    # The layer of a path: the longest layer folder it lies in (0: none).
    function rank(path,   i, best, best_len) {
      best = 0; best_len = 0
      for (i = 1; i <= count; i++)
        if (index(path, layer[i] "/") == 1 && length(layer[i]) > best_len) { best = i; best_len = length(layer[i]) }
      return best
    }
    FNR == 1 { own = rank(FILENAME) }
    own > 0 && /^#include "/ {
      inc = $0; sub(/^#include "/, "", inc); sub(/".*/, "", inc)
      target = rank(inc)
      if (target > own) {
        printf "%s includes %s, a layer above its own (%s < %s)\n", FILENAME, inc, layer[own], layer[target]
        bad = 1
      }
    }
    END { if (!bad) print "every include points down"; exit bad }'
