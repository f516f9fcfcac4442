#include "Gui/SceneHost.h"

#include "Gui/CoinRenderer.h"
#include "Gui/ObjRenderer.h"
#include "Gui/PurseRenderer.h"
#include "Gui/SetCompoundPartRenderer.h"
#include "logic/Game.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

SceneHost::SceneHost(Services services) : m_services(std::move(services)) {
  if (m_services.game) m_last_play_time = m_services.game->play_time();
  if (m_services.bus) {
    m_client = std::make_unique<logic::GamePacketClient>(m_services.bus);
    m_client->subscribe(logic::game_action_set_compound_part, [this](logic::GameAction& action) {
      if (auto data = action.data<logic::GameActionData_SetCompoundPart>())
        add_renderer(make_set_compound_part_renderer(*this, *data));
    });
  }
}

SceneHost::~SceneHost() {
  m_client.reset();
  // Renderers may ask the host while they go, and a coin that arrived adds its pop-up then: the
  // list is taken out before it is destroyed, and whatever they add goes in the next round.
  for (int round = 0; round < 4 && !m_scene.renderers().empty(); ++round) {
    SceneList gone = std::move(m_scene);
    m_scene = SceneList();
  }
  m_scene.clear();
  m_loading_list.clear();
}

void SceneHost::add_renderer(std::shared_ptr<BasicGameRenderer> renderer) {
  if (auto drawer = std::dynamic_pointer_cast<CoinsDrawerRenderer>(renderer)) {
    if (!m_coins_drawer.expired()) expect_failed("m->coins_drawer_renderer.expired()");
    m_coins_drawer = drawer;
  }
  m_scene.add(std::move(renderer));
}

void SceneHost::take_score_prize(int32_t prize) {
  auto data = std::make_shared<logic::GameActionData_TakeObjScorePrize>();
  data->prize = prize;
  logic::GameAction action(logic::game_action_take_obj_score_prize, data);
  if (m_services.bus) m_services.bus->send(action);
  if (data->unclaimed && PurseRenderer::purse_enabled())
    add_renderer(std::make_shared<PurseRenderer>(this, prize));
}

bool SceneHost::effects_finished() {
  auto answer = std::make_shared<logic::GameActionData_Bool>(true);
  logic::GameAction action(logic::game_action_effects_finished, answer);
  if (m_services.bus) m_services.bus->send(action);
  return answer->value;
}

void SceneHost::pay_out_prizes() {
  logic::GameAction action(logic::game_action_level_ends);
  if (m_services.bus) m_services.bus->send(action);
}

void SceneHost::create_obj_renderers() {
  for (const std::shared_ptr<logic::Obj>& o : game().objs()) {
    auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
    if (obj && !renderer_of(*obj)) add_obj_renderer(obj);
  }
}

std::shared_ptr<ObjRenderer> SceneHost::add_obj_renderer(const std::shared_ptr<logic::MaterialObj>& obj) {
  auto renderer = std::make_shared<ObjRenderer>(this, obj);
  m_obj_renderers[obj.get()] = renderer;
  m_loading_list.push_back(renderer);
  add_renderer(renderer);
  return renderer;
}

std::shared_ptr<logic::Shape> SceneHost::obj_shape(logic::MaterialObj& obj) {
  std::shared_ptr<ObjRenderer> renderer = renderer_of(obj);
  if (!renderer) renderer = add_obj_renderer(std::static_pointer_cast<logic::MaterialObj>(obj.shared_from_this()));
  return renderer->obj_shape();
}

std::shared_ptr<ObjRenderer> SceneHost::renderer_of(const logic::Obj& obj) const {
  auto it = m_obj_renderers.find(&obj);
  return it == m_obj_renderers.end() ? nullptr : it->second.lock();
}

void SceneHost::pause() { game().pause(); }
void SceneHost::resume() { game().resume(); }

void SceneHost::draw_scene(Gleam::Graphics& g) {
  const float play_time = game().play_time();
  const float dt = play_time - m_last_play_time;
  m_last_play_time = play_time;
  m_time += dt;
  SceneList::Pass pass;
  pass.dt = dt;
  pass.paused = game().is_paused();
  m_scene.draw_pass(g, pass);
}

}  // namespace varok::game::gui
