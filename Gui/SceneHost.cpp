#include "Gui/SceneHost.h"

#include "Gui/ObjRenderer.h"
#include "Gui/TooltipRenderer.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"

namespace varok::game::gui {

SceneHost::SceneHost(Services services) : m_services(std::move(services)) {
  if (m_services.game) m_last_play_time = m_services.game->play_time();
  if (m_services.bus) {
    m_client.set_sender(m_services.bus);
    m_client.subscribe(logic::game_action_create_tooltip, [this](logic::GameAction& action) {
      if (auto request = action.data<logic::GameActionCreateTooltip>())
        add_renderer(std::make_shared<TooltipRenderer>(this, *request));
    });
  }
}

SceneHost::~SceneHost() {
  m_client.disconnect_all();
  // Renderers may ask the host while they go.
  m_scene.clear();
  m_loading_list.clear();
}

void SceneHost::add_renderer(std::shared_ptr<BasicGameRenderer> renderer) { m_scene.add(std::move(renderer)); }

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
