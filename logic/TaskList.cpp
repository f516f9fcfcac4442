/*
 * Keeps the progress of a level's task: which elements are done, which are shown in the main and
 * bonus groups, and how these sets change. Elements are plain indices, and the concrete list kinds
 * supply their meaning through virtual methods. After attach() the list hears taken objects and
 * installed parts on the bus, asks the kind which element is satisfied, and completes it through
 * erase_element. Completing moves an index out of its group into the done set, and each group
 * change is posted. The same state is saved and restored by write_base and read_base, whose field
 * orders must match.
 */
#include "logic/Report.h"
#include "src/varok/PtrRefs.h"
#include "logic/TaskList.h"

#include <algorithm>

#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjKinds.h"
#include "logic/StreamHelpers.h"
#include "logic/TaskElementResolution.h"
#include "logic/XmlValues.h"
#include "platform/Random.h"
#include "src/varok/Profiler.h"

namespace varok::game::logic {

namespace {
TypeNameRegistration<TaskList> task_list_type_name("class varok::game::logic::TaskList");

// The set is ordered, so indices are written ascending and equal groups give equal bytes.
void write_group(io::OStream& out, const TaskList::Group& group) {
  out.write_u32(static_cast<uint32_t>(group.size()));
  for (uint32_t i : group) out.write_u32(i);
}

void read_group(io::IStream& in, TaskList::Group& group) {
  group.clear();
  uint32_t n = 0;
  if (!in.read_count(n, 4)) return;
  for (uint32_t k = 0; k < n && in.ok(); ++k) {
    const uint32_t i = in.read_u32();
    // The stream is checked again after the read so that the result of a failed read is never
    // inserted. Duplicate indices collapse in the set.
    if (in.ok()) group.insert(i);
  }
}

}  // namespace

// The client is built from the other list's sender. As the attached flag is copied too, attach()
// returns at once on a copy of an attached list, without subscribing it.
TaskList::TaskList(const TaskList& other)
    : io::Object(other),
      m_attached(other.m_attached),
      m_type(other.m_type),
      m_client(other.m_client.sender()),
      m_game(other.m_game),
      m_output_group_size(other.m_output_group_size),
      m_output_group(other.m_output_group),
      m_done(other.m_done),
      m_necessary_title_key(other.m_necessary_title_key),
      m_necessary_dyn_obj_id(other.m_necessary_dyn_obj_id),
      m_spare_text(other.m_spare_text),
      m_output_group_1(other.m_output_group_1),
      m_output_group_1_src(other.m_output_group_1_src) {}

void TaskList::post(int id, std::shared_ptr<GameActionData> payload) {
  GameAction action(id, std::move(payload));
  m_client.send(action);
}

void TaskList::on_output_group_changed(uint32_t g) {
  post(game_action_output_group_changed, std::make_shared<GameActionData_Value<unsigned int>>(g));
}

uint32_t TaskList::elements_left() const {
  const uint32_t n = size();
  // Done indices at or beyond the current size are left out, which keeps the subtraction from
  // wrapping. With size 5 and done {1, 3, 7} the result is 5 - 2 = 3.
  const auto done = static_cast<uint32_t>(std::count_if(m_done.begin(), m_done.end(), [n](uint32_t i) { return i < n; }));
  return n - done;
}

uint32_t TaskList::objs_left_num() const {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < size(); ++i) {
    // An element may need several objects, so this sum can exceed elements_left().
    if (!is_element_done(i)) sum += objs_needed(i);
  }
  return sum;
}

const TaskList::Group& TaskList::output_group(int g) const {
  // Static because the method returns a reference, which must outlive the call.
  static const Group empty;
  if (g == 0) return m_output_group;
  if (g == 1) return m_output_group_1;
  report("output_group_index = " + std::to_string(g));
  return empty;
}

int TaskList::output_group_of(uint32_t i) const {
  int result = -1;
  if (m_output_group.count(i)) result = 0;
  // An element belongs to one group at most. If it is found in both, that is reported and the
  // bonus group wins.
  if (m_output_group_1.count(i)) {
    if (result >= 0) report("res < 0");
    result = 1;
  }
  return result;
}

