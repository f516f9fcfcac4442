/*
 * Matches objects to a list of wanted pictures by the name of their current presentation; angle
 * and mirror flags play no part in the match. One object is enough for an element, so
 * element_index passes on the found index without counting. The helpers material_objs and
 * random_index also serve tip_objs of the difference, group and pair lists.
 */
#include "logic/TasksListImages.h"

#include <limits>

#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/StreamHelpers.h"
#include "platform/Random.h"
#include "src/varok/AbstractFactory.h"

namespace varok::game::logic {

namespace {
Factory<TasksListImages> images_factory(TasksListImages::type_name);
}  // namespace

MaterialObjList material_objs(Game& game) {
  MaterialObjList result;
  for (const auto& o : game.objs()) {
    // Objects of other types fail the cast and are left out. The result shares ownership, so its
    // entries stay alive while the caller holds the list.
    if (auto obj = std::dynamic_pointer_cast<MaterialObj>(o)) result.push_back(obj);
  }
  return result;
}

// n must not be 0, as the remainder would divide by zero; tip_objs returns early when it has no
// candidates.
size_t random_index(size_t n) { return static_cast<size_t>(platform::rand()) % n; }

void TasksListImages::write(io::OStream& out) const {
  out.write_u8(0);
  write_base(out);
  write_list(out, m_images, [](io::OStream& o, const TaskImage& image) {
    o.write_u8(0);
    o.write_string(image.presentation_name);
    o.write_f32(image.angle);
    o.write_bool(image.reflection_hor);
    o.write_bool(image.reflection_ver);
  });
}

void TasksListImages::read(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "TasksListImages: unknown version")) return;
  read_base(in);
  if (!in.ok()) return;
  // An image takes at least 11 bytes: 1 for the u8, 4 for the name's length, 4 for the angle and 2
  // for the flags.
  read_list(in, m_images, 1 + 4 + 4 + 2, [](io::IStream& i, TaskImage& image) {
    i.read_u8();
    i.read_string(image.presentation_name);
    // Drawn turned by it: any finite angle, no NaN or infinity.
    image.angle = i.read_f32_in({-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
                                "task image angle");
    image.reflection_hor = i.read_bool();
    image.reflection_ver = i.read_bool();
  });
}

bool TasksListImages::is_obj_in_task(MaterialObj& obj) {
  if (!is_obj_available(obj)) return false;
  const StrDup presentation = obj.presentation_curr_name();
  for (uint32_t i = 0; i < size(); ++i) {
    if (is_shown(i) && m_images[i].presentation_name == presentation) return true;
  }
  return false;
}

int TasksListImages::element_index(MaterialObj& obj) {
  const int i = element_index_of(obj);
  return i < 0 ? -1 : i;
}

std::vector<uint32_t> TasksListImages::element_indices_of(MaterialObj& obj) {
  std::vector<uint32_t> result;
  const StrDup presentation = obj.presentation_curr_name();
  for (uint32_t i = 0; i < size(); ++i) {
    if (!is_element_done(i) && m_images[i].presentation_name == presentation) result.push_back(i);
  }
  return result;
}

MaterialObjList TasksListImages::tip_objs(Game& game) {
  MaterialObjList candidates;
  const Group& bonus = output_group_1_cur();
  for (const auto& obj : material_objs(game)) {
    // While this group has entries, only its first element gets tips, and the presentation name
    // alone decides: availability and compound parts are not considered.
    if (!bonus.empty()) {
      const uint32_t lowest = *bonus.begin();
      if (lowest < size() && obj->presentation_curr_name() == m_images[lowest].presentation_name) {
        candidates.push_back(obj);
      }
    } else if (is_obj_in_task(*obj) || is_compound_part_obj(*obj)) {
      candidates.push_back(obj);
    }
  }
  if (candidates.empty()) return {};
  return {candidates[random_index(candidates.size())]};
}

}  // namespace varok::game::logic
