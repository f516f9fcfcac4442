/*
 * Runs a scene object from the data record its name points to: the state index picks a
 * presentation and a reaction list, and clicks, pointing, bus messages and state changes come in
 * as events that run the matching actions. Actions may change a state, spend an item, show a
 * tooltip or put this object into a compound, and talk to the level through messages whose
 * payloads also carry the answers back. on_added must come before hit tests and compound work,
 * since it makes the shape and sizes the per-state statistics. The stream body saves state,
 * presentation names and statistics, while tooltip history lasts only for the session.
 */
#include "logic/MaterialObj.h"

#include <map>

#include "logic/CompoundObjData.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/ObjKinds.h"
#include "logic/Place.h"
#include "logic/ObjsMap.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TaskList.h"
#include "logic/TooltipInterface.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::logic {

namespace {
TypeNameRegistration<MaterialObj> material_obj_type_name("class varok::game::logic::MaterialObj");

// Gives state_reactions something with static lifetime to refer to when there is no game, no
// object data or no such state.
const std::vector<ObjReaction>& no_reactions() {
  static const std::vector<ObjReaction> none;
  return none;
}

// A skin may keep the compound parts for the objects the task asks for.
bool compound_parts_only_for_task_elements() {
  return gleam::common_skin_access().bool_value("menu/game", "allow_compound_set_part_only_for_task_elements", false);
}
}  // namespace

// One per tooltip action: times_num counts showings, tooltip_exists blocks a second one while the
// first is open, and close_time is the play time from which the pause before the next is measured.
struct MaterialObj::TooltipRecord {
  uint32_t times_num = 0;
  bool tooltip_exists = false;
  float close_time = 0;
};

struct MaterialObj::Impl {
  explicit Impl(MaterialObj* o) : owner(o) {}
  MaterialObj* owner;
  // Keyed by the action record's identity; the record lives as long as the object data.
  std::map<const ObjActionTooltip*, TooltipRecord> tooltip_records;
  // Holds the callback of the latest tooltip only; the next showing replaces it.
  std::shared_ptr<std::function<void()>> closing_notifier;
  // Weak, so this object does not keep a closed tooltip alive; on_removed closes it only if it
  // still exists.
  std::weak_ptr<TooltipInterface> tooltip;
  // One entry per state of the object data, indexed by m_state_index. Empty until on_added sizes
  // it, unless a copy or a load has filled it before.
  std::vector<StateStats> states_stats;
};

MaterialObj::MaterialObj() : m(std::make_unique<Impl>(this)) {}

// Tooltip records, the closing callback and the packet client are left out, so a copy counts its
// tooltips from zero and hears no messages until attach_to_sender is called on it.
MaterialObj::MaterialObj(const MaterialObj& other)
    : Obj(other),
      m(std::make_unique<Impl>(this)),
      m_obj_data_name(other.m_obj_data_name),
      m_shadow_id(other.m_shadow_id),
      m_shadow_shift(other.m_shadow_shift),
      m_drawing_params(other.m_drawing_params),
      m_light_on(other.m_light_on),
      m_parent(other.m_parent),
      m_positions_by_state(other.m_positions_by_state),
      m_shape(other.m_shape),
      m_creation_data(other.m_creation_data),
      m_state_index(other.m_state_index),
      m_presentation_curr_name(other.m_presentation_curr_name),
      m_last_override_name(other.m_last_override_name),
      m_last_state_presentation_name(other.m_last_state_presentation_name) {
  // Copied so that a compound keeps its installed parts; on_added leaves statistics that are not
  // empty as they are.
  m->states_stats = other.m->states_stats;
}

MaterialObj::~MaterialObj() = default;

// ---------------------------------------------------------------------------------------------
// Queries.

ObjDataPtr MaterialObj::obj_data() const {
  if (!VAROK_EXPECT(game())) return nullptr;
  return game()->objs_data_manager().obj_data(m_obj_data_name);
}

// Gives an empty name outside a game, without object data or for a state index past the end. The
// index is range-checked here, at its use, because set_state_index and read accept any value.
StrDup MaterialObj::state_presentation_name() const {
  const ObjData* data = game() ? game()->objs_data_manager().find_obj_data(m_obj_data_name) : nullptr;
  if (!data || m_state_index >= data->states.size()) return StrDup();
  return data->states[m_state_index].presentation_name;
}