int TaskList::element_index_of(MaterialObj& obj) {
  // The kind answers for all elements not done, shown or not; the loops below narrow that to shown
  // ones. If the object fits elements 2 and 5, with 2 in the main group and 5 in the bonus group,
  // the result is 5.
  const std::vector<uint32_t> mine = element_indices_of(obj);
  auto in_mine = [&](uint32_t i) { return std::find(mine.begin(), mine.end(), i) != mine.end(); };
  for (uint32_t i : m_output_group_1) {
    if (in_mine(i)) return static_cast<int>(i);
  }
  for (uint32_t i : m_output_group) {
    if (in_mine(i)) return static_cast<int>(i);
  }
  return -1;
}

void TaskList::set_necessary_action(const std::string& title_key, const std::string& dyn_obj_id) {
  m_necessary_title_key = title_key;
  m_necessary_dyn_obj_id = dyn_obj_id;
}

void TaskList::clear_necessary_action(const std::string& dyn_obj_id) {
  // An object other than the one named must not drop a pending action.
  if (dyn_obj_id != m_necessary_dyn_obj_id) return;
  m_necessary_title_key.clear();
  m_necessary_dyn_obj_id.clear();
}

void TaskList::fill_output_group() {
  const uint32_t n = size();
  const auto done = static_cast<uint32_t>(m_done.size());
  const auto shown_1 = static_cast<uint32_t>(m_output_group_1.size());
  // Counts what the main group could hold at most, its current elements included. With 10
  // elements, 5 done and 3 in the bonus task, 2 remain, so a group size of 4 gives a target of 2.
  // The comparison comes first because the unsigned subtraction would otherwise wrap.
  const uint32_t free_count = n > done + shown_1 ? n - done - shown_1 : 0;
  const uint32_t target = std::min(m_output_group_size, free_count);
  if (m_output_group.size() >= target) return;
  std::vector<uint32_t> candidates;
  for (uint32_t i = 0; i < n; ++i) {
    if (!is_element_done(i) && !is_shown(i)) candidates.push_back(i);
  }
  if (candidates.size() < target - m_output_group.size()) {
    report("not_outputed.size() >= need_group_size - m_output_group.size()");
  }
  while (m_output_group.size() < target && !candidates.empty()) {
    const size_t c = static_cast<size_t>(platform::rand()) % candidates.size();
    const uint32_t e = candidates[c];
    bool available = true;
    // An element may be shown once each of its prerequisites is the id of a done element. No
    // prerequisites means it is available at once.
    for (const StrDup& id : element_prerequisites(e)) {
      const bool met = std::any_of(m_done.begin(), m_done.end(), [&](uint32_t d) { return element_id(d) == id; });
      if (!met) available = false;
    }
    if (available) {
      m_output_group.insert(e);
      on_output_group_changed(0);
    }
    // The drawn candidate is dropped whether or not it was available, by moving the last one into
    // its place: drawing index 0 of [4, 6, 9] leaves [9, 6]. This guarantees that the loop ends.
    // If too many candidates are blocked, the group stays below its target until a later call.
    candidates[c] = candidates.back();
    candidates.pop_back();
  }
}

// The element is hidden but not marked done, so fill_output_group may draw it again.
void TaskList::erase_from_output_group(uint32_t i) {
  const int g = output_group_of(i);
  if (g == 0) m_output_group.erase(i);
  if (g == 1) m_output_group_1.erase(i);
  if (g >= 0) on_output_group_changed(static_cast<uint32_t>(g));
}

