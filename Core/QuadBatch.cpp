/*
 * Collects textured quads and draws them in batches, keeping the order in which textures were
 * added. Each draw first groups the items into packets of neighbouring quads with one texture,
 * then turns one packet at a time into two triangle lists, normal and additive, and submits them
 * before the next packet reuses the lists. Items stay after a draw, so the owner clears them
 * before collecting a new set.
 */
#include "Core/QuadBatch.h"

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TriangleVertex.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/AnimationSpot.h"

namespace varok::game::gui {

namespace {

using Triangle = Gleam::TriangleVertex[3];

// A run of quads with one texture. The pointers lead into Impl::items, so adding or clearing items
// makes them stale; draw rebuilds the packets before using them.
struct Packet {
  Gleam::Image* texture = nullptr;
  std::vector<const QuadItem*> items;
};

// One triangle list; it grows to the largest packet seen and is never shrunk.
struct TriangleList {
  std::unique_ptr<Triangle[]> triangles;
  size_t capacity = 0;
  int count = 0;

  // The old triangles are discarded, not copied, so this may run only before a packet is filled.
  void reallocate(size_t n) {
    triangles = std::make_unique<Triangle[]>(n);
    capacity = n;
  }
  // There is no bounds check here: build_triangles makes room for the whole packet first.
  void add(const Gleam::TriangleVertex& a, const Gleam::TriangleVertex& b, const Gleam::TriangleVertex& c) {
    Triangle& t = triangles[static_cast<size_t>(count++)];
    t[0] = a;
    t[1] = b;
    t[2] = c;
  }
};

// Goes through polar form: about (0, 0), the point (1, 0) turned by pi/2 lands on (0, 1).
void rotate(Gleam::TriangleVertex& p, float cx, float cy, float angle) {
  const float dx = p.x - cx;
  const float dy = p.y - cy;
  const float d = std::sqrt(dx * dx + dy * dy);
  const float a = std::atan2(dy, dx) + angle;
  p.x = cx + d * std::cos(a);
  p.y = cy + d * std::sin(a);
}

}  // namespace

// Angle, scale, alpha and blending are written only when the spot's differ from the defaults, so
// an item used before keeps its earlier values there. Pass a fresh item for an exact copy.
void item_from_spot(QuadItem& item, const gleam::AnimationSpot& spot) {
  if (spot.image() == nullptr) return;
  math::Vector2<float> offset;
  if (const std::shared_ptr<gleam::AnimationData>& data = spot.animation_data()) {
    const gleam::AnimationFrame& frame = data->frame(static_cast<unsigned>(spot.current_frame()));
    offset = {static_cast<float>(frame.offset_x), static_cast<float>(frame.offset_y)};
  }
  if (spot.mirror()) expect_failed("!anim_spot.mirrored()");
  const Gleam::Rect& source = spot.source_rect();
  // The item does not own the spot's image, which must therefore outlive the draw.
  item.image_holder.reset();
  item.image = spot.image();
  item.left = static_cast<float>(source.x);
  item.top = static_cast<float>(source.y);
  item.right = static_cast<float>(source.x + source.width);
  item.bottom = static_cast<float>(source.y + source.height);
  item.position = spot.float_position() + offset;
  if (spot.angle() != 0) {
    item.rotation_centre = {static_cast<float>(source.width) / 2, static_cast<float>(source.height) / 2};
    item.angle = spot.angle();
  }
  if (spot.scale() != 1) item.scale = spot.scale();
  // The fraction is cut off: an alpha of 0.5 gives 127.
  if (spot.alpha() != 1) item.alpha = static_cast<int32_t>(spot.alpha() * 255);
  if (spot.is_additive()) item.additive = true;
}

struct QuadBatch::Impl {
  std::vector<QuadItem> items;
  std::vector<Packet> items_packets;
  TriangleList normal;
  TriangleList additive;

