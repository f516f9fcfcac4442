#pragma once
// Many small sprites drawn at once: textured quads collected in the order added and drawn as one
// normal and one additive triangle list per run of quads that share a texture.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::gleam {
class AnimationSpot;
}

namespace varok::game::gui {

struct QuadItem {
  // Keeps the texture alive when the item owns it; may stay empty.
  std::shared_ptr<Gleam::Image> image_holder;
  // Items without a texture are not drawn.
  Gleam::Image* image = nullptr;
  // In texture pixels.
  float left = 0, top = 0, right = 0, bottom = 0;
  // The screen position of the top-left corner.
  math::Vector2<float> position;
  // Relative to the top-left corner, in unscaled pixels.
  math::Vector2<float> rotation_centre;
  float angle = 0;  // radians, turning from +x toward +y
  float scale = 1;  // about the quad's centre
  int32_t alpha = 255;
  bool additive = false;
};

// The spot's current frame as a quad: its image, source rectangle, placement, turn, scale, alpha
// and blending. A quad cannot be mirrored: a mirrored spot is reported and drawn unmirrored. A
// spot without an image leaves the item as it was.
void item_from_spot(QuadItem& item, const gleam::AnimationSpot& spot);

class QuadBatch {
 public:
  QuadBatch();
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  void clear();
  void reserve(size_t count);
  void add(const QuadItem& item);
  // Every item; they stay until cleared. Within a run of one texture the normal quads are drawn
  // before the additive ones.
  void draw(Gleam::Graphics& g);

  // The runs of the last draw: texture and number of quads.
  struct PacketInfo {
    Gleam::Image* texture;
    size_t items;
  };
  std::vector<PacketInfo> packets() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace varok::game::gui
