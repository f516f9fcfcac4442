#pragma once
// The scene list of a play field: the renderers in the order they were added, driven once per
// drawn frame. Finished renderers leave the list before and after their update; the rest are
// drawn sorted by plane and level, group by group, shadows before the items, the non-negative
// planes under the play field's overlays and the negative ones above them.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Gui/scene/BasicRenderer.h"

namespace varok::game::gui {

class SceneList {
 public:
  struct Pass {
    float dt = 0;
    bool paused = false;
    // While the level editor edits a plane, only planes not below it (as unsigned numbers) show.
    std::optional<uint32_t> edited_plane;
    // The object shown in a separate window: the lighting and the veil go under it.
    const logic::Obj* separate_obj = nullptr;
    std::function<void()> lighting;
    std::function<void()> veil;
    // The blots and the head-up display, between the non-negative and the negative planes.
    std::function<void()> overlays;
  };

  // A renderer added during a pass is updated in that pass and drawn from the next one.
  void add(std::shared_ptr<BasicGameRenderer> renderer);
  void draw_pass(Gleam::Graphics& g, const Pass& pass);
  // The drawing of a pass without its updates and removals.
  void draw_only(Gleam::Graphics& g, const Pass& pass);
  // Updates and removals of a pass without drawing.
  void update(float dt);
  // The renderers that would be drawn now, in drawing order.
  std::vector<RendererOrder> drawing_order(const Pass& pass) const;

  const std::vector<std::shared_ptr<BasicGameRenderer>>& renderers() const { return m_renderers; }
  // Takes the renderers that match off the list, in list order. During an update walk they only
  // leave an empty slot, so the walk neither skips nor drops a renderer it did not mean.
  std::vector<std::shared_ptr<BasicGameRenderer>> remove_if(const std::function<bool(const BasicGameRenderer&)>& match);
  void clear() { m_renderers.clear(); }

 private:
  std::vector<std::shared_ptr<BasicGameRenderer>> m_renderers;
  bool m_walking = false;
};

}  // namespace varok::game::gui