bool TaskList::start_output_group_1(uint32_t n) {
  const Group before = m_output_group_1;
  m_output_group_1.clear();
  m_output_group_1_src.clear();
  const uint64_t free_count = static_cast<uint64_t>(size());
  // The sum is made in 64 bits so that a large n cannot wrap. With 10 elements, 6 done and 3 in
  // the main group, asking for 2 fails because 11 exceeds 10. Prerequisites play no part in this
  // draw, unlike in fill_output_group.
  if (free_count < static_cast<uint64_t>(m_done.size()) + m_output_group.size() + n) return false;
  std::vector<uint32_t> candidates;
  for (uint32_t i = 0; i < size(); ++i) {
    if (!is_element_done(i) && !is_shown(i)) candidates.push_back(i);
  }
  if (candidates.size() < n) return false;
  Group drawn;
  while (drawn.size() < n && !candidates.empty()) {
    const size_t c = static_cast<size_t>(platform::rand()) % candidates.size();
    drawn.insert(candidates[c]);
    candidates[c] = candidates.back();
    candidates.pop_back();
  }
  // The source keeps the full draw, while the current group shrinks as elements are completed.
  // Comparing the two shows how much of the bonus task is finished.
  m_output_group_1_src = drawn;
  m_output_group_1 = drawn;
  if (m_output_group_1 != before) on_output_group_changed(1);
  return true;
}

void TaskList::clear_output_group_1() {
  const bool had_elements = !m_output_group_1.empty();
  m_output_group_1.clear();
  m_output_group_1_src.clear();
  if (had_elements) on_output_group_changed(1);
}

void TaskList::erase_element(uint32_t i) {
  // The group is looked up before completion, which removes the element from it; both payloads
  // need the index. An element that is not shown is reported and left as it was.
  const int g = output_group_of(i);
  if (g != 0 && g != 1) {
    report("(UInt)output_group_index_ < output_groups_num()");
    return;
  }
  auto before = std::make_shared<GameActionData_EraseFromTask>();
  before->output_group = g;
  before->element = static_cast<int>(i);
  post(game_action_before_erase_from_task, before);
  complete_element_silently(i);
  auto after = std::make_shared<GameActionData_EraseFromTask>();
  after->output_group = g;
  after->element = static_cast<int>(i);
  post(game_action_erased_from_task, after);
}

// Silent means without the two erase actions; a change of a shown group is still posted. An
// element in neither group is just marked done, and repeating the call is harmless because the
// done set holds an index once.
void TaskList::complete_element_silently(uint32_t i) {
  const int g = output_group_of(i);
  if (g == 0) m_output_group.erase(i);
  if (g == 1) m_output_group_1.erase(i);
  if (g >= 0) on_output_group_changed(static_cast<uint32_t>(g));
  m_done.insert(i);
}

void TaskList::attach(Game& game) {
  if (m_attached) return;
  m_game = &game;
  // The request object is shared with the action, so the answer is read from it once send()
  // returns. A sender the client already has is kept.
  auto request = std::make_shared<GameActionData_GamePacketSender>();
  GameAction ask(game_action_get_sender, request);
  game.send(ask);
  if (!request->game_packet_sender) {
    report("data->game_packet_sender");
  } else if (!m_client.attached()) {
    m_client.set_sender(request->game_packet_sender);
  }
  if (m_client.attached()) {
    m_client.subscribe(game_action_take_obj, [this](GameAction& a) { on_take(a); });
    m_client.subscribe(game_action_set_compound_part, [this](GameAction& a) { on_set_compound_part(a); });
  }
  // The kind's hook runs before the check below, so anything it prepares is in place when the
  // elements are resolved.
  on_attached(game);
  {
    ProfileBlock profile("check elements");
    for (uint32_t i = 0; i < size(); ++i) {
      if (is_element_done(i)) continue;
      if (task_element_objs_variants(game, *this, i).empty()) {
        report("Невозможно выполнить элемент задания. Он будет вытерт из задания");
        // Completing adds the index to the done set and removes nothing from the element list, so
        // the loop's indices stay valid.
        complete_element_silently(i);
      }
    }
  }
  m_attached = true;
}

void TaskList::on_take(GameAction& action) {
  const auto data = action.data<GameActionTakeObj>();
  if (!data) {
    report("action.data<GameActionTakeObj>()");
    return;
  }
  // Being in the task and having an element to complete are separate questions: the first filters
  // the object, the second picks the element.
  if (!data->obj || !is_obj_in_task(*data->obj)) return;
  const int i = element_index(*data->obj);
  if (i >= 0) erase_element(static_cast<uint32_t>(i));
}

