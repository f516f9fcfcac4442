/*
 * Fills a creation record from a place and streams it. write and read must keep the same field
 * order behind the leading version byte, and both hand the position list to the free helpers
 * below. A failed read returns early and can leave the record partly filled.
 */
#include "logic/ObjCreationData.h"

#include "logic/Place.h"
#include "logic/StreamHelpers.h"
#include "src/varok/Error.h"

namespace varok::game::logic {

const Position& ObjCreationData::position() const {
  // Static, because the reference returned must outlive the call.
  static const Position none;
  if (!VAROK_EXPECT(!positions.empty())) return none;
  return positions.front();
}

void ObjCreationData::init(StrDup name, const Place& place, int32_t window_index) {
  const ObjCreationData& from = place.obj_creation_data();
  obj_data_name = name;
  shadow_id = from.shadow_id;
  shadow_shift = from.shadow_shift;
  positions = from.positions;
  // Only the copies change; the place keeps its own window indices.
  for (Position& p : positions) p.set_window_index(window_index);
  parent_id = from.parent_id;
  light_on = from.light_on;
  prize_index = from.prize_index;
}

void ObjCreationData::set_parent(const std::string& id, std::vector<Position> new_positions) {
  parent_id = id;
  positions = std::move(new_positions);
}

bool write_positions(io::OStream& out, const std::vector<Position>& list) {
  write_list(out, list, [](io::OStream& s, const Position& p) { write(s, p); });
  return out.ok();
}

bool read_positions(io::IStream& in, std::vector<Position>& list) {
  return read_list(in, list, position_min_size,
                   [](io::IStream& s, Position& p) { read(s, p); });
}

void ObjCreationData::write(io::OStream& out) const {
  out.write_u8(version);
  out.write_string(obj_data_name);
  out.write_string(shadow_id);
  out.write_f32(shadow_shift.x).write_f32(shadow_shift.y);
  out.write_string(parent_id);
  write_positions(out, positions);
  out.write_bool(light_on);
  out.write_i32(prize_index);
}

void ObjCreationData::read(io::IStream& in) {
  uint8_t v = 0;
  if (!read_version(in, version, v, "object creation data: unknown version")) return;
  in.read_string(obj_data_name);
  in.read_string(shadow_id);
  shadow_shift = read_vector_in(in, bounds::place_f, "shadow shift");
  Position single;
  // The member read hides the free overloads, hence the qualified name.
  if (v == 0) logic::read(in, single);
  if (!in.ok()) return;
  in.read_string(parent_id);
  if (!read_positions(in, positions)) return;
  // Version 0 stores both forms: a non-empty list wins, and the single position counts only when
  // the list holds none.
  if (v == 0 && positions.empty()) positions.push_back(single);
  light_on = in.read_bool();
  prize_index = in.read_i32();
}

}  // namespace varok::game::logic
