#pragma once
// A point of the level picture where an object stands or may stand: which object (or none),
// where and how it is drawn, the keys an object put there must carry. A place that belongs to a
// dynamic object has one position per state of that object.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/ObjCreationData.h"
#include "logic/ObjKeys.h"

namespace varok::game::logic {

class DynamicObj;
class Game;
class MaterialObj;

class Place {
 public:
  static constexpr uint8_t version = 5;

  Place() = default;
  // A new place on a dynamic object: the position once per state of the object.
  Place(int32_t id, const DynamicObj& parent, const Position& position);
  Place(int32_t id, const Position& position);

  int32_t id() const { return m_id; }
  void set_id(int32_t id) { m_id = id; }
  const ObjKeys& keys() const { return m_keys; }
  ObjKeys& keys() { return m_keys; }
  const ObjCreationData& obj_creation_data() const { return m_obj_creation_data; }
  ObjCreationData& obj_creation_data() { return m_obj_creation_data; }
  StrDup obj_name() const { return m_obj_creation_data.obj_data_name; }
  const std::string& parent_id() const { return m_obj_creation_data.parent_id; }
  bool task_list_contour() const { return m_task_list_contour; }
  void set_task_list_contour(bool on) { m_task_list_contour = on; }
  bool obj_everpresent() const { return m_obj_everpresent; }
  void set_obj_everpresent(bool on) { m_obj_everpresent = on; }

  // The position in use: the first one, or with a parent the one of the parent's state. A
  // parent that is missing, or a state without a position, is reported and the first position
  // serves.
  const Position& position(const Game& game) const;
  // The same, asking the developer whether to drop a parent that does not exist.
  const Position& position_with_parent_check(const Game& game);
  // With a dynamic object: one position per state (new ones copy the first). Without: no
  // parent and only the first position.
  void set_parent(const DynamicObj* parent);

  // Version 5: u8 5; id; keys; creation data; u8 task-list contour; u8 always placed.
  void write(io::OStream& out) const;
  // Versions 0 to 5.
  void read(io::IStream& in);

  friend bool operator==(const Place&, const Place&) = default;

 private:
  const Position& first_position() const;

  int32_t m_id = -1;
  ObjKeys m_keys;
  ObjCreationData m_obj_creation_data;
  bool m_task_list_contour = true;
  bool m_obj_everpresent = false;
};

using Places = std::vector<Place>;

inline constexpr size_t place_min_size = 1 + 4 + 5 + obj_creation_data_min_size + 2;

// The four corners of an object's drawing quad, in order around it.
struct ObjQuad {
  Vector2F corners[4];

  Vector2F edge(int i) const { return corners[(i + 1) % 4] - corners[i]; }
  // The first of the longest edges.
  int longest_edge() const;
  // The crossing of the diagonals; false (and the centroid) when they are parallel.
  bool center(Vector2F& result) const;
};

// The crossing point of two lines given by a point and a direction; false when the directions
// are nearly parallel (|cross| < 1e-6).
bool line_intersection(const Vector2F& p1, const Vector2F& d1, const Vector2F& p2,
                       const Vector2F& d2, Vector2F& result);

// Raises the position by one when it lies above the level.
void raise_level_above(Position& position, int32_t level);

// The material object of the level whose object data name is the name (the last of several,
// each repeat reported), or none.
std::shared_ptr<MaterialObj> find_obj(const Game& game, StrDup name);

}  // namespace varok::game::logic