  void build_packets();
  void build_triangles(const Packet& packet);
};

// Textures A, A, B, A make three packets, not two: merging the separate A runs would change which
// quads cover which.
void QuadBatch::Impl::build_packets() {
  size_t runs = 0;
  const Gleam::Image* previous = nullptr;
  for (const QuadItem& item : items) {
    if (item.image != previous) ++runs;
    previous = item.image;
  }
  // Sized once up front; packets kept from the last draw bring their old contents, so each is
  // cleared when taken into use.
  items_packets.resize(runs);
  size_t used = 0;
  for (const QuadItem& item : items) {
    if (item.image == nullptr) continue;
    if (used == 0 || item.image != items_packets[used - 1].texture) {
      if (!VAROK_EXPECT(used < items_packets.size())) break;
      Packet& packet = items_packets[used++];
      packet.texture = item.image;
      packet.items.clear();
      packet.items.reserve(items.size());
    }
    items_packets[used - 1].items.push_back(&item);
  }
  // Items without a texture between two of the same texture make more runs than packets.
  if (used != runs) expect_failed("packet_index == packets_num - 1");
  // Cuts off entries that were not filled, which could hold a null texture or stale item pointers
  // that build_triangles would follow.
  items_packets.resize(used);
}

void QuadBatch::Impl::build_triangles(const Packet& packet) {
  // Two triangles per quad, and each list gets room for all of them, since a packet may be wholly
  // normal or wholly additive.
  const size_t needed = 2 * packet.items.size();
  if (normal.capacity < needed || additive.capacity < needed) {
    normal.reallocate(needed);
    additive.reallocate(needed);
  }
  normal.count = 0;
  additive.count = 0;
  const float w = static_cast<float>(packet.texture->width);
  const float h = static_cast<float>(packet.texture->height);
  for (const QuadItem* item : packet.items) {
    // Texture pixels become fractions of the texture: left 32 in a width of 128 gives 0.25.
    const float ul = item->left / w, ur = item->right / w, vt = item->top / h, vb = item->bottom / h;
    float x0 = item->position.x, y0 = item->position.y;
    float x1 = x0 + (item->right - item->left), y1 = y0 + (item->bottom - item->top);
    if (item->scale != 1) {
      const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
      // Corners move about the centre: x from 10 to 30 at scale 2 becomes 0 to 40.
      x0 = cx + (x0 - cx) * item->scale;
      x1 = cx + (x1 - cx) * item->scale;
      y0 = cy + (y0 - cy) * item->scale;
      y1 = cy + (y1 - cy) * item->scale;
    }
    VAROK_EXPECT(0 <= item->alpha && item->alpha <= 255);
    // Alpha sits in the top byte over white, so 128 gives 0x80FFFFFF; full alpha passes 0 instead.
    const uint32_t colour = item->alpha == 255 ? 0 : (static_cast<uint32_t>(item->alpha) << 24) | 0xFFFFFFu;
    Gleam::TriangleVertex a{x0, y0, ul, vt, colour}, b{x1, y0, ur, vt, colour}, c{x0, y1, ul, vb, colour},
        d{x1, y1, ur, vb, colour};
    if (item->angle != 0) {
      // The corners are already scaled, so the centre's offset must be too: 8 pixels at scale 2
      // lie 16 from the scaled corner.
      const float cx = x0 + item->rotation_centre.x * item->scale;
      const float cy = y0 + item->rotation_centre.y * item->scale;
      for (Gleam::TriangleVertex* p : {&a, &b, &c, &d}) rotate(*p, cx, cy, item->angle);
    }
    TriangleList& list = item->additive ? additive : normal;
    // The two triangles share the diagonal from top right to bottom left.
    list.add(a, b, c);
    list.add(b, c, d);
  }
}

QuadBatch::QuadBatch() : m_impl(std::make_unique<Impl>()) {}
// Defined where Impl is complete, as unique_ptr needs the whole type to delete it.
QuadBatch::~QuadBatch() = default;

void QuadBatch::clear() { m_impl->items.clear(); }
void QuadBatch::reserve(size_t count) { m_impl->items.reserve(count); }
void QuadBatch::add(const QuadItem& item) { m_impl->items.push_back(item); }

void QuadBatch::draw(Gleam::Graphics& g) {
  m_impl->build_packets();
  for (const Packet& packet : m_impl->items_packets) {
    m_impl->build_triangles(packet);
    if (m_impl->normal.count > 0) {
      g.DrawTexturedTriangles(packet.texture, m_impl->normal.triangles.get(), m_impl->normal.count);
    }
    if (m_impl->additive.count > 0) {
      // Our software rasteriser adds as the device does, so the mode holds on both paths.
      const int mode = g.GetDrawMode();
      g.SetDrawMode(1);
      g.DrawTexturedTriangles(packet.texture, m_impl->additive.triangles.get(), m_impl->additive.count);
      // Puts the caller's mode back, so the next packet's normal quads are not drawn additively.
      g.SetDrawMode(mode);
    }
  }
}

std::vector<QuadBatch::PacketInfo> QuadBatch::packets() const {
  std::vector<PacketInfo> info;
  // Only the texture pointers and stored counts are copied, so this still describes the last draw
  // after clear; before the first draw it is empty.
  for (const Packet& packet : m_impl->items_packets) info.push_back({packet.texture, packet.items.size()});
  return info;
}

}  // namespace varok::game::gui
