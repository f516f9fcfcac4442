/*
 * Stores descriptions of dynamic objects in a binary stream and reads them back. The list
 * functions hand single elements to DynObjInfo, which hands its states on to DynObjState; both put
 * a version byte first. Fields carry no tags, so write and read must keep the same order.
 */
#include "logic/DynObjInfo.h"

#include "logic/StreamHelpers.h"
#include "logic/TextValues.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::logic {

void DynObjState::write(io::OStream& out) const {
  out.write_u8(version);
  out.write_string(presentation);
  logic::write(out, drawing_params);
  out.write_bool(separate_window);
  io::write_interpolators(out, movement);
  out.write_i32(place_id);
}

void DynObjState::read(io::IStream& in) {
  uint8_t v = 0;
  if (!read_version(in, version, v, "dynamic-object state: unknown version")) return;
  in.read_string(presentation);
  logic::read(in, drawing_params);
  separate_window = in.read_bool();
  io::read_interpolators(in, movement);
  // A version 0 record ends at the curves, so reading four more bytes there would eat into
  // whatever follows it.
  place_id = v >= 1 ? in.read_i32() : -1;
}

void DynObjInfo::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_string(name);
  out.write_string(id);
  write_list(out, states, [](io::OStream& s, const DynObjState& state) { state.write(s); });
  out.write_bool(locked);
  out.write_string(key_name);
  out.write_string(mini_game_type);
  out.write_string(mini_game_id);
}

void DynObjInfo::read(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "dynamic-object description: unknown version")) return;
  in.read_string(name);
  in.read_string(id);
  // The least size of a state leaves out the place id's 4 bytes, because version 0 states lack
  // them.
  if (!read_list(in, states, 1 + 4 + position_min_size + 1 + 13,
                 [](io::IStream& s, DynObjState& state) { state.read(s); })) {
    return;
  }
  locked = in.read_bool();
  in.read_string(key_name);
  in.read_string(mini_game_type);
  in.read_string(mini_game_id);
}

void write_dyn_obj_infos(io::OStream& out, const DynObjInfos& infos) {
  write_list(out, infos, [](io::OStream& s, const DynObjInfo& info) { info.write(s); });
}

bool read_dyn_obj_infos(io::IStream& in, DynObjInfos& infos) {
  // For empty texts and no states: 1 + 4 + 4 + 4 + 1 + 12 = 26 bytes.
  return read_list(in, infos, 1 + 4 + 4 + 4 + 1 + 12,
                   [](io::IStream& s, DynObjInfo& info) { info.read(s); });
}

}  // namespace varok::game::logic
