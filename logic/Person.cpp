/*
 * Runs the persons who interrupt a level with a task of their own, and the manager that brings
 * them in one at a time as objects are taken. PersonParams holds what the level's XML says about a
 * person. A Person works in one of two ways, chosen by whether a dialog before the task is set:
 * either dialogs frame the task, or an image slides in and out around it. While the person's own
 * task list is in play, m_task_list_orig keeps the level's list, and finish_task puts it back
 * before the person is erased.
 */
#include "logic/Person.h"

#include <bit>
#include <map>

#include "framework/graphics/Image.h"
#include "logic/BonusTaskManager.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/LevelMarking.h"
#include "logic/Mission.h"
#include "logic/NecessaryObjectsKeys.h"
#include "logic/ObjBus.h"
#include "logic/PlayParams.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TaskElement.h"
#include "logic/TaskList.h"
#include "logic/TaskListTitles.h"
#include "logic/TaskListType.h"
#include "logic/TasksListGroups.h"
#include "logic/XmlValues.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/Error.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::logic {

namespace {

Factory<Person> person_factory(Person::type_name);
// A bonus task asks for that many objects of the level.
constexpr Range<int32_t> bonus_task_sizes = object_counts;
Factory<PersonsManager> persons_manager_factory(PersonsManager::type_name);
// A person without a task list of its own writes an empty reference, which names the base.
TypeNameRegistration<TaskList> person_task_list_type_name("class varok::game::logic::TaskList");

// The task elements of a titles list, as the titles generator reads them.
TaskElements read_titles_list(const gleam::xml::NodeList& document, const std::string& path) {
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  return node ? read_title_elements(*node) : TaskElements{};
}

// A missing node gives a list without groups rather than null, so PersonParams::read still counts
// it as a task list.
std::shared_ptr<TaskList> read_groups_list(const gleam::xml::NodeList& document, const std::string& path) {
  auto list = std::make_shared<TasksListGroups>();
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  if (!node) return list;
  for (const KeysGroup& group : read_keys_groups(*node)) {
    list->add_group(group.title_key, group.keys, static_cast<uint32_t>(group.num));
  }
  return list;
}

// A static inside the function is built on first use, so readers can be registered even while
// other statics are still being set up.
std::map<int, PersonTaskListReader>& task_list_readers() {
  static std::map<int, PersonTaskListReader> readers{
      {task_list_titles, [](const gleam::xml::NodeList& document, const std::string& path) -> std::shared_ptr<TaskList> {
         auto list = std::make_shared<TaskListTitles>();
         list->set_elements(read_titles_list(document, path));
         return list;
       }},
      {task_list_groups, read_groups_list}};
  return readers;
}

std::optional<Vector2I> skin_image_size(const std::string& image_path) {
  const std::shared_ptr<Gleam::Image> image = gleam::skin_access().get_image_ptr(image_path, false);
  if (!image) return std::nullopt;
  return Vector2I{image->Width(), image->Height()};
}

// Gives false when the current skin access is not a gleam::Skin, since only that type can be asked
// about texts.
bool skin_text_exists(const std::string& key) {
  const auto* skin = dynamic_cast<const gleam::Skin*>(&gleam::skin_access());
  return skin && skin->text_exist(key);
}

void write_vector2i(io::OStream& out, const Vector2I& v) {
  out.write_i32(v.x);
  out.write_i32(v.y);
}

// A person's places are drawn at whole pixels: one past the scene's range fails the save.
Vector2I read_vector2i(io::IStream& in, const char* what) { return read_point_in(in, bounds::place, what); }

Vector2F to_float(const Vector2I& v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }

// t is not clamped; the mover is started from 0 to 1. From -200 to 0 at t = 0.25 gives -150.
Vector2F lerp(const Vector2I& from, const Vector2I& to, float t) {
  return {static_cast<float>(from.x) + static_cast<float>(to.x - from.x) * t,
          static_cast<float>(from.y) + static_cast<float>(to.y - from.y) * t};
}

}  // namespace

