#pragma once
// Rendering a picture into a free quadrilateral, once, into an axis-aligned image cache. The
// quad is cut into small pieces along lines through the reference quad's vanishing points, so
// that each piece is nearly affine and two textured triangles draw it with little error; the
// pieces are then filled with exact pixel coverage.
//
// A work set belongs to one cache build: builds on the loading worker and on the main thread
// each make their own, so they may overlap.
#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "logic/ObjDrawingParams.h"
#include "logic/Place.h"
#include "src/varok/geometry/TexelMap.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::gleam {
struct AnimationFrame;
struct AnimationFrameSize;
}  // namespace varok::gleam

namespace varok::game::gui {

class PresentationDrawer;

// A corner of a piece: its position in screen pixels relative to the object and its texture
// position (0..1 across the texture).
struct QuadVertex {
  float x = 0.f;
  float y = 0.f;
  float u = 0.f;
  float v = 0.f;

  logic::Vector2F position() const { return {x, y}; }
  logic::Vector2F texel() const { return {u, v}; }
  friend bool operator==(const QuadVertex&, const QuadVertex&) = default;
};

// Four corners in order; edge i runs from corner i to corner i + 1.
struct TexturedQuad {
  QuadVertex v[4];
  // 1: the last cut went across edges 0 and 2; 0: across edges 1 and 3.
  int cut = 0;

  logic::ObjQuad positions() const { return {{v[0].position(), v[1].position(), v[2].position(), v[3].position()}}; }
  // The length of the longest edge: the work set cuts the longest pieces first.
  float key() const;
  friend bool operator==(const TexturedQuad&, const TexturedQuad&) = default;
};

// Opposite edges and the diagonals agree in length within 0.1: two triangles then map the
// texture exactly.
bool quad_is_rectangle(const TexturedQuad& quad);

// The params' corners with the texture coordinates of a frame: a trimmed frame (its rectangle
// placed at an offset inside the whole frame) reaches beyond 0..1 where the trimmed rows and
// columns were.
TexturedQuad full_quad(const logic::ObjDrawingParams& params, const gleam::AnimationFrame& frame,
                       const gleam::AnimationFrameSize& size);

// Cuts a textured triangle to the texture square (u and v in 0..1) and fans what is left into
// triangles, appended to the list. Points closer than a tenth of a pixel, or than 0.001 of the
// texture, to the point before are dropped.
void clip_to_texture(const std::array<geometry::Vertex, 3>& triangle,
                     std::vector<std::array<geometry::Vertex, 3>>& out);

class QuadWorkSet {
 public:
  static constexpr size_t max_pieces = 512;
  // Pieces whose longest edge is at most this long are not cut again.
  static constexpr float piece_size = 20.f;
  static constexpr int max_cut_steps = 1'000'000;

  // The work set holds only the full quad, and the params become the reference whose vanishing
  // points every cut line passes through.
  void reset_work_set(const TexturedQuad& full, const logic::ObjDrawingParams& params);
  // Cuts the longest pieces until every piece is at most piece_size long or there are
  // max_pieces of them. A piece that cannot be cut (no area, or a cut line along one of its
  // edges) stays whole.
  void subdivide_work_set();
  // One cut of one piece, counting its cut lines; false, with the pieces untouched, when the
  // piece is degenerate.
  bool cut(const TexturedQuad& quad, std::array<TexturedQuad, 2>& pieces);

  // Renders the pieces from the texture into the cache, moved by -origin, each triangle cut to
  // the texture. The picture turns inside the quad by the angle (radians) about the centre of
  // the full quad's texture rectangle. A texture without pixels draws nothing.
  void render(Gleam::MemoryImage& texture, const TexturedQuad& full, float angle, const logic::Vector2F& origin,
              Gleam::MemoryImage& cache) const;
  // Makes the drawer's image cache (the box of its params' corners, one pixel more each way)
  // from its prepared texture, and the shift that places the cache against the object. A box of
  // max_cache_side or more, or one that is no number, is reported and leaves the drawer without a
  // cache.
  void draw_quads_in_cache(PresentationDrawer& drawer, const TexturedQuad& full) const;
  static constexpr float max_cache_side = 4096.f;

  // The pieces by ascending key; pieces of equal keys in the order they came.
  std::vector<TexturedQuad> pieces() const;
  size_t size() const { return m_set.size(); }
  int cut_steps() const { return m_steps; }

 private:
  struct Piece {
    TexturedQuad quad;
    bool whole = false;  // could not be cut
  };
  // The crossings a and b of the cut line through the point with the quad's two cut edges.
  bool cut_line(const TexturedQuad& quad, int r, const logic::Vector2F& through, logic::Vector2F& a,
                logic::Vector2F& b);
  void insert(const TexturedQuad& quad, bool whole);

  std::multimap<float, Piece> m_set;
  logic::ObjDrawingParams m_params;
  int m_steps = 0;
};

// The whole rendering of a quad's cache: a work set of the full quad, cut when the quad is not a
// rectangle, drawn into the drawer's cache.
void build_quad_cache(PresentationDrawer& drawer, const TexturedQuad& full);

}  // namespace varok::game::gui
