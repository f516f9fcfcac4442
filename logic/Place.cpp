/*
 * Picks the position a place is drawn at, stores and loads places, and does the small geometry for
 * drawing quads. A place without a parent uses its first position; with one, the parent's current
 * state indexes the position list, so set_parent must resize that list whenever the parent
 * changes. Lookups fall back to the first position instead of failing, and hand out references
 * into the list, which last only until the list is changed.
 */
#include "logic/Place.h"

#include <cmath>

#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "platform/MessageBox.h"
#include "src/varok/Error.h"

namespace varok::game::logic {

Place::Place(int32_t id, const DynamicObj& parent, const Position& position) : m_id(id) {
  m_obj_creation_data.parent_id = parent.id();
  m_obj_creation_data.positions.assign(parent.states_num(), position);
}

Place::Place(int32_t id, const Position& position) : m_id(id) {
  m_obj_creation_data.positions.push_back(position);
}

const Position& Place::first_position() const {
  static const Position none;
  // An empty list can occur, for instance after construction with a parent of zero states. The
  // static default gives the returned reference something that outlives the call.
  if (m_obj_creation_data.positions.empty()) {
    report("place " + std::to_string(m_id) + " has no position");
    return none;
  }
  return m_obj_creation_data.positions.front();
}

const Position& Place::position(const Game& game) const {
  const std::string& parent = m_obj_creation_data.parent_id;
  if (parent.empty()) return first_position();
  const std::shared_ptr<DynamicObj> dyn = game.find_dyn_obj(parent);
  if (!dyn) {
    report("place " + std::to_string(m_id) + ": no DynamicObj with id = " + parent +
           "; the first position serves");
    return first_position();
  }
  const uint32_t state = dyn->dyn_state_index();
  if (state >= m_obj_creation_data.positions.size()) {
    report("place " + std::to_string(m_id) + ": no position for state " + std::to_string(state) +
           " of DynamicObj " + parent + "; the first position serves");
    return first_position();
  }
  return m_obj_creation_data.positions[state];
}

const Position& Place::position_with_parent_check(const Game& game) {
  const std::string& parent = m_obj_creation_data.parent_id;
  if (parent.empty()) return first_position();
  if (game.find_dyn_obj(parent)) return position(game);
  const std::string text = "Точке с id = " + std::to_string(m_id) + " выставлен parent_id = " +
                           parent + "\nDynamicObj с таким id нет.\nОбнулить точке parent_id ?";
  // Yes clears the parent and cuts the list to one entry, so the first position is fetched only
  // afterwards. Any other answer keeps the parent id, and the next call asks again.
  if (ask(text, "Подтверждение", platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes) {
    set_parent(nullptr);
  }
  return first_position();
}

void Place::set_parent(const DynamicObj* parent) {
  std::vector<Position>& positions = m_obj_creation_data.positions;
  VAROK_EXPECT(!m_obj_creation_data.positions.empty());
  if (parent) {
    m_obj_creation_data.parent_id = parent->id();
    // Without a first entry there is nothing to copy: new entries are default parameters.
    const Position first = positions.empty() ? Position() : positions.front();
    // Entries that already exist keep their values: one position and three states give three equal
    // entries, while five positions and three states lose the last two for good.
    positions.resize(parent->states_num(), first);
  } else {
    m_obj_creation_data.parent_id.clear();
    if (positions.empty()) {
      positions.emplace_back();
    } else {
      positions.resize(1);
    }
  }
}

// The order here must match the version 5 branch of read; a changed layout needs a new version
// number and its own branch there.
void Place::write(io::OStream& out) const {
  out.write_u8(version);
  out.write_i32(m_id);
  m_keys.write(out);
  m_obj_creation_data.write(out);
  out.write_bool(m_task_list_contour);
  out.write_bool(m_obj_everpresent);
}

void Place::read(io::IStream& in) {
  uint8_t v = 0;
  if (!read_version(in, version, v, "place: unknown version")) return;
  if (v == 5) {
    m_id = in.read_i32();
    m_keys.read(in);
    if (!in.ok()) return;
    m_obj_creation_data.read(in);
    if (!in.ok()) return;
    m_task_list_contour = in.read_bool();
    m_obj_everpresent = in.read_bool();
    return;
  }
  // Layouts before version 5 start with the parent id and put the place's id last. Fields a
  // version lacks keep their current values, except light_on, which becomes false, and the id,
  // which becomes -1: version 2 reads the light and prize index but neither flag nor id.
  ObjCreationData& data = m_obj_creation_data;
  in.read_string(data.parent_id);
  if (!read_positions(in, data.positions)) return;
  in.read_string(data.obj_data_name);
  in.read_string(data.shadow_id);
  data.shadow_shift = read_vector_in(in, bounds::place_f, "shadow shift");
  m_keys.read(in);
  if (!in.ok()) return;
  data.light_on = v >= 1 ? in.read_bool() : false;
  if (v >= 2) data.prize_index = in.read_i32();
  if (v >= 3) {
    m_task_list_contour = in.read_bool();
    m_obj_everpresent = in.read_bool();
  }
  m_id = v >= 4 ? in.read_i32() : -1;
}

int ObjQuad::longest_edge() const {
  // Squared lengths order the edges as true lengths would, without a root. Starting below zero
  // lets even a zero-length edge count, and the strict comparison keeps the earlier of equals:
  // 100, 16, 100, 16 gives 0.
  float longest = -1.0f;
  int index = 0;
  for (int i = 0; i < 4; ++i) {
    const float length = edge(i).length_squared();
    if (length > longest) {
      longest = length;
      index = i;
    }
  }
  return index;
}

bool line_intersection(const Vector2F& p1, const Vector2F& d1, const Vector2F& p2,
                       const Vector2F& d2, Vector2F& result) {
  const float cross = d1.x * d2.y - d1.y * d2.x;
  if (std::fabs(cross) < 1e-6f) return false;
  const Vector2F between = p2 - p1;
  // Here t counts in lengths of d1 and may be negative or above 1, since the lines have no ends.
  // From (0, 0) along (2, 2) and (2, 0) along (-2, 2), cross is 8, t is 4 / 8 = 0.5 and the point
  // is (1, 1).
  const float t = (between.x * d2.y - between.y * d2.x) / cross;
  result = p1 + d1 * t;
  return true;
}

bool ObjQuad::center(Vector2F& result) const {
  if (line_intersection(corners[0], corners[2] - corners[0], corners[1], corners[3] - corners[1],
                        result)) {
    return true;
  }
  result = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
  return false;
}

void raise_level_above(Position& position, int32_t level) {
  // With level 3, a position at 3 stays and one at 4 moves to 5, so applying this to a whole set
  // leaves 4 free.
  if (position.level > level) ++position.level;
}

}  // namespace varok::game::logic