const std::vector<ObjReaction>& MaterialObj::state_reactions() const {
  const ObjData* data = game() ? game()->objs_data_manager().find_obj_data(m_obj_data_name) : nullptr;
  if (!data || m_state_index >= data->states.size()) return no_reactions();
  return data->states[m_state_index].reactions;
}

// Compares both sources with the values seen at the previous call and takes the one that changed.
// With state name A and override B already seen, a switch to a state named C yields C although the
// override is still B. If both changed since the last call the override wins, being checked
// second. Calling this updates the remembered names, which is why it is not const.
StrDup MaterialObj::presentation_curr_name() {
  // A taken object leaves the game while its flight to the panel is still drawn: without the
  // game's object data its state names no presentation, which is no change of presentation.
  if (!game()) return m_presentation_curr_name;
  const StrDup state_name = state_presentation_name();
  const StrDup override_name = presentation_override();
  if (!(state_name == m_last_state_presentation_name)) {
    m_last_state_presentation_name = state_name;
    m_presentation_curr_name = state_name;
  }
  if (!(override_name == m_last_override_name)) {
    m_last_override_name = override_name;
    m_presentation_curr_name = override_name;
  }
  return m_presentation_curr_name;
}

PresentationDataPtr MaterialObj::presentation_curr() {
  if (!game()) return nullptr;
  return game()->objs_data_manager().presentation(presentation_curr_name());
}

const std::vector<StateStats>& MaterialObj::states_stats() const { return m->states_stats; }

const StateStats& MaterialObj::presentation_curr_stats() const {
  static const StateStats empty;
  const auto& stats = m->states_stats;
  // Empty statistics are normal before on_added and pass silently; an index past the end of filled
  // ones is reported. Both cases return the shared empty entry, so callers must still check the
  // part count.
  if (m_state_index >= stats.size() && !stats.empty()) {
    report("state_index() < m.states_stats.size() || m.states_stats.empty()");
  }
  return m_state_index < stats.size() ? stats[m_state_index] : empty;
}

// Takes the corner of the shape's box from drawing coordinates to the window and then to the
// plane. A box at (130, 90) in a window at (100, 50) enters the plane conversion as (30, 40). Only
// the corner is converted; width and height are carried over unchanged. A window or plane index
// out of range skips its step.
RectF MaterialObj::plane_rect() const {
  if (!m_shape || !game()) return {};
  const RectF bounds = m_shape->box();
  Vector2F corner{bounds.left, bounds.top};
  const auto& windows = game()->windows();
  const int32_t w = m_drawing_params.window_index;
  if (w >= 0 && static_cast<size_t>(w) < windows.size()) corner -= windows[static_cast<size_t>(w)].pos;
  const auto& planes = game()->planes();
  const int32_t p = m_drawing_params.plane_index;
  if (p >= 0 && static_cast<size_t>(p) < planes.size()) corner = planes[static_cast<size_t>(p)]->pos_from_draw(corner);
  return {corner.x, corner.y, corner.x + bounds.width(), corner.y + bounds.height()};
}

// ---------------------------------------------------------------------------------------------
// Setters.

void MaterialObj::set_obj_data_name(StrDup name) {
  // The name has to be set before the object joins a game, because on_added derives the shape and
  // the size of the statistics from it.
  VAROK_EXPECT(!game());
  m_obj_data_name = name;
}

void MaterialObj::set_shadow(StrDup id, const Vector2F& shift) {
  m_shadow_id = id;
  m_shadow_shift = shift;
}

void MaterialObj::set_parent(const std::shared_ptr<DynamicObj>& parent,
                             std::vector<Position> positions_by_state) {
  m_parent = parent;
  m_positions_by_state = std::move(positions_by_state);
}

void MaterialObj::set_state_index(uint32_t index) {
  // Setting the current state again fires nothing, so a reaction to the event that sets the same
  // state does not loop.
  if (index == m_state_index) return;
  // Changed before the event is fired, so the reactions that run are those of the new state.
  m_state_index = index;
  fire_event(ObjEvent(obj_event_state_is_set, nullptr));
}

