#include "logic/DynObjInfo.h"

#include "logic/StreamHelpers.h"
#include "logic/TextValues.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::logic {

namespace {

template <class Key, class Parse>
void read_keys(const gleam::XmlAttributesReader& reader, const std::string& path,
               std::vector<Key>& keys, Parse parse) {
  keys.clear();
  for (int n = 0;; ++n) {
    const std::string key = path + "/key_" + std::to_string(n);
    if (!reader.exists(key + "/@time") || !reader.exists(key + "/@value")) break;
    Key k;
    k.time = leading_float(reader.value(key + "/@time"));
    k.value = parse(reader.value(key + "/@value"));
    keys.push_back(k);
  }
}

}  // namespace

void MovementCurves::load_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  read_keys(reader, path + "/positions", positions, string_to_vector2f);
  read_keys(reader, path + "/angles", angles, leading_float);
  read_keys(reader, path + "/alphas", alphas, leading_float);
}

void MovementCurves::write(io::OStream& out) const {
  out.write_u8(0);
  write_list(out, positions, [](io::OStream& s, const PositionKey& k) {
    s.write_f32(k.time).write_f32(k.value.x).write_f32(k.value.y);
  });
  const auto write_float_key = [](io::OStream& s, const FloatKey& k) {
    s.write_f32(k.time).write_f32(k.value);
  };
  write_list(out, angles, write_float_key);
  write_list(out, alphas, write_float_key);
}

void MovementCurves::read(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "movement curves: unknown version")) return;
  if (!read_list(in, positions, 12, [](io::IStream& s, PositionKey& k) {
        k.time = s.read_f32();
        k.value.x = s.read_f32();
        k.value.y = s.read_f32();
      })) {
    return;
  }
  const auto read_float_key = [](io::IStream& s, FloatKey& k) {
    k.time = s.read_f32();
    k.value = s.read_f32();
  };
  if (!read_list(in, angles, 8, read_float_key)) return;
  read_list(in, alphas, 8, read_float_key);
}

void DynObjState::write(io::OStream& out) const {
  out.write_u8(version);
  out.write_string(presentation);
  logic::write(out, drawing_params);
  out.write_bool(separate_window);
  movement.write(out);
  out.write_i32(place_id);
}

void DynObjState::read(io::IStream& in) {
  uint8_t v = 0;
  if (!read_version(in, version, v, "dynamic-object state: unknown version")) return;
  in.read_string(presentation);
  logic::read(in, drawing_params);
  separate_window = in.read_bool();
  movement.read(in);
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
  return read_list(in, infos, 1 + 4 + 4 + 4 + 1 + 12,
                   [](io::IStream& s, DynObjInfo& info) { info.read(s); });
}

}  // namespace varok::game::logic
