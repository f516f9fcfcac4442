#pragma once
// The record every new level object is made from: which object data, its shadow, where it
// stands (one position, or one per state of the dynamic object it belongs to), its light and
// its prize. Places hold one; the generators fill one per chosen object.
#include <cstdint>
#include <string>
#include <vector>

#include "logic/ObjDrawingParams.h"
#include "src/varok/Strings.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {

class Place;

class ObjCreationData {
 public:
  static constexpr uint8_t version = 1;

  StrDup obj_data_name;
  StrDup shadow_id;
  Vector2F shadow_shift;
  // The first entry is where the object stands; with a parent, one entry per parent state.
  std::vector<Position> positions;
  std::string parent_id;
  bool light_on = false;
  int32_t prize_index = 0;

  // The first position; a record without positions is reported and answers default parameters.
  const Position& position() const;
  // Fills the record from a place: the name given, the place's shadow, every position moved to
  // the window, its parent, light and prize.
  void init(StrDup name, const Place& place, int32_t window_index);
  void set_parent(const std::string& id, std::vector<Position> new_positions);

  // u8 1; name, shadow id; shadow shift; parent id; positions as a list; u8 light; i32 prize.
  void write(io::OStream& out) const;
  // Also reads version 0, whose single position comes before the parent id.
  void read(io::IStream& in);

  friend bool operator==(const ObjCreationData&, const ObjCreationData&) = default;
};

// The bytes a stored ObjCreationData takes at least.
inline constexpr size_t obj_creation_data_min_size = 1 + 4 + 4 + 8 + 4 + 4 + 1 + 4;

bool write_positions(io::OStream& out, const std::vector<Position>& positions);
bool read_positions(io::IStream& in, std::vector<Position>& positions);

}  // namespace varok::game::logic
