/*
 * Stores a level id and action index as an unlabelled pair, so both functions must keep the same
 * field order.
 */
#include "Core/LevelActionID.h"

#include "src/varok/Stream.h"

namespace varok::game::core {

io::OStream& LevelActionID::write(io::OStream& out, const LevelActionID& id) {
  out.write_string(id.level_id.c_str());
  out.write_u32(id.action_index);
  return out;
}

io::IStream& LevelActionID::read(io::IStream& in, LevelActionID& id) {
  StrDup level_id;
  in.read_string(level_id);
  const uint32_t index = in.read_u32();
  // A failed read leaves the caller's id wholly unchanged.
  if (in.ok()) {
    id.level_id = level_id;
    id.action_index = index;
  }
  return in;
}

}  // namespace varok::game::core
