/*
 * Runs a task list of pairs under one of two rules. With rule 0 each title is an element finished
 * by one pair; with rule 1 a single element needs all the pairs left. begin_pair has to register
 * two objects before they are taken, then element_index marks each take, and count_pair lowers the
 * number left once both are in. tip_objs suggests a pair or a single compound part, and is_pair_of
 * tells whether two objects may be matched now.
 */
#include "logic/TasksListPairs.h"

#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TasksListImages.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/Profiler.h"

namespace varok::game::logic {

namespace {
Factory<TasksListPairs> pairs_factory(TasksListPairs::type_name);

bool is_dynamic(const MaterialObj& obj) {
  const ObjDataPtr data = obj.obj_data();
  return data && data->kind == obj_kind_dynamic;
}
}  // namespace

void TasksListPairs::write(io::OStream& out) const {
  out.write_u8(0);
  write_base(out);
  out.write_i32(m_pair_rule);
  write_list(out, m_titles, [](io::OStream& o, const std::string& t) { o.write_string(t); });
  out.write_u32(m_num_left);
  out.write_u32(m_takes);
}

void TasksListPairs::read(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "TasksListPairs: unknown version")) return;
  read_base(in);
  m_pair_rule = in.read_i32();
  if (!in.ok()) return;
  read_list(in, m_titles, 4, [](io::IStream& i, std::string& t) { i.read_string(t); });
  m_num_left = in.read_u32_in(saved_object_counts, "pairs left");
  m_takes = in.read_u32_in(saved_object_counts, "pair takes");
  // Pairs under way are not part of the stream, so those from before the read are dropped, and a
  // half-taken pair must be registered again with begin_pair.
  m_pairs.clear();
}

uint32_t TasksListPairs::size() const {
  // Under a nonzero rule the titles are not elements of their own; index 0 stands for all the
  // pairs together.
  return m_pair_rule != 0 ? 1 : static_cast<uint32_t>(m_titles.size());
}

uint32_t TasksListPairs::objs_needed(uint32_t i) const {
  if (is_element_done(i)) return 0;
  if (m_pair_rule == 0) return 2;
  // Counted in objects, not pairs: 3 pairs left give 6.
  if (m_pair_rule == 1) return 2 * m_num_left;
  report("false");
  return 0;
}

std::string TasksListPairs::title_of(MaterialObj& obj) const {
  Game* game = obj.game();
  if (!game) return {};
  return title_key_of_presentation(game->objs_data_manager(), obj.presentation_curr_name());
}

bool TasksListPairs::is_obj_in_task(MaterialObj& obj) {
  if (!is_obj_available(obj)) return false;
  // Under a nonzero rule any available object counts while pairs are left; whether two of them
  // match is for is_pair to decide.
  if (m_pair_rule != 0) return m_num_left != 0;
  Game* game = obj.game();
  if (!game || !game->objs_data_manager().presentation_exists(obj.presentation_curr_name())) return false;
  const std::string title = title_of(obj);
  for (uint32_t i = 0; i < size(); ++i) {
    if (is_shown(i) && m_titles[i] == title) return true;
  }
  return false;
}

std::vector<uint32_t> TasksListPairs::element_indices_of(MaterialObj& obj) {
  if (m_pair_rule == 1) {
    // The object itself is not looked at here: with rule 1 each one maps to the single element
    // until no pairs are left.
    if (m_num_left == 0) return {};
    return {0};
  }
  if (m_pair_rule != 0) return {};
  Game* game = obj.game();
  if (!game || !game->objs_data_manager().presentation_exists(obj.presentation_curr_name())) return {};
  const std::string title = title_of(obj);
  std::vector<uint32_t> result;
  for (uint32_t i = 0; i < size(); ++i) {
    if (!is_element_done(i) && m_titles[i] == title) result.push_back(i);
  }
  return result;
}

void TasksListPairs::begin_pair(const MaterialObj* first, const MaterialObj* second) {
  if (!first || !second) return;
  // A taken object may be destroyed before its partner is taken, so an expired pointer means a
  // dead pair only if that take was never marked.
  const auto gone = [](const std::weak_ptr<const Obj>& o, bool taken) { return !taken && o.expired(); };
  std::erase_if(m_pairs, [&](const PairTakes& p) {
    // The addresses are only compared. An expired side gives null, which cannot equal first or
    // second since both were checked above.
    const Obj* a = p.first.lock().get();
    const Obj* b = p.second.lock().get();
    return a == first || a == second || b == first || b == second || gone(p.first, p.first_taken) ||
           gone(p.second, p.second_taken);
  });
  // Older pairs naming either object were removed above, so an object is in one pair at a time and
  // element_index can stop at the first match.
  m_pairs.push_back({first->weak_from_this(), second->weak_from_this()});
}

int TasksListPairs::element_index(MaterialObj& obj) {
  // A pair is counted by the take of the last of its two objects. Anything else taken (an item
  // picked alone) leaves the pairs as they were.
  for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it) {
    const bool first = it->first.lock().get() == &obj;
    if (!first && it->second.lock().get() != &obj) continue;
    (first ? it->first_taken : it->second_taken) = true;
    // The first take of a pair ends here and counts for nothing yet; the pair stays in the list
    // with its mark set.
    if (!it->first_taken || !it->second_taken) return -1;
    // Erased before counting, so the pair cannot be counted twice; the iterator is not used
    // afterwards.
    m_pairs.erase(it);
    return count_pair(obj);
  }
  return -1;
}