void TaskList::on_set_compound_part(GameAction& action) {
  const auto data = action.data<GameActionData_SetCompoundPart>();
  if (!data) {
    report("game_action.data<GameActionData_SetCompoundPart>()");
    return;
  }
  const auto compound = data->obj_compound.lock();
  if (!compound) {
    report("!data->obj_compound.expired()");
    return;
  }
  // The action comes for each part set, but the kind gives an index only when the compound
  // satisfies an element. A result of -1 is therefore the normal answer for a part in the middle.
  const int i = compound_element_index(*compound);
  if (i >= 0) erase_element(static_cast<uint32_t>(i));
}

void TaskList::write_base(io::OStream& out) const {
  out.write_u8(base_version);
  out.write_u32(m_output_group_size);
  write_group(out, m_output_group);
  write_group(out, m_output_group_1);
  write_group(out, m_output_group_1_src);
  write_group(out, m_done);
  // read_base reads this byte and discards it; it has to stay to keep the following fields in
  // place.
  out.write_u8(0);
  out.write_string(m_necessary_title_key);
  out.write_string(m_necessary_dyn_obj_id);
  out.write_string(m_spare_text);
  out.write_i32(m_type);
}

void TaskList::read_base(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, base_version, version, "TaskList: unknown version")) return;
  // As many shown at once as a level's task may count.
  m_output_group_size = in.read_u32_in({0, static_cast<uint32_t>(object_counts.high)}, "task list output group");
  read_group(in, m_output_group);
  read_group(in, m_output_group_1);
  read_group(in, m_output_group_1_src);
  read_group(in, m_done);
  // Streams before version 2 carry one more byte here, which must be consumed for the texts after
  // it to line up.
  if (version < 2) in.read_u8();
  in.read_u8();
  in.read_string(m_necessary_title_key);
  in.read_string(m_necessary_dyn_obj_id);
  in.read_string(m_spare_text);
  // A version 0 body has no type, so the one given to the constructor stands.
  if (version >= 1) {
    const int32_t type = in.read_i32();
    if (in.ok()) m_type = static_cast<TaskListType>(type);
  }
}

bool is_obj_available(MaterialObj& obj) {
  Game* game = obj.game();
  if (!game || !game->objs_data_manager().presentation_exists(obj.presentation_curr_name())) {
    report(
        "obj.game() && obj.game()->objs_data_manager().presentation_exists(obj.presentation_curr_name())");
    // Without a game or a known presentation nothing can be judged, so the object is reported and
    // counts as available.
    return true;
  }
  const PresentationDataPtr presentation = game->objs_data_manager().presentation(obj.presentation_curr_name());
  if (presentation->out_type != presentation_data::out_compound) return true;
  const std::vector<bool>& stats = obj.presentation_curr_stats().compound_parts_stats;
  if (stats.size() != presentation->compound_out_data.parts.size()) {
    report(
        "obj_out_compound.presentation_curr_stats().compound_parts_stats.size() == "
        "presentation_data->compound_out_data.parts.size()");
    return false;
  }
  // A compound output with no parts at all passes, since all_of is true for an empty range.
  return std::all_of(stats.begin(), stats.end(), [](bool b) { return b; });
}

bool is_compound_part_obj(MaterialObj& obj) {
  Game* game = obj.game();
  if (!game) {
    report("obj.game()");
    return false;
  }
  // A click reaction in the object's present state is enough. The item test below is tried when
  // there is none.
  for (const ObjReaction& reaction : obj.state_reactions()) {
    if (reaction.event.type() == obj_event_click && reaction.action.type() == obj_action_compound_set_part) return true;
  }
  const ObjDataPtr data = obj.obj_data();
  if (!data || !data->item) return false;
  for (const auto& o : game->objs()) {
    auto compound = std::dynamic_pointer_cast<CompoundObj>(o);
    if (compound && compound->compound_part_name() == obj.obj_data_name()) return true;
  }
  return false;
}

}  // namespace varok::game::logic
