#include "Gui/scene/QuadWorkSet.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Gui/scene/PresentationDrawer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/geometry/Resample.h"

namespace varok::game::gui {

namespace {

using logic::Vector2F;
using Triangle = std::array<geometry::Vertex, 3>;

LogCategory& drawer_log() {
  static LogCategory category("Game.ObjDrawer", log_information_bit);
  return category;
}

bool finite(const Vector2F& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

QuadVertex at(const Vector2F& position, const Vector2F& texel) { return {position.x, position.y, texel.x, texel.y}; }

Vector2F lerp(const Vector2F& a, const Vector2F& b, float f) { return a + (b - a) * f; }

// The two pieces of a cut from a (on the first cut edge) to b, at texture fraction f along the
// cut edges. With r = 1 the cut crosses edges 0 and 2, piece 0 keeping corners 1 and 2; with
// r = 0 it crosses edges 1 and 3, piece 0 keeping corners 0 and 1.
std::array<TexturedQuad, 2> split(const TexturedQuad& q, int r, float f, const Vector2F& a, const Vector2F& b) {
  const QuadVertex* v = q.v;
  std::array<TexturedQuad, 2> pieces;
  if (r == 1) {
    const QuadVertex qa = at(a, lerp(v[0].texel(), v[1].texel(), f));
    const QuadVertex qb = at(b, lerp(v[3].texel(), v[2].texel(), f));
    pieces[0] = {{qa, v[1], v[2], qb}, r};
    pieces[1] = {{v[0], qa, qb, v[3]}, r};
  } else {
    const QuadVertex qa = at(a, lerp(v[1].texel(), v[2].texel(), f));
    const QuadVertex qb = at(b, lerp(v[0].texel(), v[3].texel(), f));
    pieces[0] = {{v[0], v[1], qa, qb}, r};
    pieces[1] = {{qb, qa, v[2], v[3]}, r};
  }
  return pieces;
}

// The widths of the two sides of a cut: the longer of the two cut-edge segments of each.
std::array<float, 2> side_widths(const TexturedQuad& q, int r, const Vector2F& a, const Vector2F& b) {
  const auto d = [](const Vector2F& p, const QuadVertex& c) { return (p - c.position()).length(); };
  if (r == 1) return {std::max(d(a, q.v[1]), d(b, q.v[2])), std::max(d(a, q.v[0]), d(b, q.v[3]))};
  return {std::max(d(b, q.v[0]), d(a, q.v[1])), std::max(d(b, q.v[3]), d(a, q.v[2]))};
}

// Where a segment from p to q meets the line through `point` with the inward normal, as a
// fraction of the way; none when it runs along the line or meets it off the segment.
bool crossing_fraction(const Vector2F& p, const Vector2F& q, const Vector2F& point, const Vector2F& normal,
                       float& t) {
  const float along = (q - p).dot(normal);
  if (std::fabs(along) < 1e-12f) return false;
  t = (point - p).dot(normal) / along;
  return t >= -0.000001f && t <= 1.000001f;
}

// Whether a point differs enough from another to be kept: a tenth of a pixel on screen and a
// thousandth of the texture.
bool distinct(const geometry::Vertex& a, const geometry::Vertex& b) {
  return (a.pixel - b.pixel).length_squared() >= 0.01f && (a.texel - b.texel).length_squared() >= 0.000001f;
}

void clip_half_plane(const std::vector<Triangle>& in, const Vector2F& point, const Vector2F& normal,
                     std::vector<Triangle>& out) {
  out.clear();
  std::vector<geometry::Vertex> polygon;
  polygon.reserve(6);
  const auto append = [&](const geometry::Vertex& p) {
    if (polygon.empty() || distinct(p, polygon.back())) polygon.push_back(p);
  };
  for (const Triangle& t : in) {
    polygon.clear();
    for (size_t i = 0; i < 3; ++i) {
      const geometry::Vertex& q = t[i];
      const geometry::Vertex& next = t[(i + 1) % 3];
      if ((q.texel - point).dot(normal) >= 0.f) append(q);
      float f = 0.f;
      if (crossing_fraction(q.texel, next.texel, point, normal, f)) {
        const bool same_texel = (next.texel - q.texel).length_squared() <= 0.000001f;
        const float s = same_texel ? 0.5f : f;
        append({q.pixel + (next.pixel - q.pixel) * s, q.texel + (next.texel - q.texel) * f});
      }
    }
    while (polygon.size() > 1 && !distinct(polygon.back(), polygon.front())) polygon.pop_back();
    for (size_t j = 2; j < polygon.size(); ++j) out.push_back({polygon[0], polygon[j - 1], polygon[j]});
  }
}

}  // namespace

float TexturedQuad::key() const {
  const logic::ObjQuad q = positions();
  return q.edge(q.longest_edge()).length();
}

bool quad_is_rectangle(const TexturedQuad& quad) {
  const auto length = [&](int i, int j) { return (quad.v[j].position() - quad.v[i].position()).length(); };
  return std::fabs(length(0, 1) - length(3, 2)) < 0.1f && std::fabs(length(1, 2) - length(0, 3)) < 0.1f &&
         std::fabs(length(0, 2) - length(1, 3)) < 0.1f;
}

TexturedQuad full_quad(const logic::ObjDrawingParams& params, const gleam::AnimationFrame& frame,
                       const gleam::AnimationFrameSize& size) {
  const auto fw = static_cast<float>(frame.right - frame.left);
  const auto fh = static_cast<float>(frame.bottom - frame.top);
  const float left = -static_cast<float>(frame.offset_x) / fw;
  const float top = -static_cast<float>(frame.offset_y) / fh;
  const float right = left + static_cast<float>(size.width) / fw;
  const float bottom = top + static_cast<float>(size.height) / fh;
  const Vector2F* c = params.corners;
  return {{at(c[0], {left, top}), at(c[1], {right, top}), at(c[2], {right, bottom}), at(c[3], {left, bottom})}};
}

void clip_to_texture(const Triangle& triangle, std::vector<Triangle>& out) {
  static constexpr Vector2F points[4] = {{0.f, 0.f}, {0.f, 0.f}, {0.f, 1.f}, {1.f, 0.f}};
  static constexpr Vector2F normals[4] = {{0.f, 1.f}, {1.f, 0.f}, {0.f, -1.f}, {-1.f, 0.f}};
  std::vector<Triangle> list{triangle};
  std::vector<Triangle> next;
  for (int i = 0; i < 4 && !list.empty(); ++i) {
    clip_half_plane(list, points[i], normals[i], next);
    list.swap(next);
  }
  out.insert(out.end(), list.begin(), list.end());
}

void QuadWorkSet::insert(const TexturedQuad& quad, bool whole) { m_set.emplace(quad.key(), Piece{quad, whole}); }

void QuadWorkSet::reset_work_set(const TexturedQuad& full, const logic::ObjDrawingParams& params) {
  m_set.clear();
  m_params = params;
  insert(full, false);
}

bool QuadWorkSet::cut_line(const TexturedQuad& q, int r, const Vector2F& through, Vector2F& a, Vector2F& b) {
  const logic::ObjDrawingParams::Line line = m_params.vanishing_line(r == 0 ? 0 : 1, through);
  ++m_steps;
  const int first = r == 0 ? 1 : 0;
  const int second = first + 2;
  const Vector2F s0 = q.v[first].position(), e0 = q.v[(first + 1) % 4].position();
  const Vector2F s1 = q.v[second].position(), e1 = q.v[(second + 1) % 4].position();
  // A cut line along one of the cut edges has no crossing to cut at: the piece stays whole.
  return logic::line_intersection(line.point, line.direction, s0, e0 - s0, a) &&
         logic::line_intersection(line.point, line.direction, s1, e1 - s1, b) && finite(a) && finite(b);
}

bool QuadWorkSet::cut(const TexturedQuad& q, std::array<TexturedQuad, 2>& pieces) {
  const logic::ObjQuad corners = q.positions();
  const int r = corners.longest_edge() % 2 == 0 ? 1 : 0;
  Vector2F centre;
  Vector2F a, b;
  if (!corners.center(centre) || !finite(centre) || !cut_line(q, r, centre, a, b)) return false;
  std::array<float, 2> w = side_widths(q, r, a, b);
  if ((w[0] > piece_size) == (w[1] > piece_size)) {
    pieces = split(q, r, 0.5f, a, b);
    return true;
  }
  // A sliver beside a thick side: move the cut towards the thick side's outer edge, halving the
  // thick part each time, until the thin side is worth a piece of its own.
  const int k = w[1] >= w[0] ? 1 : 0;
  float from_outer = 0.5f;
  // Beyond 2^-24 the halves no longer differ in a float; the step bound stops the rest.
  while (from_outer > 1.f / 16777216.f) {
    Vector2F part_centre;
    Vector2F na, nb;
    if (!split(q, r, 0.5f, a, b)[k].positions().center(part_centre) || !finite(part_centre) ||
        !cut_line(q, r, part_centre, na, nb)) {
      break;
    }
    a = na;
    b = nb;
    from_outer *= 0.5f;
    w = side_widths(q, r, a, b);
    if (w[1 - k] > piece_size || m_steps > max_cut_steps - 1) break;
  }
  // The fraction counts from corner 0 across edge 0 (r = 1), or from corners 1 and 0 across
  // edges 1 and 3 (r = 0): from the outer edge of piece 1, or of piece 0, respectively.
  const bool towards_start = (r == 1) == (k == 1);
  pieces = split(q, r, towards_start ? from_outer : 1.f - from_outer, a, b);
  return true;
}

void QuadWorkSet::subdivide_work_set() {
  m_steps = 0;
  if (m_set.size() >= max_pieces) return;
  while (m_steps < max_cut_steps) {
    auto largest = m_set.end();
    for (auto it = m_set.rbegin(); it != m_set.rend(); ++it) {
      if (!it->second.whole) {
        largest = std::prev(it.base());
        break;
      }
    }
    if (largest == m_set.end() || largest->first <= piece_size) return;
    const TexturedQuad q = largest->second.quad;
    m_set.erase(largest);
    std::array<TexturedQuad, 2> pieces;
    if (!cut(q, pieces)) {
      insert(q, true);
      continue;
    }
    insert(pieces[0], false);
    insert(pieces[1], false);
    if (m_set.size() >= max_pieces) return;
  }
}

std::vector<TexturedQuad> QuadWorkSet::pieces() const {
  std::vector<TexturedQuad> result;
  result.reserve(m_set.size());
  for (const auto& [key, piece] : m_set) result.push_back(piece.quad);
  return result;
}

void QuadWorkSet::render(Gleam::MemoryImage& texture, const TexturedQuad& quad_total, float angle,
                         const Vector2F& origin, Gleam::MemoryImage& cache) const {
  const int w = texture.Width(), h = texture.Height();
  // A texture without pixels has no colour to give, and would divide the turn by zero.
  if (w <= 0 || h <= 0 || texture.GetBits() == nullptr || cache.GetBits() == nullptr) return;
  VAROK_EXPECT(quad_total.v[0].u == quad_total.v[3].u && quad_total.v[1].u == quad_total.v[2].u);
  VAROK_EXPECT(quad_total.v[0].v == quad_total.v[1].v && quad_total.v[2].v == quad_total.v[3].v);
  float u_min = quad_total.v[0].u, u_max = u_min, v_min = quad_total.v[0].v, v_max = v_min;
  for (const QuadVertex& c : quad_total.v) {
    u_min = std::min(u_min, c.u);
    u_max = std::max(u_max, c.u);
    v_min = std::min(v_min, c.v);
    v_max = std::max(v_max, c.v);
  }
  const float cu = (u_min + u_max) * 0.5f, cv = (v_min + v_max) * 0.5f;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float cs = std::cos(angle), sn = std::sin(angle);
  // The quad holds the bounding box of the turned picture.
  const float bw = std::fabs(fw * cs) + std::fabs(fh * sn), bh = std::fabs(fh * cs) + std::fabs(fw * sn);
  const auto corner = [&](const QuadVertex& c) {
    const float dx = (c.u - cu) * bw, dy = (c.v - cv) * bh;
    return geometry::Vertex{{c.x - origin.x, c.y - origin.y},
                            {cu + (dx * cs - dy * sn) / fw, cv + (dx * sn + dy * cs) / fh}};
  };
  const geometry::RowIntegrals integrals(texture);
  std::vector<Triangle> triangles;
  for (const auto& [key, piece] : m_set) {
    const QuadVertex* v = piece.quad.v;
    const geometry::Vertex p[4] = {corner(v[0]), corner(v[1]), corner(v[2]), corner(v[3])};
    triangles.clear();
    clip_to_texture({p[0], p[1], p[3]}, triangles);
    clip_to_texture({p[2], p[1], p[3]}, triangles);
    for (const Triangle& t : triangles) geometry::draw_textured_triangle(cache, integrals, t[0], t[1], t[2]);
  }
  cache.MarkBitsChanged();
}

namespace {

struct QuadBox {
  float min_x, min_y, max_x, max_y;
};

QuadBox quad_box(const logic::ObjDrawingParams& params) {
  QuadBox b{params.corners[0].x, params.corners[0].y, params.corners[0].x, params.corners[0].y};
  for (const Vector2F& c : params.corners) {
    b.min_x = std::min(b.min_x, c.x);
    b.max_x = std::max(b.max_x, c.x);
    b.min_y = std::min(b.min_y, c.y);
    b.max_y = std::max(b.max_y, c.y);
  }
  return b;
}

// A quad that is no number or larger than any scene comes only from damage: its picture would be
// of no size at all or of gigabytes.
bool cache_fits(const logic::ObjDrawingParams& params) {
  bool numbers = std::isfinite(params.angle);
  for (const Vector2F& c : params.corners) numbers = numbers && std::isfinite(c.x) && std::isfinite(c.y);
  const QuadBox b = quad_box(params);
  if (numbers && b.max_x - b.min_x < QuadWorkSet::max_cache_side && b.max_y - b.min_y < QuadWorkSet::max_cache_side)
    return true;
  expect_failed("quad cache within max_cache_side");
  return false;
}

}  // namespace

void QuadWorkSet::draw_quads_in_cache(PresentationDrawer& drawer, const TexturedQuad& full) const {
  (drawer_log().begin_line() << "ObjDrawer::draw_quads_in_cache(): presentation_id = "
                             << (drawer.presentation_data ? drawer.presentation_data->id.c_str() : ""))
      .end();
  const logic::ObjDrawingParams& params = drawer.params;
  if (!cache_fits(params)) {
    drawer.image_cache.reset();
    drawer.image_cache_shift_inited = false;
    return;
  }
  const QuadBox box = quad_box(params);
  const float min_x = box.min_x, min_y = box.min_y, w = box.max_x - box.min_x, h = box.max_y - box.min_y;
  auto cache = std::make_shared<Gleam::MemoryImage>();
  cache->CreateBlank(static_cast<int>(w) + 1, static_cast<int>(h) + 1);
  drawer.image_cache = cache;
  const gleam::AnimationFrameSize size =
      drawer.animation_orig_data ? drawer.animation_orig_data->frame_size() : gleam::AnimationFrameSize{};
  // The junction point is a fraction of the frame size; without a size it is no point at all.
  if (drawer.presentation_data && size.width > 0 && size.height > 0) {
    const auto w0 = static_cast<float>(size.width), h0 = static_cast<float>(size.height);
    const Vector2F junction = drawer.presentation_data->junction_point;
    const Vector2F p = params.picture_point({junction.x / w0, junction.y / h0}, w0, h0);
    drawer.image_cache_shift = {p.x - min_x, p.y - min_y};
    drawer.image_cache_shift_inited = true;
  }
  if (drawer.texture_prepared) render(*drawer.texture_prepared, full, params.angle, {min_x, min_y}, *cache);
}

void build_quad_cache(PresentationDrawer& drawer, const TexturedQuad& full) {
  // Cut pieces of such a quad would be no numbers either.
  if (!cache_fits(drawer.params)) {
    drawer.image_cache.reset();
    drawer.image_cache_shift_inited = false;
    return;
  }
  QuadWorkSet work;
  work.reset_work_set(full, drawer.params);
  if (!quad_is_rectangle(full)) work.subdivide_work_set();
  work.draw_quads_in_cache(drawer, full);
}

}  // namespace varok::game::gui