int TasksListPairs::count_pair(MaterialObj& obj) {
  // Raised before any check, so it also includes pairs that finish no element.
  m_takes += 2;
  if (m_pair_rule != 0) {
    if (m_num_left == 0) {
      report("m_num_left > 0");
      return -1;
    }
    // With 2 pairs left, the first pair returns -1 and the second returns element 0.
    return --m_num_left == 0 ? 0 : -1;
  }
  // With rule 0 the object taken last stands for the pair, as both share one title. If no element
  // is found, m_num_left stays as it was.
  const int r = element_index_of(obj);
  if (r < 0) return -1;
  if (m_num_left == 0) {
    report("m_num_left > 0");
  } else {
    --m_num_left;
  }
  return r;
}

bool TasksListPairs::is_pair(const PresentationData& a, const PresentationData& b) const {
  ProfileBlock profile("TasksListPairs::is_pair");
  return pair_matches(a, b);
}

bool TasksListPairs::pair_matches(const PresentationData& a, const PresentationData& b) const {
  if (m_pair_rule == 0) return a.title_key == b.title_key;
  if (m_pair_rule == 1) return a.title_key == b.title_key && a.keys == b.keys;
  report("false");
  return false;
}

void TasksListPairs::add_pair_title(const std::string& title_key) {
  m_titles.push_back(title_key);
  // Each call asks for one more pair: the same title added twice makes two elements under rule 0,
  // or 2 pairs for the one element under rule 1.
  ++m_num_left;
}

MaterialObjList TasksListPairs::tip_objs(Game& game) {
  const ObjsDataManager& manager = game.objs_data_manager();
  const MaterialObjList objs = material_objs(game);
  // Each variant is a set of objects to choose from: one object for a compound part, two or more
  // for a pair.
  std::vector<MaterialObjList> variants;
  const Group& bonus = output_group_1_cur();
  if (!bonus.empty()) {
    const uint32_t lowest = *bonus.begin();
    // As long as the group has entries, only this title is offered, whatever the pair rule, and
    // compound parts are not.
    if (lowest < m_titles.size()) {
      MaterialObjList variant;
      for (const auto& obj : objs) {
        if (title_of(*obj) == m_titles[lowest]) variant.push_back(obj);
      }
      if (variant.size() >= 2) {
        variants.push_back(std::move(variant));
      } else {
        report("variant.size() >= 2");
      }
    }
  } else {
    for (const auto& obj : objs) {
      if (is_compound_part_obj(*obj)) variants.push_back({obj});
    }
    if (m_pair_rule == 0) {
      for (const std::string& title : m_titles) {
        MaterialObjList variant;
        for (const auto& obj : objs) {
          if (is_obj_in_task(*obj) && title_of(*obj) == title) variant.push_back(obj);
        }
        if (variant.size() >= 2) {
          variants.push_back(std::move(variant));
        } else {
          report("variant.size() >= 2");
        }
      }
    } else if (m_pair_rule == 1) {
      // Read as signed, a count of 2147483648 or more turns negative, which reveals a counter that
      // wrapped below 0.
      if (static_cast<int32_t>(m_num_left) < 0) report("(int)m_num_left >= 0");
      for (size_t g = 0; g < objs.size(); ++g) {
        if (is_dynamic(*objs[g])) continue;
        // Starting after g visits each combination once and never pairs an object with itself: 4
        // objects give 6 combinations.
        for (size_t h = g + 1; h < objs.size(); ++h) {
          if (is_dynamic(*objs[h])) continue;
          const PresentationDataPtr p0 = manager.presentation(objs[g]->presentation_curr_name());
          const PresentationDataPtr p1 = manager.presentation(objs[h]->presentation_curr_name());
          if (!p0 || !p1) {
            report("presentation_data0 && presentation_data1");
            continue;
          }
          if (is_pair(*p0, *p1)) variants.push_back({objs[g], objs[h]});
        }
      }
    }
  }
  if (variants.empty()) {
    report("!variants.empty()");
    return {};
  }
  const MaterialObjList& v = variants[random_index(variants.size())];
  MaterialObjList result{v[0]};
  // The first object of the variant is always used and its partner is drawn from the rest: with 4
  // objects the draw gives 0 to 2, so the index is 1 to 3.
  if (v.size() >= 2) result.push_back(v[random_index(v.size() - 1) + 1]);
  return result;
}

bool is_pair_of(MaterialObj* a, MaterialObj* b, TasksListPairs& list, const ObjsDataManager& manager) {
  // An object has the same title and keys as itself and would pass is_pair, so equal pointers are
  // refused first.
  if (!a || !b || a == b) return false;
  const PresentationDataPtr pa = manager.presentation(a->presentation_curr_name());
  const PresentationDataPtr pb = manager.presentation(b->presentation_curr_name());
  if (!pa || !pb) return false;
  if (is_dynamic(*a) || is_dynamic(*b) || !pa->takeable || !pb->takeable) return false;
  return list.is_obj_in_task(*a) && list.is_obj_in_task(*b) && list.is_pair(*pa, *pb);
}

}  // namespace varok::game::logic
