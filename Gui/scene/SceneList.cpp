/*
 * Keeps the renderers of a scene, updates them and draws them in sorted groups. A pass updates
 * first and then takes a fresh sorted snapshot of the list, which it draws group by group. Removal
 * during the update walk only empties slots, and the walk's end closes them up.
 */
#include "Gui/scene/SceneList.h"

#include <algorithm>


namespace varok::game::gui {

void SceneList::add(std::shared_ptr<BasicGameRenderer> renderer) {
  if (renderer) m_renderers.push_back(std::move(renderer));
}

void SceneList::update(float dt) {
  // By index: a renderer may add others while it is updated, and those are walked too. Finished
  // ones are only marked here and dropped after the walk.
  m_walking = true;
  for (size_t i = 0; i < m_renderers.size(); ++i) {
    // The copy keeps the renderer alive through its own update, even if that update takes it off
    // the list or makes the list reallocate.
    std::shared_ptr<BasicGameRenderer> renderer = m_renderers[i];
    if (!renderer) continue;
    if (renderer->is_finished()) {
      m_renderers[i].reset();
      continue;
    }
    renderer->update(dt);
    if (renderer->is_finished()) m_renderers[i].reset();
  }
  m_walking = false;
  std::erase(m_renderers, nullptr);
}

std::vector<std::shared_ptr<BasicGameRenderer>> SceneList::remove_if(
    const std::function<bool(const BasicGameRenderer&)>& match) {
  std::vector<std::shared_ptr<BasicGameRenderer>> removed;
  for (std::shared_ptr<BasicGameRenderer>& renderer : m_renderers) {
    if (!renderer || !match(*renderer)) continue;
    // Moving out leaves a null slot, which the erase below or the end of the running walk removes.
    removed.push_back(std::move(renderer));
  }
  if (!m_walking) std::erase(m_renderers, nullptr);
  return removed;
}

// Expects a list without empty slots, so it must not be called from inside an update walk.
std::vector<RendererOrder> SceneList::drawing_order(const Pass& pass) const {
  std::vector<RendererOrder> records;
  records.reserve(m_renderers.size());
  for (const std::shared_ptr<BasicGameRenderer>& renderer : m_renderers) {
    if (pass.paused && !renderer->draw_when_paused()) continue;
    // As an unsigned number a negative plane is huge (-1 becomes 4294967295), so the negative
    // planes stay visible while any ordinary plane is edited.
    if (pass.edited_plane && static_cast<uint32_t>(renderer->plane_index()) < *pass.edited_plane) continue;
    records.push_back(renderer_order(*renderer));
  }
  sort_renderers(records);
  return records;
}

void SceneList::draw_pass(Gleam::Graphics& g, const Pass& pass) {
  update(pass.dt);
  draw_only(g, pass);
}

void SceneList::draw_only(Gleam::Graphics& g, const Pass& pass) {
  const std::vector<RendererOrder> records = drawing_order(pass);
  bool lighting_drawn = false;
  auto draw_lighting = [&] {
    if (pass.lighting) pass.lighting();
    lighting_drawn = true;
  };
  bool overlays_drawn = false;
  for (size_t begin = 0; begin < records.size();) {
    size_t end = begin + 1;
    // Sorting has put equal planes and levels side by side, so one scan finds the group; all its
    // shadows are drawn before its first item.
    while (end < records.size() && records[end].plane_index == records[begin].plane_index &&
           records[end].level == records[begin].level) {
      ++end;
    }
    if (records[begin].plane_index < 0 && !overlays_drawn) {
      if (!lighting_drawn) draw_lighting();
      if (pass.overlays) pass.overlays();
      overlays_drawn = true;
    }
    for (size_t i = begin; i < end; ++i) records[i].renderer->draw_shadow(g);
    for (size_t i = begin; i < end; ++i) {
      if (pass.separate_obj != nullptr && records[i].plane_index >= 0) {
        auto* game_renderer = static_cast<BasicGameRenderer*>(records[i].renderer);
        if (game_renderer->obj().lock().get() == pass.separate_obj) {
          // The lighting is drawn early here, right beneath the separate object, and the flag
          // keeps it from being drawn again before the overlays.
          draw_lighting();
          if (pass.veil) pass.veil();
        }
      }
      records[i].renderer->draw(g);
    }
    begin = end;
  }
  // Without a negative plane the loop never reached the overlays, so they close the pass.
  if (!overlays_drawn) {
    if (!lighting_drawn) draw_lighting();
    if (pass.overlays) pass.overlays();
  }
}

}  // namespace varok::game::gui
