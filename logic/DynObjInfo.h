#pragma once
// Descriptions of a level's dynamic objects (chests, cupboards): read from the level document,
// saved with the markup, and turned into live dynamic objects by the running level.
#include <cstdint>
#include <string>
#include <vector>

#include "logic/ObjDrawingParams.h"
#include "src/varok/g/CurveKeys.h"
#include "src/varok/Strings.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::game::logic {

struct DynObjState {
  static constexpr uint8_t version = 1;

  int32_t place_id = -1;  // -1: the state shows a presentation of its own
  StrDup presentation;
  Position drawing_params;
  bool separate_window = false;
  g::CurveKeys movement;  // the transition curves played when the object leaves the state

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