// Replaces the reader already registered for the type, if there is one.
void set_person_task_list_reader(TaskListType type, PersonTaskListReader reader) {
  task_list_readers()[type] = std::move(reader);
}

// Returns a changeable reference, so the functions can be swapped or emptied; that is why callers
// test them before use.
PersonServices& person_services() {
  static PersonServices services{skin_image_size, skin_text_exists};
  return services;
}

// Splits the level into persons + 1 equal stretches and gives the number of taken objects at which
// person k (from 0) appears. 20 objects and 3 persons give 5, 10 and 15. The result is rounded
// down at the end, so 10 objects and 2 persons give 3 and 6, and 2 objects with 3 persons give 0
// for the first, who then comes at once. The + 1 also keeps the divisor above zero.
uint32_t person_threshold(uint32_t original, size_t persons, uint32_t k) {
  return static_cast<uint32_t>(static_cast<double>(original) / static_cast<double>(persons + 1) *
                               static_cast<double>(k + 1));
}

// ---------------------------------------------------------------------------------------------

bool PersonParams::read(const gleam::XmlAttributesReader& reader, const gleam::xml::NodeList& document,
                        const std::string& path) {
  // Without an image or a dialog there is no person here, and the fields are left as they were.
  if (!reader.exists(path + "/@image_path") && !reader.exists(path + "/@dialog_before_task_id")) return false;
  image_path = reader.value(path + "/@image_path");
  // Language file, movement and tooltip place belong to the image, so a person with dialogs only
  // is not asked for them.
  if (!image_path.empty()) {
    lang_xml_path = attribute_string_required(reader, path + "/@lang_xml_path");
    move_params = lib::Mover1D::read_params(reader, path + "/move_params");
    const std::string tooltip_key = path + "/@tooltip_position";
    if (!reader.exists(tooltip_key)) report_expect("Not exists value for: " + tooltip_key);
    tooltip_position = attribute_vector2i(reader, tooltip_key, {}, bounds::place, true);
  }
  dialog_before_task_id = reader.value(path + "/@dialog_before_task_id");
  dialog_after_task_success_id = reader.value(path + "/@dialog_after_task_success_id");
  dialog_after_task_fail_id = reader.value(path + "/@dialog_after_task_fail_id");
  bonus_task_size = attribute_signed_int(reader, path + "/bonus_task/@size", 0, bonus_task_sizes);

  // Dropped first, so a second read without a task list does not keep the earlier one.
  task_list.reset();
  const std::string list_path = path + "/task_list";
  if (reader.exists(list_path + "/@type")) {
    const TaskListType type = task_list_type_from_str(reader.value(list_path + "/@type"));
    const auto found = task_list_readers().find(type);
    if (found == task_list_readers().end()) throw_exception("NOT IMPLEMENTED");
    // The reader's paths leave out the document's root element, while Node::find needs it in
    // front: with the root named "root", "person/task_list" becomes "root/person/task_list".
    const std::string root = document.empty() || !document.front() ? std::string("root") : document.front()->name;
    with_document_file(reader.path(), [&] { task_list = found->second(document, root + "/" + list_path); });
    if (task_list) {
      task_list->set_output_group_size(
          static_cast<uint32_t>(read_required_int(reader, list_path + "/@output_group", bonus_task_sizes)));
    }
    title_key = reader.value(list_path + "/@title_key");
  }
  // Tells whether the person has a task to give: a bonus task or a list. An empty list still
  // counts.
  return bonus_task_size > 0 || task_list != nullptr;
}

// The order of the fields is the stored format and must match read below.
void PersonParams::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_string(image_path);
  out.write_string(lang_xml_path);
  io::write_value(out, task_list);
  move_params.write(out);
  write_vector2i(out, tooltip_position);
  out.write_string(title_key);
  out.write_i32(bonus_task_size);
  out.write_string(dialog_before_task_id);
  out.write_string(dialog_after_task_success_id);
  out.write_string(dialog_after_task_fail_id);
}

