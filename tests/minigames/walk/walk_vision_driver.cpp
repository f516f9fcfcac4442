// Cuts fields of view read from standard input with the walk's own vision and prints their
// triangles, for the comparison with Shapely (check_walk_vision.py). A question is the line
// "field <apex x> <apex y> <angle> <width> <height> <walls>" followed by one line per wall,
// "<x0> <y0> <x1> <y1> <blocks sight 0 or 1>"; the answer is the line "<cut count> <count>", then
// one line per triangle of the cut field, "x0 y0 x1 y1 x2 y2".
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "framework/graphics/TriangleVertex.h"
#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkVision.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(walk_vision_driver) {
  std::string kind;
  while (std::cin >> kind) {
    if (kind != "field") {
      std::cerr << "unknown question: " << kind << "\n";
      return 2;
    }
    varok::walk::Vec2 apex;
    float angle = 0, width = 0, height = 0;
    int n = 0;
    std::cin >> apex.x >> apex.y >> angle >> width >> height >> n;
    std::vector<varok::walk::WallSegment> walls(static_cast<size_t>(n));
    for (auto& wall : walls) {
      int blocks = 0;
      std::cin >> wall.segment.p0.x >> wall.segment.p0.y >> wall.segment.p1.x >> wall.segment.p1.y >> blocks;
      wall.blocks_sight = blocks != 0;
    }
    const int built = varok::walk::WalkVision::build_triangles(apex, angle, width, height, walls);
    const int cut = varok::walk::WalkVision::cut_triangles(apex, angle, width, height, walls);
    std::printf("%d %d\n", cut, built);
    const Gleam::TriangleVertex(*t)[3] = varok::walk::WalkVision::triangles();
    for (int i = 0; i < cut; ++i)
      std::printf("%.9g %.9g %.9g %.9g %.9g %.9g\n", static_cast<double>(t[i][0].x), static_cast<double>(t[i][0].y),
                  static_cast<double>(t[i][1].x), static_cast<double>(t[i][1].y), static_cast<double>(t[i][2].x),
                  static_cast<double>(t[i][2].y));
  }
  return 0;
}
