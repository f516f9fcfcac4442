// Renders a picture into a quad's cache for check_quad_cache.py, which compares it with Pillow's
// transforms of the same picture.
//
//   quad_cache_driver <picture.bin> <angle> <x0> <y0> <x1> <y1> <x2> <y2> <x3> <y3> <cache.bin>
//
// Pictures as support/RawPicture.h keeps them; the corners are the quad's, the angle (radians)
// turns the picture inside it. Prints the cache's top-left corner in the quad's coordinates.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Gui/scene/PresentationDrawer.h"
#include "Gui/scene/QuadWorkSet.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "support/CheckDriver.h"
#include "support/RawPicture.h"

VAROK_CHECK_DRIVER(quad_cache_driver) {
  if (argc != 12) {
    std::fprintf(stderr, "usage: quad_cache_driver <picture.bin> <angle> <x0> <y0> ... <x3> <y3> <cache.bin>\n");
    return 2;
  }
  std::shared_ptr<Gleam::MemoryImage> picture = testing_support::ReadRawPicture(argv[1]);
  if (!picture) return 2;
  using varok::game::gui::PresentationDrawer;
  PresentationDrawer drawer;
  drawer.params.sized = true;
  drawer.params.angle = std::strtof(argv[2], nullptr);
  for (int i = 0; i < 4; ++i) {
    drawer.params.corners[i] = {std::strtof(argv[3 + 2 * i], nullptr), std::strtof(argv[4 + 2 * i], nullptr)};
  }
  drawer.presentation_data = std::make_shared<varok::game::logic::PresentationData>();
  const varok::gleam::AnimationFrameSize size{picture->Width(), picture->Height()};
  drawer.animation_orig_data = std::make_shared<varok::gleam::AnimationRegularData>(size, 1, 1);
  drawer.texture_prepared = picture;
  varok::game::gui::build_quad_cache(
      drawer, varok::game::gui::full_quad(drawer.params, drawer.animation_orig_data->frame(0), size));
  float min_x = drawer.params.corners[0].x, min_y = drawer.params.corners[0].y;
  for (const auto& c : drawer.params.corners) {
    min_x = std::min(min_x, c.x);
    min_y = std::min(min_y, c.y);
  }
  std::printf("%.9g %.9g\n", static_cast<double>(min_x), static_cast<double>(min_y));
  return drawer.image_cache && testing_support::WriteRawPicture(argv[11], *drawer.image_cache) ? 0 : 1;
}
