// Prints the board brush's reading of the segments check_brush_touch.py asks on standard input:
// per case "width height size x0 y0 x1 y1 count" and then `count` pairs "x y" of the pixels that
// are transparent in the line picture (the rest opaque); out comes one line per case, the smallest
// distance the segment's paint found to a pixel off the line ("inf" for none) and 1 or 0 for
// whether a stroke along it touched off the line.
#include <iostream>
#include <limits>
#include <memory>

#include "framework/graphics/MemoryImage.h"
#include "minigames/board_recovery/BrushEffect.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(brush_touch_driver) {
  int width = 0, height = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, count = 0;
  float size = 0;
  while (std::cin >> width >> height >> size >> x0 >> y0 >> x1 >> y1 >> count) {
    auto picture = std::make_shared<Gleam::MemoryImage>();
    picture->CreateBlank(width, height);
    uint32_t* bits = picture->GetBits();
    for (int i = 0; i < width * height; ++i) bits[i] = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
      int x = 0, y = 0;
      std::cin >> x >> y;
      bits[y * width + x] = 0x00FFFFFFu;
    }
    picture->MarkBitsChanged();
    varok::game::lib::BrushParams params;
    params.size = size;
    params.alpha_max = 255;
    params.smooth_len = 0;
    varok::board_recovery::BrushEffect measured;
    measured.set_image(picture);
    measured.begin({0, 0}, params);
    const float nearest = measured.paint_segment({x0, y0}, {x1, y1});
    varok::board_recovery::BrushEffect stroked;
    stroked.set_image(picture);
    stroked.begin({static_cast<float>(x0), static_cast<float>(y0)}, params);
    const bool touched = stroked.stroke(0.02f, {static_cast<float>(x1), static_cast<float>(y1)});
    if (nearest == std::numeric_limits<float>::infinity())
      std::cout << "inf";
    else
      std::cout << nearest;
    std::cout << " " << (touched ? 1 : 0) << "\n";
  }
  return 0;
}
