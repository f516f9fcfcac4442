/*
 * Connects a level's game to its drawn scene. Bus actions and new objects become renderers in the
 * scene list, and each drawn frame passes them the play time gone by since the last one. Clicks go
 * the other way, first to the bus and then to the game. Renderers receive a plain pointer to the
 * host, so it has to outlive them.
 */
#include "Gui/SceneHost.h"

#include <algorithm>

#include "Gui/AnimationRenderer.h"
#include "Gui/EffectFactories.h"
#include "Gui/ObjDisappearanceRenderers.h"
#include "Gui/ObjImageUtils.h"
#include "Gui/ObjRenderer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjKinds.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

SceneHost::SceneHost(Services services) : m_services(std::move(services)) {
  // Starts from the game's present time; otherwise the first frame would get all the play time so
  // far as its step.
  if (m_services.game) m_last_play_time = m_services.game->play_time();
  m_packet_client.set_sender(m_services.bus);
  m_packet_client.subscribe(logic::game_action_animation, [this](logic::GameAction& a) { on_obj_animation(a); });
  m_packet_client.subscribe(logic::game_action_take_obj, [this](logic::GameAction& a) { on_take_obj(a); });
  m_packet_client.subscribe(logic::game_action_dyn_obj_unlock, [this](logic::GameAction& a) { on_dyn_obj_unlock(a); });
}

// Members are destroyed in reverse order, so the renderer map would go before the scene; emptying
// the scene here keeps the map usable meanwhile. The loading list shares ownership of object
// renderers and has to be emptied too before they can go.
SceneHost::~SceneHost() {
  // Renderers may ask the host while they go.
  m_scene.clear();
  m_loading_list.clear();
}

void SceneHost::add_renderer(std::shared_ptr<BasicGameRenderer> renderer) { m_scene.add(std::move(renderer)); }

void SceneHost::create_obj_renderers() {
  for (const std::shared_ptr<logic::Obj>& o : game().objs()) {
    auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
    // Objects that already got a renderer through obj_shape are passed over, so none is drawn
    // twice.
    if (obj && !renderer_of(*obj)) add_obj_renderer(obj);
  }
}

// The scene and the loading list own the renderer, while the map holds it weakly and so does not
// keep it alive. The assignment also replaces an expired entry for the same object.
std::shared_ptr<ObjRenderer> SceneHost::add_obj_renderer(const std::shared_ptr<logic::MaterialObj>& obj) {
  auto renderer = std::make_shared<ObjRenderer>(this, obj);
  m_obj_renderers[obj.get()] = renderer;
  m_loading_list.push_back(renderer);
  add_renderer(renderer);
  return renderer;
}

std::shared_ptr<logic::Shape> SceneHost::obj_shape(logic::MaterialObj& obj) {
  std::shared_ptr<ObjRenderer> renderer = renderer_of(obj);
  // shared_from_this needs the object to be owned by a shared_ptr already, so this cannot be
  // called from its constructor.
  if (!renderer) renderer = add_obj_renderer(std::static_pointer_cast<logic::MaterialObj>(obj.shared_from_this()));
  return renderer->obj_shape();
}

std::shared_ptr<ObjRenderer> SceneHost::renderer_of(const logic::Obj& obj) const {
  auto it = m_obj_renderers.find(&obj);
  return it == m_obj_renderers.end() ? nullptr : it->second.lock();
}

void SceneHost::pause() { game().pause(); }
void SceneHost::resume() { game().resume(); }

// Two blockers raise the count to 2; the first release leaves 1 and clicks stay off, the second
// gives 0 and they return.
void SceneHost::set_game_clicks_enabled(bool enabled) {
  // A blocker that lets go twice must not let clicks through while another still blocks them.
  m_click_blockers = enabled ? std::max(0, m_click_blockers - 1) : m_click_blockers + 1;
}

void SceneHost::on_select_press() {
  auto click = std::make_shared<logic::GameActionData_OnClick>();
  logic::GameAction action(logic::game_action_on_click, click);
  if (m_services.bus) m_services.bus->send(action);
  // Read after the send, because listeners share the click data and can clear pass_to_game. The
  // blockers stop only the game's part; the bus hears of the click regardless.
  if (game_clicks_enabled() && click->pass_to_game) game().on_click();
}

void SceneHost::on_obj_animation(logic::GameAction& action) {
  const auto data = action.data<logic::GameActionAnimation>();
  if (!data) return;
  add_renderer(std::make_shared<AnimationRenderer>(this, data->animation_file, data->drawing_params,
                                                   data->animation_time));
}

void SceneHost::on_take_obj(logic::GameAction& action) {
  const auto data = action.data<logic::GameActionTakeObj>();
  // Missing data, a missing object and an object without a renderer all end as null here, and
  // nothing is shown.
  const std::shared_ptr<ObjRenderer> renderer = data && data->obj ? renderer_of(*data->obj) : nullptr;
  if (!renderer) return;
  const std::string path = "menu/game/take_obj_effects";
  gleam::SkinAccess& skin = gleam::common_skin_access();
  if (skin.bool_value(path + "/TakeObjEffectContourAndAlpha", "enable", false)) {
    add_renderer(effect_take_obj(*this, *renderer));
  }
  // Independent of the effect above: the skin may enable both, one or neither.
  if (skin.bool_value(path + "/TakeObjEffectBrush", "enable", false)) {
    effect_take_obj_brush(*this, *renderer, path + "/TakeObjEffectBrush");
  }
}

void SceneHost::on_dyn_obj_unlock(logic::GameAction& action) {
  const auto data = action.data<logic::GameActionDynObjUnlock>();
  const std::shared_ptr<ObjRenderer> renderer = data && data->obj ? renderer_of(*data->obj) : nullptr;
  if (!renderer) return;
  const std::shared_ptr<Gleam::MemoryImage> image = obj_image(renderer->drawer());
  if (!image) return;
  add_renderer(effect_open_obj(*this, *image, obj_draw_position(renderer->drawer()), data->obj->drawing_params(),
                               data->on_effect_done));
  // Set only once the stars are in the scene; without a renderer or picture the flag is left as
  // the sender set it.
  data->handled = true;
  if (m_play_sound) m_play_sound("data//sound//game//dyn_obj_unlock");
}

// The pass keeps its default dt, and the stored play time is left alone, so the next draw_scene
// still gets its full step.
void SceneHost::draw_scene_into(Gleam::Graphics& g, int /*mode*/) {
  SceneList::Pass pass;
  pass.paused = game().is_paused();
  m_scene.draw_only(g, pass);
}

void SceneHost::draw_scene(Gleam::Graphics& g) {
  const float play_time = game().play_time();
  // Play time going from 12.0 to 12.5 gives a step of 0.5, which the renderers and the host's own
  // clock both receive.
  const float dt = play_time - m_last_play_time;
  m_last_play_time = play_time;
  m_time += dt;
  SceneList::Pass pass;
  pass.dt = dt;
  pass.paused = game().is_paused();
  m_scene.draw_pass(g, pass);
}

}  // namespace varok::game::gui
