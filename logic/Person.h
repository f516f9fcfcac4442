#pragma once
// Persons: characters who interrupt the search to give the player a task of their own. A person
// comes when the player has taken a share of the level's objects, replaces the level's task
// list with its own (and may start a bonus task) until that task is over, and leaves. A dialog
// person talks through dialog screens; an image person slides its picture in from the left,
// says its text, slides out while the player works, and comes back to say the task is done.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/GamePacketSender.h"
#include "logic/Mover1D.h"
#include "logic/Obj.h"
#include "logic/ObjDrawingParams.h"
#include "logic/TaskListType.h"

namespace varok::gleam {
class XmlAttributesReader;
namespace xml {
struct Node;
using NodeList = std::vector<std::shared_ptr<Node>>;
}  // namespace xml
}  // namespace varok::gleam

namespace varok::game::logic {

class TaskList;

struct PersonParams {
  std::string image_path;
  std::string lang_xml_path;
  lib::Mover1DParams move_params;
  Vector2I tooltip_position;
  std::string dialog_before_task_id;
  std::string dialog_after_task_success_id;
  std::string dialog_after_task_fail_id;
  std::shared_ptr<TaskList> task_list;
  std::string title_key;
  int32_t bonus_task_size = 0;

  // The person element at `path` ("persons/person_0") of the level document: attributes from
  // the reader, task elements from the node tree of the same file. False for an element without
  // a picture or a first dialog, and for a person without any task (which ends the list).
  // A task-list kind persons cannot have throws "NOT IMPLEMENTED".
  bool read(const gleam::XmlAttributesReader& reader, const gleam::xml::NodeList& document, const std::string& path);

  // u8 0, the texts, the task-list reference, the mover parameters, the tooltip position, the
  // title key, the bonus task size and the three dialog ids.
  void write(io::OStream& out) const;
  void read(io::IStream& in);
};

// Makes a person's task list of one kind from the element at the node path. Titles lists are
// known from the start, and so are groups lists, read as the keys generator reads its groups;
// another kind's reader is entered beside that kind.
using PersonTaskListReader =
    std::function<std::shared_ptr<TaskList>(const gleam::xml::NodeList& document, const std::string& path)>;
void set_person_task_list_reader(TaskListType type, PersonTaskListReader reader);

// What a person needs of the screen: its picture's size and whether the language texts hold a
// text. The defaults ask the language skin; tests and tools may replace them.
struct PersonServices {
  std::function<std::optional<Vector2I>(const std::string& image_path)> image_size;
  std::function<bool(const std::string& key)> text_exists;
};
PersonServices& person_services();

class Person : public Obj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::Person";
  enum ShowState : int32_t { entering = 0, shown = 1, leaving = 2, gone = 3 };

  Person() = default;
  explicit Person(PersonParams params) : m_params(std::move(params)) {}
  Person(const Person& other);

  // The Obj body, u8 0, the show state, the parameters, the three positions, the mover, the
  // level's task list kept aside, the saved title key and the six flags.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  void on_update(float dt) override;
  // Joins the bus, then shows the picture or asks for the first dialog.
  void on_added() override;
  // Completes what a save interrupted: an open dialog counts as closed.
  void on_loaded() override;

  const PersonParams& params() const { return m_params; }
  bool has_dialog_before_task() const;
  std::string complete_task_key() const { return m_params.lang_xml_path + "/complete_task"; }
  // The person's view calls it when the player has closed the person's text.
  void on_dialog_finished();

  void start_task();
  void finish_task();
  bool task_done() const;
  bool task_succeeded() const { return task_done() && !m_bonus_task_failed; }
  bool task_failed() const { return task_done() && m_bonus_task_failed; }
  // Asks the renderers (action 27); false while any is busy.
  bool effects_finished();

  int32_t show_state() const { return m_show_state; }
  const Vector2F& image_pos() const { return m_image_pos; }
  const Vector2I& hidden_pos() const { return m_hidden_pos; }
  const Vector2I& shown_pos() const { return m_shown_pos; }
  bool task_given() const { return m_task_given; }
  bool finished() const { return m_finished; }
  bool bonus_task_failed() const { return m_bonus_task_failed; }
  bool bonus_task_completed() const { return m_bonus_task_completed; }
  bool dialog_before_started() const { return m_dialog_before_started; }
  bool dialog_after_started() const { return m_dialog_after_started; }
  const std::shared_ptr<TaskList>& task_list_orig() const { return m_task_list_orig; }

 private:
  void attach();
  void show();
  void hide();
  void start_dialog(const std::string& id, std::function<void()> on_done);
  // The dialog after the task closed, or there was none: the person is done and leaves.
  void leave();
  void update_image(float dt);
  void update_dialog_person();

  GamePacketClient m_client;
  int32_t m_show_state = gone;
  PersonParams m_params;
  Vector2F m_image_pos;
  Vector2I m_hidden_pos;
  Vector2I m_shown_pos;
  lib::Mover1D m_image_mover;
  std::shared_ptr<TaskList> m_task_list_orig;
  std::string m_saved_title_key;
  bool m_task_given = false;
  bool m_finished = false;
  bool m_bonus_task_failed = false;
  bool m_bonus_task_completed = false;
  bool m_dialog_before_started = false;
  bool m_dialog_after_started = false;
};

// Brings the level's persons in one after another as the player takes the task's objects.
class PersonsManager : public Obj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::PersonsManager";

  PersonsManager() = default;
  PersonsManager(const PersonsManager& other);

  // The Obj body, u8 1, the next person, the current person as a shared reference, the task's
  // original object count and whether it was taken. A version 0 body ends after the person.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  void on_update(float dt) override;
  // Takes the task's object count once.
  void on_added() override;

  uint32_t next_person() const { return m_next_person; }
  std::shared_ptr<Person> current_person() const { return m_current_person.lock(); }
  uint32_t task_elements_original() const { return m_task_elements_original; }
  bool task_elements_original_inited() const { return m_task_elements_original_inited; }
  bool persons_dialogs_loaded(uint32_t i) const { return i < m_dialogs_loaded.size() && m_dialogs_loaded[i]; }

 private:
  void load_person_dialogs(uint32_t i);

  uint32_t m_next_person = 0;
  std::weak_ptr<Person> m_current_person;
  uint32_t m_task_elements_original = 0;
  bool m_task_elements_original_inited = false;
  std::vector<bool> m_dialogs_loaded;
};

// The number of objects taken at which person k of n comes: original / (n + 1) x (k + 1),
// in floating point and truncated.
uint32_t person_threshold(uint32_t original, size_t persons, uint32_t k);

}  // namespace varok::game::logic
