// Paints one segment on the drawing board's stroke layer for check_painter_segment.py, which
// computes the pixels it touches and their opacities with numpy.
//
//   painter_segment_driver <size> <alpha_max> <smooth_len> <ax> <ay> <bx> <by> <stroke.bin>
//
// The board is 64 x 48 with a mask admitting paint everywhere; the stroke as RawPicture.h keeps it.
#include <cstdio>
#include <cstdlib>

#include "Gui/screens/PainterStrokes.h"
#include "framework/graphics/MemoryImage.h"
#include "support/CheckDriver.h"
#include "support/RawPicture.h"

VAROK_CHECK_DRIVER(painter_segment_driver) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: painter_segment_driver <size> <alpha_max> <smooth_len> <ax> <ay> <bx> <by> <out>\n");
    return 2;
  }
  varok::game::lib::BrushParams brush;
  brush.size = std::strtof(argv[1], nullptr);
  brush.alpha_max = std::strtof(argv[2], nullptr);
  brush.smooth_len = std::strtof(argv[3], nullptr);
  Gleam::MemoryImage mask(nullptr);
  mask.CreateBlank(64, 48);
  for (int i = 0; i < 64 * 48; ++i) mask.GetBits()[i] = 0xFFFFFFFFu;
  Gleam::MemoryImage stroke(nullptr);
  stroke.CreateBlank(64, 48);
  stroke.ClearAll();
  varok::game::gui::paint_segment(stroke, mask, {std::atoi(argv[4]), std::atoi(argv[5])},
                                  {std::atoi(argv[6]), std::atoi(argv[7])}, brush, 0x336699u);
  return testing_support::WriteRawPicture(argv[8], stroke) ? 0 : 1;
}