// ---------------------------------------------------------------------------------------------
// Lifecycle.

void MaterialObj::on_added() {
  Game* level = game();
  if (!level) return;
  // The shape is not part of the stream, so it is made anew each time the object is added, before
  // the early return for statistics that already exist.
  m_shape = level->obj_shape(*this);
  if (!m->states_stats.empty()) return;
  const ObjDataPtr data = obj_data();
  if (!data) return;
  m->states_stats.assign(data->states.size(), StateStats());
  const ObjsDataManager& manager = level->objs_data_manager();
  for (size_t i = 0; i < data->states.size(); ++i) {
    const StrDup name = data->states[i].presentation_name;
    const PresentationDataPtr presentation = manager.presentation(name);
    if (!presentation) {
      report("game()->objs_data_manager().presentation_exists(presentation_name)");
      // The state keeps its entry with no parts, so the indices of the following states stay
      // aligned with the object data.
      continue;
    }
    if (presentation->out_type == presentation_data::out_compound) {
      // Only compound presentations get bits, all false at first; for other kinds the list stays
      // empty and is_complete does not look at it.
      m->states_stats[i].compound_parts_stats.assign(presentation->compound_out_data.parts.size(), false);
    }
  }
}

void MaterialObj::on_removed() {
  if (auto tooltip = m->tooltip.lock()) tooltip->close();
}

// Tooltip counts are not saved, so limits and pauses start afresh after a load.
void MaterialObj::on_loaded() {
  m->tooltip_records.clear();
}

void MaterialObj::attach_to_sender() {
  Game* level = game();
  if (!level) return;
  auto data = std::make_shared<GameActionData_GamePacketSender>();
  GameAction request(game_action_get_sender, data);
  // The request is answered while it is being sent: a handler puts the sender into the payload,
  // which is read right after.
  level->send(request);
  if (!data->game_packet_sender) {
    report("data->game_packet_sender");
    return;
  }
  // A restored object joins twice; one pair of subscriptions keeps each event firing once.
  m_packet_client.disconnect_all();
  m_packet_client.set_sender(data->game_packet_sender);
  m_packet_client.subscribe(game_action_obj_animation_played, [this](GameAction& a) { on_animation_played(a); });
  m_packet_client.subscribe(game_action_take_obj, [this](GameAction& a) { on_take(a); });
}

void MaterialObj::on_animation_played(GameAction& action) {
  const auto data = action.data<GameActionData_Value<std::weak_ptr<MaterialObj>>>();
  if (!data) {
    report("game_action.data<GameActionData_Value<boost::weak_ptr<logic::MaterialObj> > >()");
    return;
  }
  // The message reaches each subscribed object, so this one reacts only when it is named. An
  // expired pointer locks to null and matches nobody.
  if (data->value.lock().get() == this) fire_event(ObjEvent(obj_event_animation_has_played, nullptr));
}

void MaterialObj::on_take(GameAction& action) {
  const auto data = action.data<GameActionTakeObj>();
  if (!data) {
    report("game_action.data<GameActionTakeObj>()");
    return;
  }
  if (data->obj == this) fire_event(ObjEvent(obj_event_take, nullptr));
}

void MaterialObj::for_each_own_position(const std::function<void(Position&)>& f) {
  f(m_drawing_params);
  for (Position& p : m_positions_by_state) f(p);
}

bool MaterialObj::under_cursor() {
  Game* level = game();
  if (!level) return false;
  return level->objs_map().find_obj(*level, level->cursor_pos()).lock().get() == this;
}

// Anything that is not a compound counts as complete. A compound whose statistics do not match its
// part count, as before on_added, counts as incomplete, which keeps its light from being switched
// on.
bool MaterialObj::is_complete() {
  const PresentationDataPtr p = presentation_curr();
  if (!p || p->out_type != presentation_data::out_compound) return true;
  const StateStats& stats = presentation_curr_stats();
  if (stats.compound_parts_stats.size() != p->compound_out_data.parts.size()) return false;
  for (bool done : stats.compound_parts_stats) {
    if (!done) return false;
  }
  return true;
}