void PersonParams::read(io::IStream& in) {
  in.read_u8();
  in.read_string(image_path);
  in.read_string(lang_xml_path);
  io::read_value(in, task_list);
  move_params.read(in);
  tooltip_position = read_vector2i(in, "person tooltip place");
  in.read_string(title_key);
  // Checked against the same range as the XML value, so a save cannot bring in a size that the
  // level data could not.
  bonus_task_size = in.read_i32_in(bonus_task_sizes, "person bonus task size");
  in.read_string(dialog_before_task_id);
  in.read_string(dialog_after_task_success_id);
  in.read_string(dialog_after_task_fail_id);
}

// ---------------------------------------------------------------------------------------------

Person::Person(const Person& other)
    : Obj(other),
      m_show_state(other.m_show_state),
      m_params(other.m_params),
      m_image_pos(other.m_image_pos),
      m_hidden_pos(other.m_hidden_pos),
      m_shown_pos(other.m_shown_pos),
      m_image_mover(other.m_image_mover),
      m_task_list_orig(other.m_task_list_orig),
      m_saved_title_key(other.m_saved_title_key),
      m_task_given(other.m_task_given),
      m_finished(other.m_finished),
      m_bonus_task_failed(other.m_bonus_task_failed),
      m_bonus_task_completed(other.m_bonus_task_completed),
      m_dialog_before_started(other.m_dialog_before_started),
      m_dialog_after_started(other.m_dialog_after_started) {}

void Person::write(io::OStream& out) const {
  Obj::write(out);
  out.write_u8(0);
  out.write_i32(m_show_state);
  m_params.write(out);
  // The floats are stored as their bit patterns, so the position comes back exactly.
  out.write_u32(std::bit_cast<uint32_t>(m_image_pos.x));
  out.write_u32(std::bit_cast<uint32_t>(m_image_pos.y));
  write_vector2i(out, m_hidden_pos);
  write_vector2i(out, m_shown_pos);
  m_image_mover.write(out);
  io::write_value(out, m_task_list_orig);
  out.write_string(m_saved_title_key);
  // The flags are stored by position alone; this order must stay the same as in read.
  for (bool flag : {m_task_given, m_finished, m_bonus_task_failed, m_bonus_task_completed, m_dialog_before_started,
                    m_dialog_after_started}) {
    out.write_u8(flag ? 1 : 0);
  }
}

void Person::read(io::IStream& in) {
  Obj::read(in);
  read_version_byte(in);
  m_show_state = in.read_i32();
  m_params.read(in);
  m_image_pos = read_vector_in(in, bounds::place_f, "person image place");
  m_hidden_pos = read_vector2i(in, "person hidden place");
  m_shown_pos = read_vector2i(in, "person shown place");
  m_image_mover.read(in);
  io::read_value(in, m_task_list_orig);
  in.read_string(m_saved_title_key);
  for (bool* flag : {&m_task_given, &m_finished, &m_bonus_task_failed, &m_bonus_task_completed,
                     &m_dialog_before_started, &m_dialog_after_started}) {
    *flag = in.read_u8() != 0;
  }
}

// Decides which of the two ways the person works, both in on_added and in on_update. A person with
// neither a dialog nor an image is reported and then treated as one with an image.
bool Person::has_dialog_before_task() const {
  if (m_params.dialog_before_task_id.empty() && m_params.image_path.empty()) {
    report("!params().dialog_before_task_id.empty() || !params().image_path.empty()");
  }
  return !m_params.dialog_before_task_id.empty();
}

// The subscriptions are made only when attach_client_once says so, which keeps a second call from
// doubling the handlers. They capture this, and the copy constructor leaves m_client out, so a
// copy has to attach itself.
void Person::attach() {
  if (!game() || !attach_client_once(*game(), m_client)) return;
  m_client.subscribe(game_action_bonus_task_failed, [this](GameAction&) { m_bonus_task_failed = true; });
  m_client.subscribe(game_action_bonus_task_complete, [this](GameAction&) { m_bonus_task_completed = true; });
}

