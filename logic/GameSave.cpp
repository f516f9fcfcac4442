// The level in progress: what the running level writes into a saved level and reads back.
#include <algorithm>
#include <limits>

#include "logic/CampaignProgressData.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/Mission.h"
#include "logic/ObjsMap.h"
#include "logic/PlayParams.h"
#include "logic/StreamHelpers.h"
#include "logic/TaskList.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::logic {

namespace {

constexpr uint8_t record_version = 3;

// Everything the record holds, read aside so that a failed read leaves the level as it was.
struct Record {
  uint8_t version = 0;
  bool running = false;
  float play_time = 0;
  float limit = 0;
  int32_t lives = 0;
  int32_t points = 0;
  std::shared_ptr<Mission> mission;
  std::vector<Game::ObjPtr> objs;
  std::vector<LevelWindow> windows;
  Planes planes;
  int32_t edit_mode = 0;
  ItemList items;
  std::shared_ptr<TaskList> task_list;
  int32_t play_mode = play_mode_none;
  std::weak_ptr<MaterialObj> pairs_first;
  BadClicksMeter meter;
  int32_t cursor_type = 0;
  std::weak_ptr<MaterialObj> separate_window;
  float tip_charge = 0;
  int32_t tips_used = 0;
  PlayParams play_params;
  bool complete_ability_checked = false;
};

bool read_objs(io::IStream& in, std::vector<Game::ObjPtr>& objs) {
  objs.clear();
  uint32_t n = 0;
  // Each reference takes at least its two keys.
  if (!in.read_count(n, 8)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    Game::ObjPtr obj;
    io::read_value(in, obj);
    if (!in.ok()) return false;
    if (!obj) {
      fail_stream(in, "level in progress: an empty object in the object list");
      return false;
    }
    objs.push_back(std::move(obj));
  }
  return true;
}

}  // namespace

void ItemList::write(io::OStream& out) const {
  // Without items the record stays as it always was.
  out.write_u8(items.empty() ? 0 : 1);
  if (items.empty()) return;
  write_list(out, items, [](io::OStream& o, const std::pair<std::string, int>& item) {
    o.write_string(item.first);
    o.write_i32(item.second);
  });
}

void ItemList::read(io::IStream& in) {
  uint8_t version = 0;
  items.clear();
  if (!read_version(in, 1, version, "level in progress: unknown version of the items") || version == 0) return;
  // A name takes at least its length, a count four bytes.
  read_list(in, items, 8, [](io::IStream& i, std::pair<std::string, int>& item) {
    i.read_string(item.first);
    item.second = i.read_i32();
    if (i.ok() && item.second < 1) fail_stream(i, "level in progress: an item held fewer than once");
    // Each is an object taken in play, and a level holds at most a thousand: a count past a
    // million is damage, which would overflow the next one added.
    if (i.ok() && item.second > 1000000) fail_stream(i, "level in progress: an item held more than a million times");
  });
}

void Game::save(io::OStream& out) {
  remove_dead_objs();
  out.write_u8(record_version);
  out.write_bool(m_running);
  out.write_f32(m_play_time);
  out.write_f32(m_limit);
  out.write_i32(m_lives);
  out.write_i32(m_points);
  io::write_value(out, m_mission);
  out.write_u32(static_cast<uint32_t>(m_objs.size()));
  for (const ObjPtr& obj : m_objs) {
    if (!out.ok()) return;
    io::write_value(out, obj);
  }
  out.write_u8(0);
  write_windows(out, m_windows);
  write_planes(out, m_planes);
  out.write_i32(m_edit_mode);
  m_items.write(out);
  io::write_value(out, m_task_list);
  out.write_i32(m_play_mode);
  out.write_u8(0);
  io::write_value(out, m_pairs_first);
  m_meter.write(out);
  out.write_i32(m_cursor_type);
  io::write_value(out, std::weak_ptr<MaterialObj>(m_dyn_obj_in_separate_window.lock()));
  out.write_f32(m_tip_charge);
  out.write_i32(m_tips_used);
  m_play_params->write(out);
  out.write_bool(m_complete_ability_checked);
}

