/*
 * Splits one picture into separately held memory images and maps picture coordinates to a pixel
 * inside one of them. create() has to succeed first. Painting goes through pixel(), which flags
 * the tile it touches; commit() passes the flagged tiles on and lowers the flags. draw() lays the
 * tiles side by side and does not commit by itself.
 */
#include "logic/ImageTiles.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"

namespace varok::game::lib {

void ImageTiles::create(Size size, int parts_num_by_x, int parts_num_by_y) {
  clear();
  if (!VAROK_EXPECT(parts_num_by_x > 0 && parts_num_by_y > 0)) return;
  // Rounds up: 10 pixels in 3 parts give tiles of 4 and a last one of 10 - 2 * 4 = 2. The counts
  // are checked first because they divide here.
  const Size part{(size.x + parts_num_by_x - 1) / parts_num_by_x, (size.y + parts_num_by_y - 1) / parts_num_by_y};
  const Size last{size.x - (parts_num_by_x - 1) * part.x, size.y - (parts_num_by_y - 1) * part.y};
  // A ceiling split can leave the last column or row without pixels (9 in 6 parts: 2, 2, 2, 2,
  // 1, -1); such a set would address pixels that no tile has.
  if (!VAROK_EXPECT(part.x > 0 && part.y > 0 && last.x > 0 && last.y > 0)) return;
  m_size_overall = size;
  m_parts_by_x = parts_num_by_x;
  m_parts_by_y = parts_num_by_y;
  m_part_size = part;
  for (int i = 0; i < parts_num_by_y; ++i) {
    for (int j = 0; j < parts_num_by_x; ++j) {
      auto tile = std::make_shared<Gleam::MemoryImage>();
      tile->CreateBlank(j == parts_num_by_x - 1 ? last.x : part.x, i == parts_num_by_y - 1 ? last.y : part.y);
      // The tile owns this memory, so m_pixels and m_images must be filled and cleared together.
      // It is fetched before the move leaves `tile` null.
      m_pixels.push_back(tile->GetBits());
      m_images.push_back(std::move(tile));
    }
  }
  m_changed.assign(m_images.size(), false);
}

uint32_t* ImageTiles::pixel(int x, int y) {
  // An empty set has size 0 and returns here, before the divisions by a part size of 0.
  if (x < 0 || y < 0 || x >= m_size_overall.x || y >= m_size_overall.y) return nullptr;
  const size_t tile = static_cast<size_t>(x / m_part_size.x + (y / m_part_size.y) * m_parts_by_x);
  m_changed[tile] = true;
  // The row step is the tile's own width, as the last column may be narrower: with 10 by 10 pixels
  // in 3 by 3 parts, pixel(9, 5) is tile 2 + 1 * 3 = 5 at offset 1 + 1 * 2 = 3.
  return m_pixels[tile] + (x % m_part_size.x) + (y % m_part_size.y) * m_images[tile]->width;
}

void ImageTiles::set_from(Gleam::MemoryImage& image_src) {
  if (m_size_overall.x != image_src.width || m_size_overall.y != image_src.height)
    expect_failed("m_size_overall == image_size(image_src)");
  const uint32_t* src = image_src.GetBits();
  if (src == nullptr) return;
  const int w = std::min(m_size_overall.x, image_src.width);
  const int h = std::min(m_size_overall.y, image_src.height);
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) *pixel(x, y) = src[x + y * image_src.width];
  }
}

void ImageTiles::commit() {
  for (size_t i = 0; i < m_images.size(); ++i) {
    if (!m_changed[i]) continue;
    m_images[i]->MarkBitsChanged();
    m_changed[i] = false;
  }
}

void ImageTiles::draw(Gleam::Graphics& g, math::Point2<int> position) {
  for (int part_by_y = 0; part_by_y < m_parts_by_y; ++part_by_y) {
    for (int part_by_x = 0; part_by_x < m_parts_by_x; ++part_by_x) {
      if (!VAROK_EXPECT(static_cast<size_t>(part_by_x + part_by_y * m_parts_by_x) < m_images.size())) continue;
      g.DrawImage(m_images[static_cast<size_t>(part_by_x + part_by_y * m_parts_by_x)].get(),
                  position.x + m_part_size.x * part_by_x, position.y + m_part_size.y * part_by_y);
    }
  }
}

void ImageTiles::clear() {
  m_images.clear();
  m_pixels.clear();
  m_size_overall = {};
  m_part_size = {};
  m_parts_by_x = 0;
  m_parts_by_y = 0;
  m_changed.clear();
}

}  // namespace varok::game::lib