// Returns true only when the light was switched; reactions to the click run either way and do not
// affect the result.
bool MaterialObj::on_click() {
  bool handled = false;
  Game* level = game();
  const PresentationDataPtr p = presentation_curr();
  if (level && p && p->light_source) {
    const presentation_data::LightSource& light = *p->light_source;
    const bool was_on = m_light_on;
    // The order of the tests matters: spend_item_with_key comes last, so no item is used up on an
    // incomplete compound or on a light that needs no key.
    if (!m_light_on) {
      if (is_complete() &&
          (light.turn_on_obj_key.empty() || level->spend_item_with_key(light.turn_on_obj_key))) {
        m_light_on = true;
      }
    } else if (light.turn_off_available) {
      m_light_on = false;
    }
    // The flag is already changed when the message goes out, so receivers read the new light state
    // from the object.
    if (m_light_on != was_on) {
      auto data = std::make_shared<GameActionLightSourceChange>();
      data->obj = std::static_pointer_cast<MaterialObj>(self());
      GameAction action(game_action_light_source_change, data);
      level->send(action);
      handled = true;
    }
  }
  fire_event(ObjEvent(obj_event_click, nullptr));
  return handled;
}

void MaterialObj::on_update(float /*dt*/) {
  // No profiler scope of its own: one per object and frame cost about as much as the update
  // itself; the level's update scope counts this time.
  if (const auto parent = m_parent.lock()) {
    // Comes before the accessibility test, so an object keeps following its dynamic parent even
    // while the player cannot reach it. A parent state without a position entry leaves the last
    // position in place.
    const uint32_t state = parent->dyn_state_index();
    if (state < m_positions_by_state.size()) m_drawing_params = m_positions_by_state[state];
  }
  Game* level = game();
  if (!level) return;
  const bool accessible = level->is_obj_accessible(*this);
  if (!accessible) return;
  // The scopes open only around work that is done: most objects have neither a pointing
  // reaction nor a light source, and an empty scope per object and frame costs more than the
  // frame's useful work.
  const ObjEvent pointing_event(obj_event_cursor_pointing, nullptr);
  if (has_reaction(pointing_event)) {
    ProfileBlock pointing("obj_event_cursor_pointing");
    // Fires on each update while the pointer rests on the object, not just when it enters.
    if (under_cursor()) fire_event(pointing_event);
  }
  const PresentationData* p = level->objs_data_manager().find_presentation(presentation_curr_name());
  if (!p || !p->light_source) return;
  ProfileBlock light_scope("cursor if light_source");
  ProfileBlock cursor_scope("cursor for light_source");
  if (!under_cursor()) return;
  const presentation_data::LightSource& light = *p->light_source;
  if (!m_light_on) {
    // A light that needs no key shows turn_on, and one whose key item the player holds shows
    // match. Without the item the cursor is left alone. This mirrors on_click but only looks for
    // the item and spends nothing.
    if (light.turn_on_obj_key.empty()) {
      level->set_cursor_type(turn_on);
    } else if (level->has_item_with_key(light.turn_on_obj_key)) {
      level->set_cursor_type(match);
    }
  } else if (light.turn_off_available) {
    level->set_cursor_type(turn_off);
  }
}

// ---------------------------------------------------------------------------------------------
// Reactions.

void MaterialObj::fire_event(const ObjEvent& event) {
  // The list of the state current now: an action that changes the state does not change which
  // reactions run. The object data keeps the list alive while it runs.
  const ObjDataPtr data = game() ? game()->objs_data_manager().obj_data(m_obj_data_name) : nullptr;
  if (!data || m_state_index >= data->states.size()) return;
  const std::vector<ObjReaction> reactions = data->states[m_state_index].reactions;
  for (const ObjReaction& reaction : reactions) {
    if (reaction.event.matches(event)) run_action(reaction.action);
  }
}

bool MaterialObj::has_reaction(const ObjEvent& event) const {
  for (const ObjReaction& reaction : state_reactions()) {
    if (reaction.event.matches(event)) return true;
  }
  return false;
}