void Person::on_added() {
  if (!game()) return;
  attach();
  if (!has_dialog_before_task()) {
    const std::optional<Vector2I> size =
        person_services().image_size ? person_services().image_size(m_params.image_path) : std::nullopt;
    if (!size) {
      report("image");
    } else {
      // The image stands at the bottom left, and its hidden place is one image width to the left.
      // A 200 by 300 image on a screen 768 high moves from (-200, 468) to (0, 468).
      const int ly = gleam::config_keys::screen_ly.value();
      m_hidden_pos = {-size->x, ly - size->y};
      m_shown_pos = {0, ly - size->y};
    }
    show();
    return;
  }
  if (!m_dialog_before_started) {
    // The dialog may end after the person has left the level, so its callback holds a weak pointer
    // and does nothing when the person or its game is gone.
    std::weak_ptr<Obj> weak = weak_from_this();
    start_dialog(m_params.dialog_before_task_id, [weak] {
      auto self = std::dynamic_pointer_cast<Person>(weak.lock());
      if (!self || !self->game()) return;
      self->m_task_given = true;
      self->start_task();
    });
    m_dialog_before_started = true;
  }
}

// Dialog callbacks are not saved, so a dialog that was open at the time of saving can no longer
// report its end. Its effect is applied at once instead: the task is given, or the person leaves.
void Person::on_loaded() {
  if (m_dialog_before_started && !m_task_given) {
    m_task_given = true;
    start_task();
  }
  if (m_dialog_after_started && !m_finished) leave();
}

// The level's list is restored while the person still has its game. Erasing comes last, as nothing
// of the person is touched after it.
void Person::leave() {
  m_finished = true;
  if (m_task_list_orig) finish_task();
  if (game()) game()->erase_obj(this);
}

// Without a game nothing is sent and on_done does not run.
void Person::start_dialog(const std::string& id, std::function<void()> on_done) {
  if (!game()) return;
  auto data = std::make_shared<GameActionData_StartDialog>();
  data->dialog_id = id;
  data->on_done = std::move(on_done);
  GameAction action(game_action_start_dialog, data);
  game()->send(action);
}

// The query starts as true and is read straight after sending, so effects count as finished unless
// a receiver has set it to false by then.
bool Person::effects_finished() {
  if (!game()) return true;
  auto query = std::make_shared<GameActionData_Bool>(true);
  GameAction action(game_action_effects_finished, query);
  game()->send(action);
  return query->value;
}

// Swaps the person's list and title in and holds the mission meanwhile; finish_task undoes these
// steps. The old list must be saved before set_task_list replaces it. A bonus task starts after
// the swap, so with both parts the person's list is already in place.
void Person::start_task() {
  if (!game()) return;
  if (m_params.task_list) {
    if (m_task_list_orig) report("!m_task_list_orig");
    if (game()->mission()) game()->mission()->hold();
    m_task_list_orig = game()->task_list();
    game()->set_task_list(m_params.task_list);
    m_saved_title_key = game()->play_params().tasks_list_title_key();
    game()->play_params().set_tasks_list_title_key(m_params.title_key);
  }
  if (m_params.bonus_task_size > 0) {
    // Without a bonus task manager in the level the bonus part of the task is never given.
    if (const auto manager = find_bonus_task_manager(*game())) {
      manager->start_bonus_task(static_cast<uint32_t>(m_params.bonus_task_size));
    } else {
      report("bonus_task_manager");
    }
  }
}

// Clearing m_task_list_orig marks the person's list as no longer in play. A person with just a
// bonus task never sets it, so callers test it before calling.
void Person::finish_task() {
  if (!m_task_list_orig) {
    report("m_task_list_orig");
    return;
  }
  if (!game()) return;
  game()->set_task_list(m_task_list_orig);
  if (game()->mission()) game()->mission()->release();
  game()->play_params().set_tasks_list_title_key(m_saved_title_key);
  m_task_list_orig.reset();
  m_saved_title_key.clear();
}

