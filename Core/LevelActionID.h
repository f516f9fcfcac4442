#pragma once
// Names one action of the campaign: the level it belongs to and its index among the level's
// actions. The campaign progress keeps its completed actions in this form too.
#include <cstdint>

#include "src/varok/Strings.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::core {

struct LevelActionID {
  LevelActionID() = default;
  LevelActionID(StrDup level, uint32_t index) : level_id(level), action_index(index) {}

  StrDup level_id;  // empty when absent
  uint32_t action_index = 0;

  // The level id as a narrow string (count 0 when absent), then the index as uint32.
  static io::OStream& write(io::OStream& out, const LevelActionID& id);
  static io::IStream& read(io::IStream& in, LevelActionID& id);

  friend bool operator==(const LevelActionID&, const LevelActionID&) = default;
};

// The empty level id and index 0.
inline void level_action_id_clear(LevelActionID& id) { id = LevelActionID(); }

}  // namespace varok::game::core
