/*
 * Turns mouse movement into changes of a place's position record. drag_to is the way in: it gives
 * move both the point the handle should reach and the step since the last call. The place handle
 * uses the first, the texture-corner handle the second. Both ask position() for the record on each
 * move and do nothing when it returns null.
 */
#include "Gui/editor/MoveablePoint.h"

#include <algorithm>
#include <cmath>

#include "Gui/scene/ObjImageUtils.h"
#include "logic/Game.h"
#include "logic/Place.h"
#include "logic/Plane.h"

namespace varok::game::gui {

namespace {

// A first movement this close to an edge's direction (its squared projection on the unit edge)
// chooses that edge for the corner.
constexpr float kSnapProjection2 = 0.97f;

float dot(const logic::Vector2F& a, const logic::Vector2F& b) { return a.x * b.x + a.y * b.y; }

logic::Vector2F unit(const logic::Vector2F& v) { return segment_direction({{}, v}); }

// Edge k's direction as the drawing parameters orient it.
logic::Vector2F edge_vector(const logic::ObjDrawingParams& q, int k) {
  // Opposite edges run the same way round a rectangle. With corners (0,0), (10,0), (10,10),
  // (0,10), edges 0 and 2 both give (10,0), edges 1 and 3 both (0,-10).
  switch (k & 3) {
    case 0:
      return q.corners[1] - q.corners[0];
    case 1:
      return q.corners[1] - q.corners[2];
    case 2:
      return q.corners[2] - q.corners[3];
    default:
      return q.corners[0] - q.corners[3];
  }
}

}  // namespace

logic::Vector2F segment_direction(const Segment& segment) {
  const float length = std::sqrt(dot(segment.vector, segment.vector));
  // A segment without length has no direction, and dividing by it would give NaN.
  if (length == 0.0f) return {};
  return {segment.vector.x / length, segment.vector.y / length};
}

logic::Vector2F screen_to_plane(const logic::Game& game, const logic::Position& record, const logic::Vector2F& p) {
  logic::Vector2F at = p;
  const auto window = static_cast<size_t>(record.window_index);
  // The sign is tested on the original index, since a negative one turns huge in the cast. An
  // index outside its list skips that step and leaves the point as it is.
  if (record.window_index >= 0 && window < game.windows().size()) at = at - game.windows()[window].pos;
  const auto plane = static_cast<size_t>(record.plane_index);
  if (record.plane_index >= 0 && plane < game.planes().size() && game.planes()[plane])
    at = game.planes()[plane]->pos_from_draw(at);
  return at;
}

logic::Vector2F quad_handle_point(const logic::ObjDrawingParams& quad, uint32_t index) {
  if (index < 4) return quad.corners[index];
  const uint32_t k = index - 4;
  const logic::Vector2F& a = quad.corners[k & 3];
  // The mask closes the quad: index 7 is edge 3, between corners 3 and 0.
  const logic::Vector2F& b = quad.corners[(k + 1) & 3];
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

MoveablePoint::MoveablePoint(logic::Game& game, logic::Place& place, const logic::Vector2F& point,
                             const logic::Vector2F& mouse)
    : m_grab_offset(mouse - point), m_last_mouse(mouse), m_game(&game), m_place(&place) {}

void MoveablePoint::drag_to(const logic::Vector2F& mouse) {
  move(mouse - m_grab_offset, mouse - m_last_mouse);
  // Updated only after the move, so steps add up without overlap. The grab offset stays fixed:
  // grabbed at (103,52) for a point at (100,50), a mouse at (113,52) aims at (110,50).
  m_last_mouse = mouse;
}

// Finds the record in use by address in the place's own list, which gives a pointer that may be
// written through. Null means the record in use is not in that list.
logic::Position* MoveablePoint::position() const {
  const logic::Position* in_use = &m_place->position(*m_game);
  for (logic::Position& p : m_place->obj_creation_data().positions)
    if (&p == in_use) return &p;
  return nullptr;
}

MoveablePoint_Place::MoveablePoint_Place(logic::Game& game, logic::Place& place, const logic::Vector2F& mouse)
    : MoveablePoint(game, place, obj_plane_position(game, place.position(game)), mouse) {}

void MoveablePoint_Place::move(const logic::Vector2F& target, const logic::Vector2F& /*delta*/) {
  if (logic::Position* d = position()) d->pos = screen_to_plane(*m_game, *d, target);
}

MoveablePoint_TextureCorner::MoveablePoint_TextureCorner(logic::Game& game, logic::Place& place, uint32_t index,
                                                         const logic::Vector2F& mouse)
    : MoveablePoint(game, place,
                    quad_handle_point(place.position(game).image, index) + obj_plane_position(game, place.position(game)),
                    mouse),
      m_index(index) {}

void MoveablePoint_TextureCorner::move(const logic::Vector2F& /*target*/, const logic::Vector2F& delta) {
  logic::Position* d = position();
  if (d == nullptr) return;
  logic::ObjDrawingParams& q = d->image;
  if (m_index >= 4) {
    const int edge = static_cast<int>(m_index - 4);
    // Only the part of the step along the edge counts: a step of (3,4) on an edge pointing along x
    // gives 3.
    const float along = dot(delta, unit(edge_vector(q, edge)));
    q.move_edge(edge, along, along);
    return;
  }
  const int corner = static_cast<int>(m_index);
  // The neighbour is chosen once and kept for the life of the handle, so later steps cannot switch
  // edges.
  if (m_snap_neighbour < 0) {
    const int previous = (corner + 3) & 3;
    const int next = (corner + 1) & 3;
    const float a = std::fabs(dot(delta, unit(q.corners[corner] - q.corners[previous])));
    const float b = std::fabs(dot(delta, unit(q.corners[corner] - q.corners[next])));
    // The step is not normalised, so its length counts too: along an edge, a step of 1 gives 1 and
    // chooses, while 0.9 gives 0.81 and waits. Steps are tested singly, not summed.
    if (a * a < kSnapProjection2 && b * b < kSnapProjection2) return;
    m_snap_neighbour = b < a ? previous : next;
  }
  const int other = m_snap_neighbour;
  const float along = dot(delta, unit(q.corners[corner] - q.corners[other]));
  const int low = std::min(corner, other);
  const int high = std::max(corner, other);
  // An edge bears the lower number of its two corners, so corners 1 and 2 give edge 1. The pair 0
  // and 3 is the exception: it closes the quad as edge 3.
  q.move_edge(low == 0 && high == 3 ? 3 : low, along, -along);
}

}  // namespace varok::game::gui
