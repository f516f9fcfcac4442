#pragma once
// The level editor's drag handles: a handle grabbed by a press follows the mouse once a frame
// until the release. The place handle moves the place's point; the texture-corner handle bends
// the place's picture quad by a corner (along the one edge its first movement chooses) or by the
// middle of an edge.
#include <cstdint>

#include "logic/ObjDrawingParams.h"

namespace varok::game::logic {
class Game;
class Place;
}  // namespace varok::game::logic

namespace varok::game::gui {

// The second vector of the pair divided by its length: the direction of a segment.
struct Segment {
  logic::Vector2F start;
  logic::Vector2F vector;
};
logic::Vector2F segment_direction(const Segment& segment);

// The plane point of the record under the screen point: the record's window origin off, then
// through its plane.
logic::Vector2F screen_to_plane(const logic::Game& game, const logic::Position& record, const logic::Vector2F& p);

class MoveablePoint {
 public:
  MoveablePoint(logic::Game& game, logic::Place& place, const logic::Vector2F& point, const logic::Vector2F& mouse);
  virtual ~MoveablePoint() = default;
  MoveablePoint(const MoveablePoint&) = delete;
  MoveablePoint& operator=(const MoveablePoint&) = delete;

  // Moves the handle to the mouse, keeping where it was grabbed.
  void drag_to(const logic::Vector2F& mouse);
  const logic::Place& place() const { return *m_place; }
  // The same place at its new address, after the list that holds it has moved.
  void retarget(logic::Place& place) { m_place = &place; }

 protected:
  virtual void move(const logic::Vector2F& target, const logic::Vector2F& delta) = 0;
  // The record the handle changes: the place's position in use.
  logic::Position* position() const;

  logic::Vector2F m_grab_offset;
  logic::Vector2F m_last_mouse;
  logic::Game* m_game;
  logic::Place* m_place;
};

class MoveablePoint_Place : public MoveablePoint {
 public:
  MoveablePoint_Place(logic::Game& game, logic::Place& place, const logic::Vector2F& mouse);

 protected:
  void move(const logic::Vector2F& target, const logic::Vector2F& delta) override;
};

class MoveablePoint_TextureCorner : public MoveablePoint {
 public:
  // Index 0 to 3: a corner of the first quad; 4 to 7: the middle of edge index - 4.
  MoveablePoint_TextureCorner(logic::Game& game, logic::Place& place, uint32_t index, const logic::Vector2F& mouse);
  uint32_t index() const { return m_index; }
  int32_t snap_neighbour() const { return m_snap_neighbour; }

 protected:
  void move(const logic::Vector2F& target, const logic::Vector2F& delta) override;

 private:
  uint32_t m_index;
  int32_t m_snap_neighbour = -1;
};

// The handle's point of a quad: corner index, or the middle of edge index - 4.
logic::Vector2F quad_handle_point(const logic::ObjDrawingParams& quad, uint32_t index);

}  // namespace varok::game::gui
