// Paints segments for check_painted.py, which compares the painted pixels with the pixels that
// Shapely finds within the radius of each segment.
//
//   paint_driver <jobs.txt>
//
// Each line of the jobs file is "<width> <height> <px> <py> <qx> <qy> <r> <out.bin>": the segment
// from p to q is painted out of an opaque picture with a hard brush of radius r (full opacity to
// the edge); the picture is written as support/RawPicture.h keeps them.
#include <fstream>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "logic/BrushPainters.h"
#include "support/CheckDriver.h"
#include "support/RawPicture.h"

VAROK_CHECK_DRIVER(paint_driver) {
  if (argc != 2) return 2;
  std::ifstream jobs(argv[1]);
  int width = 0, height = 0, px = 0, py = 0, qx = 0, qy = 0;
  float r = 0;
  std::string output;
  while (jobs >> width >> height >> px >> py >> qx >> qy >> r >> output) {
    Gleam::MemoryImage picture(nullptr);
    picture.CreateBlank(width, height);
    uint32_t* bits = picture.GetBits();
    for (int i = 0; i < width * height; ++i) bits[i] = 0xFF000000u;
    varok::game::lib::BrushParams brush;
    brush.size = 2 * r;
    brush.alpha_max = 255;
    brush.smooth_len = 0;
    varok::game::lib::paint_segment_simple_disappear({px, py}, {qx, qy}, r, {&picture, nullptr, brush});
    if (!testing_support::WriteRawPicture(output, picture)) return 2;
  }
  return 0;
}
