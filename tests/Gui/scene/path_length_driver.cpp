// Measures seeded random paths and prints each path's keys, so that their lengths can be checked
// against an outside integration of the same curve:
//   path_length_driver <seeds> <points>
// per path a line "path <n>", then per key "<x> <y> <time> <out x> <out y> <in x> <in y>".
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Gui/scene/FlightPath.h"
#include "platform/Random.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(path_length_driver) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: path_length_driver <seeds> <points>\n");
    return 2;
  }
  const int seeds = std::atoi(argv[1]);
  const int count = std::atoi(argv[2]);
  using varok::game::gui::PathPoint;
  for (int seed = 1; seed <= seeds; ++seed) {
    platform::srand(static_cast<unsigned>(seed));
    std::vector<PathPoint> points;
    for (int i = 0; i < count; ++i) {
      points.push_back({static_cast<float>(platform::rand() % 1024), static_cast<float>(platform::rand() % 768)});
    }
    varok::g::CubicVector2Interpolator path;
    varok::game::gui::measure_path(points, 0.01f, path);
    path.prepare();
    std::printf("path %zu\n", path.key_count());
    for (const auto& key : path.keys()) {
      std::printf("%.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", key.value.x, key.value.y, key.time, key.outgoing.x,
                  key.outgoing.y, key.incoming.x, key.incoming.y);
    }
  }
  return 0;
}
