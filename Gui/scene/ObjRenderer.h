#pragma once
// The renderer of one material object of a running level: every update it hands the object's
// drawer its current presentation, position, shadow and light, and tells the level when the
// object's animation has stopped; every frame it draws the object with its light and shadow. On
// the level-loading thread it prepares the pictures of every presentation the object can show.
#include <atomic>
#include <memory>

#include "Gui/scene/BasicRenderer.h"
#include "Gui/scene/ObjDrawer.h"
#include "logic/ObjDrawingParams.h"

namespace varok::game::logic {
class MaterialObj;
class Shape;
}  // namespace varok::game::logic

namespace varok::game::gui {

class ObjLightSourceDrawer;
class RainDrawer;

class BasicObjRenderer : public BasicGameRenderer {
 public:
  BasicObjRenderer(SceneHost* desktop, const std::shared_ptr<logic::MaterialObj>& obj);

  bool is_finished() const override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  // Takes the plane and level of the object's drawing parameters.
  void update(float dt) override;
  std::weak_ptr<logic::Obj> obj() const override;
  bool draw_when_paused() const override { return true; }

 protected:
  void take_plane_and_level(int32_t plane, int32_t level);

  std::weak_ptr<logic::MaterialObj> m_obj;
};

class ObjRenderer : public BasicObjRenderer {
 public:
  ObjRenderer(SceneHost* desktop, const std::shared_ptr<logic::MaterialObj>& obj);
  ~ObjRenderer() override;

  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& g) override;
  void update(float dt) override;

  ObjDrawer& drawer();
  const ObjLightSourceDrawer& light_source() const;
  // The rain of the current presentation when it is a rain one, else null.
  const RainDrawer* rain() const;
  // Whether the object is drawn with its glow contour: every object under the debug key, else
  // the pairs mode's first pick until its pair is resolved.
  bool contour_shown() const;
  // Runs on the level-loading worker, before the level's first update: fills the drawer's
  // presentation map with a prepared drawer per presentation the object can show.
  void create_images_cache();
  // While the loading worker may still be building this renderer's caches, the main thread
  // neither updates nor draws it: the worker takes no lock. The worker's walk marks it busy when
  // made and ready once its caches are built (or when it passes it by).
  void set_images_cache_ready(bool ready) { m_images_cache_ready.store(ready, std::memory_order_release); }
  bool images_cache_ready() const { return m_images_cache_ready.load(std::memory_order_acquire); }
  // A new hit shape over the drawer.
  std::shared_ptr<logic::Shape> obj_shape();
  // Starts the next tip for this object: tip lights (bursts of tip stars, one every
  // game-tips_lights/@tips_lights_dtime seconds) or the loupe, as the skin's tip data says.
  void give_tip();
  bool tip_given() const;
  unsigned tip_lights_left() const;
  // Where the object's shadow has its top-left now; (0, 0) without a shadow.
  logic::Vector2F shadow_draw_position() const;

 private:
  // The renderer that shows the tipped object: its own, or its parent's for a part kept inside.
  std::shared_ptr<ObjRenderer> tip_target() const;
  void update_tip_lights(SceneHost& host);

  struct Impl;
  std::unique_ptr<Impl> m;
  std::atomic<bool> m_images_cache_ready{true};
};

// What an object drawer of the host's level asks: presentations, pictures, play time, shadows.
ObjDrawer::Host obj_drawer_host(SceneHost* host);

// What the lighting reads of an object's light.
int obj_renderer_light_state(ObjRenderer& renderer);
float obj_renderer_light_intensity(ObjRenderer& renderer);

}  // namespace varok::game::gui