void MaterialObj::run_action(const ObjAction& action) {
  Game* level = game();
  // Checked for each action, because an earlier one in the same list may have taken the object out
  // of its game.
  if (!level) return;
  switch (action.type()) {
    case obj_action_set_state: {
      const auto data = std::dynamic_pointer_cast<ObjActionSetState>(action.data());
      if (!data) {
        report("data");
        return;
      }
      MaterialObj* target = this;
      // Owns the named target for the rest of this case, since target itself is a plain pointer.
      // With no name given, the action applies to this object.
      std::shared_ptr<MaterialObj> named;
      if (!data->obj_name.empty()) {
        named = find_obj(*level, data->obj_name);
        target = named.get();
      }
      if (!target) {
        report("obj_dst");
        return;
      }
      // The target was checked above, so a missing one costs the player no item. An empty item
      // name makes the change free.
      if (data->item_required_obj_name.empty() || level->spend_item(data->item_required_obj_name.str())) {
        target->set_state_index(static_cast<uint32_t>(data->state_index));
      }
      return;
    }
    case obj_action_set_cursor_type: {
      if (const auto data = std::dynamic_pointer_cast<ObjActionData_CursorType>(action.data())) {
        level->set_cursor_type(data->cursor_type);
      }
      return;
    }
    case obj_action_tooltip: {
      if (const auto data = std::dynamic_pointer_cast<ObjActionTooltip>(action.data())) show_tooltip(data);
      return;
    }
    case obj_action_compound_set_part: {
      const auto data = std::dynamic_pointer_cast<ObjActionDataCompoundSetPart>(action.data());
      if (!data) {
        report("data");
        return;
      }
      const std::shared_ptr<MaterialObj> compound = find_obj(*level, data->compound_obj_name);
      if (!compound) {
        report("obj_dst");
        return;
      }
      // The sign is tested before the cast, as a negative index would become a huge size_t.
      // Nothing has been changed up to this point, so a refused part simply stays in the scene.
      if (data->part_index < 0 || !compound->can_set_compound_part(static_cast<size_t>(data->part_index))) return;
      if (compound_parts_only_for_task_elements()) {
        const std::shared_ptr<TaskList> list = level->task_list();
        // Under this skin setting, a part that is not an element of the current task is refused
        // without a report.
        if (!list || list->element_index_of(*this) < 0) return;
      }
      // Marked before the message is sent, so receivers that ask the compound whether it is
      // complete already count this part.
      compound->set_compound_part_done(static_cast<size_t>(data->part_index));
      auto payload = std::make_shared<GameActionData_SetCompoundPart>();
      // Any material object showing a compound presentation takes parts, not only a CompoundObj:
      // the task list finds its element by that presentation.
      payload->obj_compound = compound;
      payload->obj_part = std::static_pointer_cast<MaterialObj>(self());
      payload->action_data = data;
      GameAction posted(game_action_set_compound_part, payload);
      level->send(posted);
      // Last, because receivers of the message still need the part in the level. The object leaves
      // its game here, so nothing after this should rely on game().
      level->erase_obj(this);
      return;
    }
    case obj_action_play_sound: {
      const auto data = std::dynamic_pointer_cast<ObjActionData_PlaySound>(action.data());
      if (!data) {
        report("data");
        return;
      }
      play_obj_sound(*data);
      return;
    }
    default:
      report("invalid action id");
  }
}

void MaterialObj::set_compound_part_done(size_t part) {
  if (m_state_index >= m->states_stats.size()) {
    report("part_index < stats.compound_parts_stats.size()");
    return;
  }
  auto& bits = m->states_stats[m_state_index].compound_parts_stats;
  if (part >= bits.size()) {
    report("part_index < stats.compound_parts_stats.size()");
    return;
  }
  bits[part] = true;
}

