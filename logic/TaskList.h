#pragma once
// What the player must find in a level: numbered task elements, which of them are done, and the
// two output groups of shown elements (the main group and the bonus task). The list hears taken
// objects and parts set into compound objects on the bus, completes the element an event
// satisfies and announces every change.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "logic/GamePacketSender.h"
#include "logic/TaskListType.h"
#include "src/varok/Stream.h"
#include "src/varok/Strings.h"

namespace varok::game::logic {

class Game;
class MaterialObj;
using MaterialObjList = std::vector<std::shared_ptr<MaterialObj>>;

class TaskList : public io::Object {
 public:
  using Group = std::set<uint32_t>;
  static constexpr uint8_t base_version = 2;

  explicit TaskList(TaskListType type) : m_type(type) {}
  // Copies every field, the attached flag and the bus endpoint's sender included.
  TaskList(const TaskList& other);
  TaskList& operator=(const TaskList&) = delete;
  ~TaskList() override = default;

  // The object, if taken now, would count for a shown element.
  virtual bool is_obj_in_task(MaterialObj& obj) = 0;
  // The objects a tip without a given element points at.
  virtual MaterialObjList tip_objs(Game& game) = 0;
  virtual uint32_t size() const = 0;
  virtual uint32_t objs_needed(uint32_t i) const = 0;
  // Posts action 35 with the group index.
  virtual void on_output_group_changed(uint32_t g);
  virtual void on_attached(Game& /*game*/) {}
  // The element that taking this object completes, or -1.
  virtual int element_index(MaterialObj& obj) = 0;
  virtual int compound_element_index(MaterialObj& obj) = 0;
  // The elements not done that the object belongs to, ascending.
  virtual std::vector<uint32_t> element_indices_of(MaterialObj& obj) = 0;
  virtual StrDup element_id(uint32_t i) const = 0;
  virtual std::vector<StrDup> element_prerequisites(uint32_t i) const = 0;

  TaskListType type() const { return m_type; }
  uint32_t elements_left() const;
  uint32_t objs_left_num() const;
  bool is_element_done(uint32_t i) const { return m_done.count(i) != 0; }
  bool is_shown(uint32_t i) const { return m_output_group.count(i) != 0 || m_output_group_1.count(i) != 0; }
  // Groups 0 and 1; any other index is reported and gives an empty set.
  const Group& output_group(int g) const;
  const Group& shown_elements() const { return m_output_group; }
  const Group& output_group_1_cur() const { return m_output_group_1; }
  const Group& output_group_1_src() const { return m_output_group_1_src; }
  const Group& done() const { return m_done; }
  static constexpr uint32_t output_groups_num() { return 2; }
  int output_group_of(uint32_t i) const;
  // Bonus group first, then the main group, each ascending; -1 when no shown element fits.
  int element_index_of(MaterialObj& obj);
  uint32_t output_group_size() const { return m_output_group_size; }
  void set_output_group_size(uint32_t n) { m_output_group_size = n; }

  const std::string& necessary_action_title_key() const { return m_necessary_title_key; }
  const std::string& necessary_action_dyn_obj_id() const { return m_necessary_dyn_obj_id; }
  // Pending while both texts are set.
  bool has_necessary_action() const { return !m_necessary_title_key.empty() && !m_necessary_dyn_obj_id.empty(); }
  void set_necessary_action(const std::string& title_key, const std::string& dyn_obj_id);
  // Clears the action when it names this dynamic object.
  void clear_necessary_action(const std::string& dyn_obj_id);

  void fill_output_group();
  void erase_from_output_group(uint32_t i);
  bool start_output_group_1(uint32_t n);
  // Ends the bonus task: output group 1 and its source empty; group 1 is announced when it held
  // elements, so the panel lets them go.
  void clear_output_group_1();
  // Completes a shown element: 33, the group's 35, done, 34.
  void erase_element(uint32_t i);
  void complete_element_silently(uint32_t i);
  // Binds the list to the running level's bus (once) and completes silently the elements that
  // nothing in the level can satisfy.
  void attach(Game& game);
  bool attached() const { return m_attached; }
  Game* game() const { return m_game; }
  GamePacketClient& client() { return m_client; }

 protected:
  // The base body that a kind writes after its own version byte.
  void write_base(io::OStream& out) const;
  void read_base(io::IStream& in);
  void post(int id, std::shared_ptr<GameActionData> payload);

 private:
  void on_take(GameAction& action);
  void on_set_compound_part(GameAction& action);

  bool m_attached = false;
  TaskListType m_type;
  GamePacketClient m_client;
  Game* m_game = nullptr;
  uint32_t m_output_group_size = 0;
  Group m_output_group;
  Group m_done;
  std::string m_necessary_title_key;
  std::string m_necessary_dyn_obj_id;
  std::string m_spare_text;
  Group m_output_group_1;
  Group m_output_group_1_src;
};

// False for an object whose current presentation is a compound output with a part missing.
bool is_obj_available(MaterialObj& obj);
// The object sets itself as a part of a compound object when clicked, or it is an item that a
// compound object of the level expects now.
bool is_compound_part_obj(MaterialObj& obj);

}  // namespace varok::game::logic
