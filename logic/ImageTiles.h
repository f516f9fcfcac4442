#pragma once
// A picture cut into a grid of equal tiles, each its own memory image, so that painting into the
// picture re-uploads only the tiles that changed.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::lib {

class ImageTiles {
 public:
  using Size = math::Point2<int>;

  // Tiles of ceil(width / parts) pixels, the last column and row taking the rest. Counts of 0,
  // or a split that would leave a tile without pixels (9 pixels in 6 parts), are reported and
  // leave the tile set empty.
  void create(Size size, int parts_num_by_x, int parts_num_by_y);
  // Copies the whole picture, which should have the size of the tile set; every tile changes.
  void set_from(Gleam::MemoryImage& image_src);
  // The pixel at picture coordinates, marking its tile changed; null outside the picture.
  uint32_t* pixel(int x, int y);
  // Tells the changed tiles that their pixels changed.
  void commit();
  void draw(Gleam::Graphics& g, math::Point2<int> position);
  void clear();

  bool empty() const { return m_images.empty(); }
  Size size_overall() const { return m_size_overall; }
  Size part_size() const { return m_part_size; }
  int parts_by_x() const { return m_parts_by_x; }
  int parts_by_y() const { return m_parts_by_y; }
  const std::vector<std::shared_ptr<Gleam::MemoryImage>>& images() const { return m_images; }
  bool changed(size_t tile) const { return m_changed[tile]; }

 private:
  std::vector<std::shared_ptr<Gleam::MemoryImage>> m_images;
  std::vector<uint32_t*> m_pixels;
  Size m_size_overall{};
  Size m_part_size{};
  int m_parts_by_x = 0;
  int m_parts_by_y = 0;
  std::vector<bool> m_changed;
};

}  // namespace varok::game::lib