// Both parts must be over. A bonus task is over whether completed or failed; a list is over when
// no elements are left. With the bonus completed but 2 elements left in the list, the answer is
// still false. A part the person does not have counts as done.
bool Person::task_done() const {
  if (!m_task_given || !game()) return false;
  const std::shared_ptr<TaskList>& list = game()->task_list();
  bool bonus_done = true;
  if (m_params.bonus_task_size > 0) {
    // A failed bonus task empties its source: the size is only worth checking while it runs.
    if (!m_bonus_task_failed && !m_bonus_task_completed &&
        (!list || list->output_group_1_src().size() != static_cast<size_t>(m_params.bonus_task_size))) {
      report("params().bonus_task_size == 0 || game()->task_list()->output_group_1_src().size() == "
             "params().bonus_task_size");
    }
    bonus_done = m_bonus_task_completed || m_bonus_task_failed;
  }
  const bool list_done = !(m_params.task_list && m_task_list_orig && list && list->elements_left() > 0);
  return bonus_done && list_done;
}

// The mover runs from 0 to 1 and update_image turns that into a position, so the same movement
// settings serve both directions.
void Person::show() {
  m_show_state = entering;
  m_image_pos = to_float(m_hidden_pos);
  m_image_mover.start(0, 1, m_params.move_params);
}

void Person::hide() {
  m_show_state = leaving;
  m_image_pos = to_float(m_shown_pos);
  m_image_mover.start(0, 1, m_params.move_params);
}

// Serves both talks of a person with an image. The first call starts the task and hides the image;
// after that, the gone state waits for the task to be done. The second call restores the level's
// list, hides the image and sets m_finished, so the person is erased once out of sight. The old
// flag is kept in was_given because it decides both halves.
void Person::on_dialog_finished() {
  const bool was_given = m_task_given;
  if (!was_given) {
    start_task();
  } else if (m_task_list_orig) {
    finish_task();
  }
  hide();
  if (was_given) {
    m_finished = true;
  } else {
    m_task_given = true;
  }
}

void Person::on_update(float dt) {
  if (!game()) return;
  if (has_dialog_before_task()) {
    update_dialog_person();
  } else {
    update_image(dt);
  }
}

void Person::update_dialog_person() {
  if (!task_done()) return;
  // The task stays done on later frames, so this flag keeps the closing dialog from starting again
  // on each of them.
  if (!effects_finished() || m_dialog_after_started) return;
  std::string dialog;
  if (task_succeeded() && !m_params.dialog_after_task_success_id.empty()) {
    dialog = m_params.dialog_after_task_success_id;
  } else if (task_failed() && !m_params.dialog_after_task_fail_id.empty()) {
    dialog = m_params.dialog_after_task_fail_id;
  } else {
    // No dialog fits the outcome, so the person leaves at once without a closing word.
    if (m_task_list_orig) finish_task();
    game()->erase_obj(this);
    return;
  }
  std::weak_ptr<Obj> weak = weak_from_this();
  start_dialog(dialog, [weak] {
    auto self = std::dynamic_pointer_cast<Person>(weak.lock());
    if (self && self->game()) self->leave();
  });
  m_dialog_after_started = true;
}