// Reports a part that does not exist but refuses an installed one silently.
bool MaterialObj::can_set_compound_part(size_t part) {
  const PresentationDataPtr p = presentation_curr();
  const StateStats& stats = presentation_curr_stats();
  if (!p || p->out_type != presentation_data::out_compound || part >= p->compound_out_data.parts.size() ||
      part >= stats.compound_parts_stats.size()) {
    report("presentation_data && presentation_data->out_type == presentation_data::out_compound && "
           "part_index < presentation_data->compound_out_data.parts.size() && "
           "part_index < presentation_curr_stats().compound_parts_stats.size()");
    return false;
  }
  if (stats.compound_parts_stats[part]) return false;
  if (!p->compound_out_data.install_parts_in_order) return true;
  // Finds the first part still open and accepts no other. With bits true, false, false, only index
  // 1 passes; index 2 has to wait for it.
  for (size_t i = 0; i < stats.compound_parts_stats.size(); ++i) {
    if (!stats.compound_parts_stats[i]) return i == part;
  }
  return false;
}

void MaterialObj::show_tooltip(const std::shared_ptr<ObjActionTooltip>& action) {
  Game* level = game();
  if (!level) return;
  // Creates an empty record on the first showing. The action's address is the key, so two actions
  // with equal contents are counted apart.
  TooltipRecord& record = m->tooltip_records[action.get()];
  if (record.tooltip_exists) return;
  if (record.times_num >= static_cast<uint32_t>(action->times_num)) return;
  // The first showing never waits. With times_num 2, dtime 5 and a first tooltip closed at play
  // time 10, a try at 14 is refused, one at 15 succeeds, and later ones fail the count test above.
  if (record.times_num != 0 && level->play_time() - record.close_time < action->dtime) return;
  ++record.times_num;
  // Set before the message is sent, so a repeated event during the sending cannot open a second
  // tooltip.
  record.tooltip_exists = true;
  int x = action->position.x;
  int y = action->position.y;
  if (action->no_position) {
    // Without a fixed position the tooltip goes to the centre of the visible box, with fractions
    // cut off: edges 100 and 201 give 150. Without a shape it goes to 0, 0.
    const RectF box = m_shape ? m_shape->visible_box() : RectF();
    x = static_cast<int>((box.left + box.right) / 2);
    y = static_cast<int>((box.top + box.bottom) / 2);
  }
  const uint32_t shown = record.times_num;
  const ObjActionTooltip* key = action.get();
  // The record is looked up again by key when the tooltip closes, because on_loaded may have
  // emptied the map and a captured reference would dangle. The captured count tells whether the
  // closing belongs to the latest showing.
  m->closing_notifier = std::make_shared<std::function<void()>>([this, key, shown] {
    TooltipRecord& r = m->tooltip_records[key];
    if (!(r.times_num == shown && r.tooltip_exists)) report("data.times_num == times_num && data.tooltip_exists");
    r.tooltip_exists = false;
    r.close_time = game() ? game()->play_time() : 0;
  });
  auto data = std::make_shared<GameActionCreateTooltip>();
  data->skin_path = "menu/game/objs/tooltip";
  data->text_key = action->lang_xml_path;
  data->position_x = x;
  data->position_y = y;
  data->on_closed = m->closing_notifier;
  GameAction posted(game_action_create_tooltip, data);
  level->send(posted);
  if (data->tooltip_intertface.expired()) report("!action_data->tooltip_intertface.expired()");
  m->tooltip = data->tooltip_intertface;
}

// ---------------------------------------------------------------------------------------------
// Stream body.

void MaterialObj::write(io::OStream& out) const {
  Obj::write(out);
  out.write_u8(version);
  out.write_string(m_obj_data_name);
  out.write_string(m_shadow_id);
  out.write_f32(m_shadow_shift.x).write_f32(m_shadow_shift.y);
  logic::write(out, m_drawing_params);
  out.write_bool(m_light_on);
  io::write_value(out, m_parent);
  write_positions(out, m_positions_by_state);
  m_creation_data.write(out);
  out.write_u32(m_state_index);
  // The current name and both remembered names are saved together. Without the remembered ones,
  // the first query after a load would see both sources as changed and pick the override, even if
  // the state had changed last.
  out.write_string(m_presentation_curr_name);
  out.write_string(m_last_override_name);
  out.write_string(m_last_state_presentation_name);
  write_list(out, m->states_stats, [](io::OStream& s, const StateStats& stats) {
    // A leading byte for each entry, which read consumes and ignores; dropping it on one side
    // would shift the bits that follow.
    s.write_u8(0);
    write_bits(s, stats.compound_parts_stats);
  });
}