void Game::load(io::IStream& in, bool restore) {
  Record r;
  r.version = in.read_u8();
  if (!in.ok()) return;
  if (r.version > record_version) {
    fail_stream(in, "level in progress: unknown version");
    return;
  }
  r.running = in.read_bool();
  // Each field with its two ends: a damaged save fails here rather than run a level whose clock
  // is no number, whose lives never end or whose tip charges past full.
  r.play_time = in.read_f32_in({0.0f, 1e9f}, "level in progress: play time");
  r.limit = in.read_f32_in({0.0f, std::numeric_limits<float>::infinity()}, "level in progress: time limit");
  if (r.version < 3) in.read_u8();
  r.lives = in.read_i32_in({0, 100}, "level in progress: lives");
  // Points are paid into a purse of at most a billion either way.
  r.points = in.read_i32_in(points_range, "level in progress: points");
  io::read_value(in, r.mission);
  if (!in.ok() || !read_objs(in, r.objs)) return;
  in.read_u8();
  if (!read_windows(in, r.windows)) return;
  read_planes(in, r.planes);
  r.edit_mode = in.read_i32();
  // A level in progress is saved while it is played: in the editor's mode it would come back
  // without the editor, its clicks reaching nothing.
  if (in.ok() && r.edit_mode != 0) {
    fail_stream(in, "level in progress: saved in the editor's mode");
    return;
  }
  r.items.read(in);
  if (!in.ok()) return;
  io::read_value(in, r.task_list);
  if (!in.ok()) return;
  if (r.version >= 1) {
    r.play_mode = in.read_i32();
  } else {
    r.play_mode = r.task_list ? play_mode_from_task_list_type(r.task_list->type()) : play_mode_none;
  }
  in.read_u8();
  io::read_value(in, r.pairs_first);
  r.meter.read(in);
  r.cursor_type = in.read_i32();
  io::read_value(in, r.separate_window);
  r.tip_charge = in.read_f32_in({0.0f, 1.0f}, "level in progress: tip charge");
  r.tips_used = in.read_i32_in({0, 1000000}, "level in progress: tips used");
  r.play_params.read(in);
  if (r.version >= 2) r.complete_ability_checked = in.read_bool();
  if (!in.ok()) return;
  // A separate window must be one of the restored dynamic objects.
  auto shown = std::dynamic_pointer_cast<DynamicObj>(r.separate_window.lock());
  if (r.separate_window.lock() && !shown) {
    fail_stream(in, "level in progress: the separate window is not a dynamic object");
    return;
  }

  for (const ObjPtr& obj : m_objs) obj->set_game(nullptr);
  m_pause_counter = 0;
  m_running = r.running;
  m_play_time = r.play_time;
  m_limit = r.limit;
  m_lives = r.lives;
  m_points = r.points;
  m_mission = std::move(r.mission);
  m_objs = std::move(r.objs);
  m_erased.clear();
  m_objs_map->clear();
  m_windows = std::move(r.windows);
  m_planes = std::move(r.planes);
  m_edit_mode = r.edit_mode;
  m_items = std::move(r.items);
  m_task_list = std::move(r.task_list);
  m_play_mode = static_cast<PlayMode>(r.play_mode);
  m_pairs_first = r.pairs_first;
  m_meter = r.meter;
  m_cursor_type = r.cursor_type;
  m_dyn_obj_in_separate_window = shown;
  m_tip_charge = r.tip_charge;
  m_tips_used = r.tips_used;
  *m_play_params = std::move(r.play_params);
  m_complete_ability_checked = r.complete_ability_checked;
  if (m_mission) m_mission->release();
  if (!restore) return;

  // Each restored object is attached to the bus once: attaching it again after it was added
  // would make every listener it has hear each action twice.
  for (size_t i = 0; i < m_objs.size(); ++i) {
    const ObjPtr obj = m_objs[i];
    obj->set_game(this);
    obj->on_loaded();
    if (m_host.obj_added) m_host.obj_added(obj);
    obj->on_added();
    obj->attach_to_sender();
  }
  if (m_mission) m_mission->set_game(this);
  if (m_task_list) m_task_list->attach(*this);
  auto ready = std::make_shared<GameActionData>();
  GameAction objs_restored(game_action_objs_created, ready);
  send(objs_restored);
}

}  // namespace varok::game::logic
