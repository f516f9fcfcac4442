#pragma once
// A level object that changes state (a chest that opens, a cupboard, a door): a list of states,
// each with its own presentation and drawing parameters, moved through by clicks, at once or along
// transition curves. It may be locked (a key item or a mini-game opens it), refuse to change while
// objects lie in it, open a state in a separate window, and be held disabled by the level.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/DynObjInfo.h"
#include "logic/InterpolatorsManager.h"
#include "logic/MaterialObj.h"

namespace varok::game::logic {

struct DynamicObjData;
class Game;
struct LevelWindow;

class DynamicObj : public MaterialObj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::DynamicObj";

  DynamicObj() = default;
  // A hand-built object with `states_num` default states (tests, tools).
  DynamicObj(std::string id, uint32_t states_num);

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  bool on_click() override;
  void on_update(float dt) override;
  void on_added() override;
  std::vector<Position> positions() const override;
  void for_each_position(const std::function<void(Position&)>& f) override;
  StrDup presentation_override() const override;

  const std::string& id() const { return m_id; }
  void set_id(std::string id) { m_id = std::move(id); }
  const std::vector<DynObjState>& states() const { return m_states; }
  uint32_t states_num() const { return static_cast<uint32_t>(m_states.size()); }
  // Replaces the states; the drawing parameters become those of the current state.
  void set_states(std::vector<DynObjState> states);
  uint32_t dyn_state_index() const { return m_dyn_state_index; }
  // Puts the object straight into a state, without a change (the editor, tests).
  void set_dyn_state_index(uint32_t index);
  // The current state's presentation (the editor's preview, tests).
  void set_presentation(StrDup presentation);

  int32_t phase() const { return m_phase; }
  bool enabled() const { return m_enable; }
  bool locked() const { return m_locked; }
  const std::string& key_name() const { return m_key_name; }
  const std::string& mini_game_type() const { return m_mini_game_type; }
  const std::string& mini_game_id() const { return m_mini_game_id; }
  bool start_pending() const { return m_start_pending; }
  bool unlock_pending() const { return m_unlock_pending; }
  const InterpolatorsManager& transition() const { return m_player; }

  void lock_with_key(const std::string& key_name);
  void lock_with_mini_game(const std::string& type, const std::string& id);
  void set_enable(bool enable);
  void change_state();
  void next_state();
  bool is_final() const;
  void unlock();
  void on_unlock_finished();
  void on_mini_game_finished(bool won);

  // The object's data as dynamic-object data; a default record (cyclic, changes with children)
  // when it is of another kind (reported).
  std::shared_ptr<const DynamicObjData> dyn_obj_data() const;

 private:
  void apply_state();
  void post_state_changed();
  bool has_live_children() const;

  std::string m_id;
  std::vector<DynObjState> m_states;
  int32_t m_phase = 0;
  uint32_t m_dyn_state_index = 0;
  bool m_enable = true;
  bool m_locked = false;
  std::string m_key_name;
  std::string m_mini_game_type;
  std::string m_mini_game_id;
  InterpolatorsManager m_player;
  bool m_start_pending = false;
  bool m_unlock_pending = false;
  bool m_mini_game_posted = false;
};

// Makes the dynamic object of one description and adds it to the level.
std::shared_ptr<DynamicObj> create_dyn_obj(Game& game, const DynObjInfo& info);

// The level's windows: u8 version 0, u32 count, then per window u8 version 0 and its position and
// size (four f32).
void write_windows(io::OStream& out, const std::vector<LevelWindow>& windows);
bool read_windows(io::IStream& in, std::vector<LevelWindow>& windows);

}  // namespace varok::game::logic