void MaterialObj::read(io::IStream& in) {
  Obj::read(in);
  uint8_t v = 0;
  if (!read_version(in, version, v, "MaterialObj: unknown version")) return;
  in.read_string(m_obj_data_name);
  in.read_string(m_shadow_id);
  m_shadow_shift.x = in.read_f32_in(bounds::place_f, "shadow shift x");
  m_shadow_shift.y = in.read_f32_in(bounds::place_f, "shadow shift y");
  logic::read(in, m_drawing_params);
  m_light_on = in.read_bool();
  io::read_value(in, m_parent);
  if (!read_positions(in, m_positions_by_state)) return;
  m_creation_data.read(in);
  // Stops before the versioned fields if something earlier failed, so they keep the values they
  // had.
  if (!in.ok()) return;
  // Version 0 streams end before the state index, so such an object keeps the index it had, 0 for
  // a new one. Version 1 adds the state and names, version 2 the part statistics, which on_added
  // otherwise creates empty.
  if (v >= 1) {
    m_state_index = in.read_u32();
    in.read_string(m_presentation_curr_name);
    in.read_string(m_last_override_name);
    in.read_string(m_last_state_presentation_name);
  }
  if (v >= 2) {
    read_list(in, m->states_stats, 10, [](io::IStream& s, StateStats& stats) {
      s.read_u8();
      read_bits(s, stats.compound_parts_stats);
    });
  }
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<MaterialObj> find_obj(const Game& game, StrDup name) {
  std::shared_ptr<MaterialObj> found;
  for (const Game::ObjPtr& obj : game.objs()) {
    auto material = std::dynamic_pointer_cast<MaterialObj>(obj);
    if (!material || !(material->obj_data_name() == name)) continue;
    if (found) report("find_obj(obj_name): найдено неск-ко объектов с obj_name = " + name.str());
    found = material;
  }
  return found;
}

// Works out the candle objects from the data instead of fixed names, and keeps the result in a
// static that the returned reference points to. Once the five names are filled, later calls return
// them without looking at the manager; until then each call searches again.
const CandleLightingInfo& candle_lighting_info(const ObjsDataManager& manager) {
  static CandleLightingInfo info;
  if (!info.candle_item_name.empty() && !info.candlestick_obj_name.empty() && !info.lighter_obj_name.empty() &&
      !info.candlestick_presentation.empty() && !info.lit_presentation.empty()) {
    return info;
  }
  info.candle_item_name.clear();
  info.candlestick_obj_name.clear();
  std::string key;
  for (const ObjDataPtr& data : manager.objs_of_kind(obj_kind_compound)) {
    const auto* compound = dynamic_cast<const CompoundObjData*>(data.get());
    // A candlestick is recognised as a compound with exactly one part whose presentation is a
    // light source that needs a key to be lit.
    if (!compound || compound->parts.size() != 1) continue;
    const CompoundObjPart& part = compound->parts.front();
    const PresentationDataPtr p = manager.presentation(part.presentation);
    if (!p || !p->light_source || p->light_source->turn_on_obj_key.empty()) continue;
    // The names and the key are written together, so they come from the same compound; if several
    // qualify, the last one stands.
    info.candle_item_name = part.item_obj_name.str();
    info.candlestick_obj_name = compound->name.str();
    info.candlestick_presentation = compound->compound_presentation.str();
    info.lit_presentation = part.presentation.str();
    key = p->light_source->turn_on_obj_key;
  }
  if (key.empty()) {
    report("Не идентифицирован объект, зажигающий свечи");
    return info;
  }
  ObjKeys keys;
  keys.add(key);
  const ObjDataList lighters = manager.objs_with_keys(keys, false, false);
  // The lighter is the first object that carries the key the candle asks for. If there is none,
  // its name is not set here and the result is returned as it is.
  if (!lighters.empty()) info.lighter_obj_name = lighters.front()->name.str();
  return info;
}

}  // namespace varok::game::logic
