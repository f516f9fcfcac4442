#pragma once
// Random points inside a picture, drawn in proportion to each pixel's brightness or spread at a
// minimum distance among its bright pixels; and the cutter that splits an image into one piece
// per connected region of equal colour in a mask of the same size. The mini-games place their
// marks and cut their pieces with them.
#include <cstdint>
#include <utility>
#include <memory>
#include <vector>

#include "framework/graphics/Color.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::lib {

using Point2I = math::Point2<int>;

class MaskImage {
 public:
  // Adds every pixel of non-zero brightness (red + green + blue) to the weighted table; the
  // table is not emptied first.
  void set(Gleam::MemoryImage& picture);
  void set_dist_min_between_rand_points(float distance);
  void reset_points();
  Point2I take_rand_point();
  bool empty() const { return m_points.empty(); }

  // The cumulative weight table in key order, each key the sum of the weights up to and
  // including its point. Kept flat: a draw is one binary search over contiguous keys, several
  // times faster than a node per pixel for large pictures.
  using WeightedPoint = std::pair<uint32_t, Point2I>;
  const std::vector<WeightedPoint>& points() const { return m_points; }
  float dist_min_between_rand_points() const { return m_dist_min_between_rand_points; }
  const std::vector<Point2I>& points_for_dist_min() const { return m_points_for_dist_min; }
  const std::vector<Point2I>& taken_points() const { return m_taken_points; }

 private:
  void update_points_for_dist_min();

  std::vector<WeightedPoint> m_points;
  float m_dist_min_between_rand_points = 0.0f;  // 0: points are drawn by weight
  std::vector<Point2I> m_points_for_dist_min;  // bright pixels not yet tried
  std::vector<Point2I> m_taken_points;  // handed out since the last reset
};

struct ImagePiece {
  std::shared_ptr<Gleam::MemoryImage> image;
  std::shared_ptr<Gleam::MemoryImage> shadow;
  Point2I pos;
  Gleam::Color color;
};

class ImageCutterByMask {
 public:
  // Cuts at once. Every region of the mask becomes a piece, the background's included; pieces
  // come in the order their first pixel is met, column by column.
  ImageCutterByMask(std::shared_ptr<Gleam::MemoryImage> image, std::shared_ptr<Gleam::MemoryImage> mask,
                    int shadow_alpha);
  const std::vector<ImagePiece>& pieces() const { return m_pieces; }

 private:
  void cut(int shadow_alpha);

  std::shared_ptr<Gleam::MemoryImage> m_image;
  std::shared_ptr<Gleam::MemoryImage> m_mask;
  std::vector<ImagePiece> m_pieces;
  std::vector<uint8_t> m_visited;
  std::vector<Point2I> m_stack;
};

}  // namespace varok::game::lib
