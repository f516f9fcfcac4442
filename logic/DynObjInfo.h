#pragma once
// Descriptions of a level's dynamic objects (chests, cupboards): read from the level document,
// saved with the markup, and turned into live dynamic objects by the running level.
#include <cstdint>
#include <string>
#include <vector>

#include "logic/ObjDrawingParams.h"
#include "src/varok/Strings.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::game::logic {

// The key-frame curves that move a dynamic object between two states: positions (float pairs),
// angles and alphas, each a list of (time, value) keys.
struct MovementCurves {
  struct PositionKey {
    float time = 0;
    Vector2F value;
    friend bool operator==(const PositionKey&, const PositionKey&) = default;
  };
  struct FloatKey {
    float time = 0;
    float value = 0;
    friend bool operator==(const FloatKey&, const FloatKey&) = default;
  };

  std::vector<PositionKey> positions;
  std::vector<FloatKey> angles;
  std::vector<FloatKey> alphas;

  bool empty() const { return positions.empty() && angles.empty() && alphas.empty(); }
  // The curves "/positions", "/angles" and "/alphas" of the element, each from its children
  // "key_" + n (n from 0) with the attributes "time" and "value".
  void load_xml(const gleam::XmlAttributesReader& reader, const std::string& path);
  // u8 version 0, then the three lists (position keys: time, x, y; others: time, value).
  void write(io::OStream& out) const;
  void read(io::IStream& in);

  friend bool operator==(const MovementCurves&, const MovementCurves&) = default;
};

struct DynObjState {
  static constexpr uint8_t version = 1;

  int32_t place_id = -1;  // -1: the state shows a presentation of its own
  StrDup presentation;
  Position drawing_params;
  bool separate_window = false;
  MovementCurves movement;

  void write(io::OStream& out) const;
  // Version 0 has no place id (it reads as -1).
  void read(io::IStream& in);

  friend bool operator==(const DynObjState&, const DynObjState&) = default;
};

struct DynObjInfo {
  StrDup name;  // the dynamic object's own object data
  std::string id;
  std::vector<DynObjState> states;
  bool locked = false;
  std::string key_name;
  std::string mini_game_type;
  std::string mini_game_id;

  // u8 version 0; name, id; the states as a list; u8 locked; key name, mini-game type and id.
  void write(io::OStream& out) const;
  void read(io::IStream& in);

  friend bool operator==(const DynObjInfo&, const DynObjInfo&) = default;
};

using DynObjInfos = std::vector<DynObjInfo>;

void write_dyn_obj_infos(io::OStream& out, const DynObjInfos& infos);
bool read_dyn_obj_infos(io::IStream& in, DynObjInfos& infos);

}  // namespace varok::game::logic