void Person::update_image(float dt) {
  switch (m_show_state) {
    case entering:
      m_image_mover.update(dt);
      m_image_pos = lerp(m_hidden_pos, m_shown_pos, m_image_mover.value());
      if (m_image_mover.finished()) m_show_state = shown;
      break;
    case leaving:
      m_image_mover.update(dt);
      m_image_pos = lerp(m_shown_pos, m_hidden_pos, m_image_mover.value());
      if (m_image_mover.finished()) m_show_state = gone;
      break;
    case gone:
      // The image is out of sight for the second time, and on_dialog_finished has already put the
      // level's list back.
      if (m_finished) {
        game()->erase_obj(this);
      } else if (task_done() && effects_finished()) {
        // The person comes back only if there is a text to say. Without that text, or without the
        // service to ask, it restores the list and leaves unseen.
        if (person_services().text_exists && person_services().text_exists(complete_task_key())) {
          show();
        } else {
          if (m_task_list_orig) finish_task();
          game()->erase_obj(this);
        }
      }
      break;
    // In the shown state the image just stands; hide, called from on_dialog_finished, moves it on.
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------

PersonsManager::PersonsManager(const PersonsManager& other)
    : Obj(other),
      m_next_person(other.m_next_person),
      m_current_person(other.m_current_person),
      m_task_elements_original(other.m_task_elements_original),
      m_task_elements_original_inited(other.m_task_elements_original_inited),
      m_dialogs_loaded(other.m_dialogs_loaded) {}

void PersonsManager::write(io::OStream& out) const {
  Obj::write(out);
  // Version 1 added the starting count and its flag. m_dialogs_loaded is not stored, so prepared
  // dialogs are not remembered across a save.
  out.write_u8(1);
  out.write_u32(m_next_person);
  io::write_value(out, m_current_person);
  out.write_u32(m_task_elements_original);
  out.write_u8(m_task_elements_original_inited ? 1 : 0);
}

void PersonsManager::read(io::IStream& in) {
  Obj::read(in);
  const uint8_t version = in.read_u8();
  m_next_person = in.read_u32();
  io::read_value(in, m_current_person);
  // A version 0 record ends here; reading on would eat into the data that follows.
  if (version < 1) return;
  // The task's objects when the level began: never more than a level holds.
  m_task_elements_original = in.read_u32_in(saved_object_counts, "task elements at the start");
  m_task_elements_original_inited = in.read_u8() != 0;
}

void PersonsManager::on_added() {
  // The count is taken once. A manager loaded with it keeps the number from the level's start,
  // since the thresholds would shift if they were worked out from what is left now.
  if (m_task_elements_original_inited || !game()) return;
  if (!game()->task_list()) {
    report("game()->task_list()");
    return;
  }
  m_task_elements_original = game()->task_list()->objs_left_num();
  m_task_elements_original_inited = true;
}

void PersonsManager::on_update(float /*dt*/) {
  if (!game()) return;
  const std::vector<PersonParams>& persons = game()->marking().persons();
  // One person at a time: the next waits until the current one is gone. This also keeps the count
  // below from being taken from a person's own list.
  if (!m_current_person.expired() || m_next_person >= persons.size()) return;
  if (!m_task_elements_original_inited) report("m_task_elements_original_inited");
  const uint32_t left = game()->task_list() ? game()->task_list()->objs_left_num() : 0;
  const uint32_t taken = m_task_elements_original - left;
  const uint32_t threshold = person_threshold(m_task_elements_original, persons.size(), m_next_person);
  // The dialogs are prepared one object early: with a threshold of 5, when 4 are taken. The count
  // can stay at 4 for many frames, so the loaded flag stops repeated requests. If the count jumps
  // past 4, the person comes without preparation.
  if (taken + 1 == threshold && !persons_dialogs_loaded(m_next_person)) load_person_dialogs(m_next_person);
  if (taken < threshold) return;
  auto person = std::make_shared<Person>(persons[m_next_person]);
  // Kept weakly, so the game decides how long the person lives and expiry tells the manager to go
  // on.
  m_current_person = person;
  ++m_next_person;
  game()->add_obj(person);
}

void PersonsManager::load_person_dialogs(uint32_t i) {
  if (persons_dialogs_loaded(i)) {
    report("!persons_dialogs_loaded(person_index)");
    return;
  }
  const std::vector<PersonParams>& persons = game()->marking().persons();
  if (i < persons.size()) {
    // Just the opening and the success dialogs are prepared; the one for a failed task is not
    // requested ahead.
    for (const std::string* id : {&persons[i].dialog_before_task_id, &persons[i].dialog_after_task_success_id}) {
      if (id->empty()) continue;
      auto data = std::make_shared<GameActionData_StartDialog>();
      data->dialog_id = *id;
      GameAction action(game_action_prepare_dialog, data);
      game()->send(action);
    }
  }
  // Grown on demand to reach index i: for i = 2 the list becomes 3 long, with the new places
  // marked as not loaded.
  if (m_dialogs_loaded.size() < i + 1) m_dialogs_loaded.resize(i + 1, false);
  m_dialogs_loaded[i] = true;
}

}  // namespace varok::game::logic
