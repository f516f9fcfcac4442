// Paints strokes of the level editor's mask brush for check_editor_stroke.py, which holds the
// painted cells against the pixels that Shapely finds within the brush's radius of each stroke.
//
//   editor_stroke_driver < strokes
//
// Each input line is "<w> <h> <x0> <y0> <x1> <y1> <brush size>": one frame's stroke with the left
// button held from the last mouse position to this one, on a fresh mask of w x h. Each stroke
// gives two output lines: "brush" and the brush's offsets "dx,dy", then "cells" and the cells the
// stroke painted "x,y".
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "Gui/editor/EditorMaskStroke.h"
#include "logic/BrushParams.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(editor_stroke_driver) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    int w = 0, h = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float size = 0;
    if (!(words >> w >> h >> x0 >> y0 >> x1 >> y1 >> size)) return 2;
    varok::game::gui::test::EditorMaskStroke painter(w, h, size);
    const std::shared_ptr<const varok::game::lib::BrushMask> brush = painter.editor().brush_mask();
    std::cout << "brush";
    for (const varok::game::lib::BrushMaskEntry& e : brush->entries())
      std::cout << ' ' << e.x << ',' << e.y;
    std::cout << '\n';
    painter.stroke({x0, y0}, {x1, y1});
    const varok::game::core::MaskData& mask = *painter.mask;
    std::cout << "cells";
    for (int y = 0; y < mask.size().y; ++y)
      for (int x = 0; x < mask.size().x; ++x)
        if (mask.mask()[static_cast<size_t>(y * mask.size().x + x)] != 0)
          std::cout << ' ' << x + mask.offset().x << ',' << y + mask.offset().y;
    std::cout << '\n';
  }
  return 0;
}
