#include "logic/TasksListDifferences.h"

#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjData.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TasksListImages.h"
#include "src/varok/AbstractFactory.h"

namespace varok::game::logic {

namespace {
Factory<TasksListDifferences> differences_factory(TasksListDifferences::type_name);
}  // namespace

bool has_counterpart(const Game& game, const MaterialObj& obj) {
  return game.obj_matches_key(1 - obj.position().window_index, obj.position(), obj.obj_data_name());
}

void TasksListDifferences::write(io::OStream& out) const {
  out.write_u8(0);
  write_base(out);
  out.write_u32(m_num_left);
}

void TasksListDifferences::read(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "TasksListDifferences: unknown version")) return;
  read_base(in);
  m_num_left = in.read_u32_in(saved_object_counts, "differences left");
}

int TasksListDifferences::element_index(MaterialObj& obj) {
  // A difference is an object without a twin. An item (it may stand in both windows) or an
  // object whose twin is still there counts for nothing, as an item does for the pairs.
  const ObjDataPtr data = obj.obj_data();
  if ((data && data->item) || (obj.game() && has_counterpart(*obj.game(), obj))) return -1;
  // A take past the last difference is reported and counts for nothing: the count never wraps.
  if (m_num_left == 0) {
    report("m_num_left > 0");
    return -1;
  }
  return --m_num_left == 0 ? 0 : -1;
}

std::vector<uint32_t> TasksListDifferences::element_indices_of(MaterialObj& /*obj*/) {
  if (m_num_left == 0) return {};
  return {0};
}

MaterialObjList TasksListDifferences::tip_objs(Game& game) {
  MaterialObjList candidates;
  for (const auto& obj : material_objs(game)) {
    if (dynamic_cast<DynamicObj*>(obj.get())) continue;
    if (!has_counterpart(game, *obj)) candidates.push_back(obj);
  }
  if (candidates.empty()) return {};
  return {candidates[random_index(candidates.size())]};
}

}  // namespace varok::game::logic
