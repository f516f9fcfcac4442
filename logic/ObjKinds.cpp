/*
 * Implements the three kinds of placed object and the function that builds them from object data.
 * A compound object takes one item per click until its parts run out. An animated object starts
 * its step's animation on a click; on_update later notices the end by play time, may create a
 * further object through create_obj and moves on to the next step. Both tell the game about a
 * click by sending a GameAction. Each write calls MaterialObj first, then adds a byte and the
 * kind's own fields, and read must follow the same order.
 */
#include "logic/ObjKinds.h"

#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/ObjsMap.h"
#include "logic/Place.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::logic {

namespace {
Factory<StaticObj> static_obj_factory(StaticObj::type_name);
Factory<CompoundObj> compound_obj_factory(CompoundObj::type_name);
Factory<AnimatedObj> animated_obj_factory(AnimatedObj::type_name);

// Returns the per-state positions, or the current drawing parameters as a single entry, so the
// list is never empty.
std::vector<Position> positions_of(const MaterialObj& obj) {
  if (!obj.positions_by_state().empty()) return obj.positions_by_state();
  return {obj.drawing_params()};
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void StaticObj::write(io::OStream& out) const {
  MaterialObj::write(out);
  out.write_u8(0);
}

void StaticObj::read(io::IStream& in) {
  MaterialObj::read(in);
  in.read_u8();
}

std::vector<Position> StaticObj::positions() const { return positions_of(*this); }

void StaticObj::for_each_position(const std::function<void(Position&)>& f) { for_each_own_position(f); }

// ---------------------------------------------------------------------------------------------

void CompoundObj::set_data(const CompoundObjData& data) {
  // The parts are the object's own copy, because on_click removes them one by one.
  m_parts = data.parts;
  m_presentation = data.compound_presentation;
}

// Names the item wanted next; it is empty once all parts are in place.
StrDup CompoundObj::compound_part_name() const {
  return m_parts.empty() ? StrDup() : m_parts.front().item_obj_name;
}

// Parts are accepted strictly in list order. If the front part's item cannot be spent, nothing
// changes and the base class's answer is returned.
bool CompoundObj::on_click() {
  const bool handled = MaterialObj::on_click();
  Game* level = game();
  if (m_parts.empty() || !level) return handled;
  if (!level->spend_item(m_parts.front().item_obj_name.str())) return handled;
  // Taken before the erase, which destroys the front part. The action is sent after both, so a
  // receiver finds the object already changed.
  m_presentation = m_parts.front().presentation;
  m_parts.erase(m_parts.begin());
  auto data = std::make_shared<GameActionCompoundObjChanged>();
  data->obj = this;
  GameAction action(game_action_compound_obj_changed, data);
  level->send(action);
  return true;
}

void CompoundObj::on_update(float dt) {
  MaterialObj::on_update(dt);
  Game* level = game();
  if (m_parts.empty() || !level || !level->is_obj_accessible(*this)) return;
  const std::string item = m_parts.front().item_obj_name.str();
  // Only checks that the item is held; spending it is left to on_click.
  if (!level->has_item(item) || !under_cursor()) return;
  level->set_cursor_type(item == candle_lighting_info(level->objs_data_manager()).candle_item_name ? candle
                                                                                                   : attach);
}

std::vector<Position> CompoundObj::positions() const { return positions_of(*this); }

void CompoundObj::for_each_position(const std::function<void(Position&)>& f) { for_each_own_position(f); }

void CompoundObj::write(io::OStream& out) const {
  MaterialObj::write(out);
  out.write_u8(0);
  // Only the parts still missing are written, so the list itself records the progress.
  write_list(out, m_parts, [](io::OStream& s, const CompoundObjPart& part) {
    s.write_string(part.item_obj_name);
    s.write_string(part.presentation);
  });
  out.write_string(m_presentation);
}

void CompoundObj::read(io::IStream& in) {
  MaterialObj::read(in);
  in.read_u8();
  // 8 is the least size of a part, two texts with a 4-byte length each, which bounds a damaged
  // count.
  if (!read_list(in, m_parts, 8, [](io::IStream& s, CompoundObjPart& part) {
        s.read_string(part.item_obj_name);
        s.read_string(part.presentation);
      })) {
    return;
  }
  in.read_string(m_presentation);
}

// ---------------------------------------------------------------------------------------------

void AnimatedObj::set_data(const AnimatedObjData& data) {
  m_anims = data.anims;
  // An index outside the steps falls back to 0. With no steps at all it is 0 too, and current_step
  // then returns null.
  if (m_anims.current < 0 || static_cast<size_t>(m_anims.current) >= m_anims.steps.size()) m_anims.current = 0;
  // One record per step, so m_anims.current indexes both lists.
  m_produced.assign(m_anims.steps.size(), Produced());
}

const AnimatedObjAnim* AnimatedObj::current_step() const {
  const int i = m_anims.current;
  if (i < 0 || static_cast<size_t>(i) >= m_anims.steps.size()) return nullptr;
  return &m_anims.steps[static_cast<size_t>(i)];
}

void AnimatedObj::on_added() {
  MaterialObj::on_added();
  if (const AnimatedObjAnim* step = current_step()) m_presentation = step->presentation;
}

// Under limitation_disable_parent the object stays locked while the object made by the previous
// step still exists. The previous step is the one to look at because on_update has already
// advanced; with 3 steps and current 0 it wraps to 2. A step without an animation file cannot be
// started either.
bool AnimatedObj::can_animate() const {
  if (m_limitation == limitation_disable_parent && !m_produced.empty()) {
    const size_t n = m_produced.size();
    const size_t current = m_anims.current < 0 ? 0 : static_cast<size_t>(m_anims.current);
    const size_t previous = current == 0 ? n - 1 : current - 1;
    if (previous < n && !m_produced[previous].obj.expired()) return false;
  }
  const AnimatedObjAnim* step = current_step();
  return step && !step->animation_file.empty();
}

bool AnimatedObj::on_click() {
  const bool handled = MaterialObj::on_click();
  Game* level = game();
  if (!level || !can_animate()) return handled;
  const AnimatedObjAnim& step = *current_step();
  // The still picture is dropped for the length of the animation; on_update sets the next step's
  // picture when it ends.
  m_presentation = StrDup();
  auto data = std::make_shared<GameActionAnimation>();
  data->animation_file = step.animation_file;
  data->drawing_params = drawing_params();
  data->animation_time = step.animation_time;
  GameAction action(game_action_animation, data);
  level->send(action);
  m_playing = true;
  // The end is set in play time, the same clock that on_update compares it with.
  m_end_time = level->play_time() + step.animation_time;
  return true;
}

void AnimatedObj::on_update(float dt) {
  MaterialObj::on_update(dt);
  Game* level = game();
  if (!level) return;
  if (m_playing && level->play_time() >= m_end_time) {
    m_playing = false;
    const AnimatedObjAnim* step = current_step();
    const size_t index = static_cast<size_t>(m_anims.current);
    // The count lets a step produce an object only once, even if the steps come round again. The
    // index is tested because a negative current turns into a huge value in the cast.
    if (step && !step->obj_new_name.empty() && index < m_produced.size() && m_produced[index].count == 0) {
      Position at = drawing_params();
      at.level = at.level + 1;
      at.pos = at.pos + step->obj_new_position_delta;
      if (at.level != position().level + 1) report("obj_new_position.level() == position().level() + 1");
      const int32_t own_level = position().level;
      // Everything above this object moves up one, so the new object lies directly above it.
      const std::vector<Game::ObjPtr> objs = level->objs();
      for (const Game::ObjPtr& obj : objs) {
        if (auto material = std::dynamic_pointer_cast<MaterialObj>(obj)) {
          material->for_each_position([own_level](Position& p) { raise_level_above(p, own_level); });
        }
      }
      ObjCreationData data;
      data.obj_data_name = step->obj_new_name;
      data.positions = {at};
      data.prize_index = -1;
      const std::shared_ptr<MaterialObj> made = create_obj(*level, data);
      m_produced[index].obj = made;
      // Counted even when create_obj returned null, so a failed creation is not tried again.
      ++m_produced[index].count;
      // Kept in a member, and saved, because the step that set it is no longer current after the
      // advance.
      m_limitation = step->obj_new_limitation;
    }
    // The step advances whether or not it produced anything, so its data must be used before this
    // call.
    advance(m_anims);
    if (const AnimatedObjAnim* next = current_step()) m_presentation = next->presentation;
  }
  if (can_animate() && under_cursor()) level->set_cursor_type(open);
}

std::vector<Position> AnimatedObj::positions() const { return positions_of(*this); }

void AnimatedObj::for_each_position(const std::function<void(Position&)>& f) { for_each_own_position(f); }

void AnimatedObj::write(io::OStream& out) const {
  MaterialObj::write(out);
  out.write_u8(0);
  out.write_string(m_presentation);
  write_anim_list(out, m_anims);
  write_list(out, m_produced, [](io::OStream& s, const Produced& p) {
    io::write_value(s, p.obj);
    s.write_u32(static_cast<uint32_t>(p.count));
  });
  out.write_bool(m_playing);
  out.write_f32(m_end_time);
  out.write_i32(m_limitation);
}

void AnimatedObj::read(io::IStream& in) {
  MaterialObj::read(in);
  in.read_u8();
  in.read_string(m_presentation);
  read_anim_list(in, m_anims);
  // read_anim_list gives no result here, so the stream's state is what shows a failure.
  if (!in.ok()) return;
  // This list is read apart from the steps and may differ from them in length, which is why
  // can_animate and on_update test their index against it.
  if (!read_list(in, m_produced, 8, [](io::IStream& s, Produced& p) {
        io::read_value(s, p.obj);
        p.count = static_cast<int32_t>(s.read_u32_in({0, 1000}, "produced objects"));
      })) {
    return;
  }
  m_playing = in.read_bool();
  // The play time at which the step's animation ends: within a level's play time and a step's
  // length past it, so that a damaged one cannot hold the object playing for ever.
  m_end_time = in.read_f32_in({0.0f, 1e9f + 60.0f}, "animation end time");
  m_limitation = in.read_i32();
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<MaterialObj> create_obj(Game& game, const ObjCreationData& data) {
  const ObjDataPtr obj_data = game.objs_data_manager().obj_data(data.obj_data_name);
  if (!obj_data) return nullptr;
  std::shared_ptr<MaterialObj> obj;
  switch (obj_data->kind) {
    case obj_kind_static:
      obj = std::make_shared<StaticObj>();
      break;
    case obj_kind_animated: {
      auto animated = std::make_shared<AnimatedObj>();
      // If the data is not of the matching class, the object is still made but has no steps, so it
      // cannot animate.
      if (const auto* d = dynamic_cast<const AnimatedObjData*>(obj_data.get())) animated->set_data(*d);
      obj = animated;
      break;
    }
    case obj_kind_compound: {
      auto compound = std::make_shared<CompoundObj>();
      if (const auto* d = dynamic_cast<const CompoundObjData*>(obj_data.get())) compound->set_data(*d);
      obj = compound;
      break;
    }
    default:
      return nullptr;
  }
  obj->set_obj_data_name(obj_data->name);
  obj->set_drawing_params(data.position());
  obj->set_shadow(data.shadow_id, data.shadow_shift);
  obj->set_light_on(data.light_on);
  obj->set_creation_data(data);
  if (!data.parent_id.empty()) obj->set_parent(game.find_dyn_obj(data.parent_id), data.positions);
  // Added last, when the name, position, light and parent are already set.
  game.add_obj(obj);
  return obj;
}

}  // namespace varok::game::logic
