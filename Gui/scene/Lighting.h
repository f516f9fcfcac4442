#pragma once
// The darkness of a hidden-object level and the lights that show through it. A level may name a
// darkening picture the size of the play field; presentations may darken it further with an
// animated strength; switched-on light sources, the tutor's light spots and the cursor torch
// brighten it. The result is kept in two composites (without and with the torch), rebuilt only
// when something changed and drawn once per frame over the scene: on the 3D device as a multiply
// picture (or a coarse vertex-coloured mesh), in software as the common software darkening whose
// alpha carries the darkness and into which lights cut holes.
#include <memory>
#include <string>
#include <vector>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::logic {
class GamePacketSender;
class LevelDarkening;
class MaterialObj;
class Obj;
struct LightSourcePresentationData;
struct PresentationData;
}  // namespace varok::game::logic

namespace varok::game::gui {

class DrawingByMesh;
class SceneHost;

namespace lighting {

// One darkening of a presentation (the rain's). Its owner keeps it alive and animates its alpha;
// the lighting holds it weakly and drops it once it is gone.
class Darkening {
 public:
  // The picture's name without extension.
  explicit Darkening(std::string image_name) : m_image_name(std::move(image_name)) {}
  const std::string& image_name() const { return m_image_name; }
  // 0: no darkening.
  float alpha() const { return m_alpha; }
  void set_alpha(float value) {
    if (value == m_alpha) return;
    m_alpha = value;
    changed = true;
  }
  bool changed = true;
  bool mirrored = false;

 private:
  std::string m_image_name;
  float m_alpha = 1.0f;
};

// A light-source object as last drawn into the composite.
struct LightObjEntry {
  std::weak_ptr<logic::Obj> obj;
  math::Point2<int> position{0, 0};
  float intensity = 0;
};

// Every pixel's colour inverted, alpha made opaque.
std::shared_ptr<Gleam::MemoryImage> inverted_image(Gleam::MemoryImage& source);

// Clears the alpha of every pixel of `dest` under the light whose mean of red, green and blue
// reaches the threshold: the software path's all-or-nothing light.
void cut_light_software(Gleam::MemoryImage& dest, Gleam::MemoryImage& light, math::Point2<int> pos, bool mirror_x,
                        bool mirror_y, int threshold);

// The four conditions under which the cursor carries a torch.
bool torch_enabled(bool level_has_darkening_image, bool paused, bool named_level, bool holds_torch);

// Draw-into colours of a light of that intensity, added in turn: white while a whole unit is left,
// then the rest scaled to 255.
std::vector<int> light_passes(float intensity);

}  // namespace lighting

// The lookups of an object's renderer that the lighting reads: the index of the light's current
// animation (-1 without a renderer) and its intensity (0 without one); both report a missing
// renderer.
int obj_renderer_int_value(const SceneHost& desktop, const logic::Obj& obj);
float control_obj_renderer_value(const SceneHost& desktop, const logic::Obj& obj);

class Lighting {
 public:
  explicit Lighting(SceneHost& desktop);
  ~Lighting();
  Lighting(const Lighting&) = delete;
  Lighting& operator=(const Lighting&) = delete;

  // A level starts or is restored.
  void init_level(const logic::LevelDarkening& darkening);
  // Once per frame, where the darkening belongs in the scene.
  void draw(Gleam::Graphics& g);
  void add_darkening(std::weak_ptr<lighting::Darkening> darkening);

  // Takes game actions 1 and 2 from the play field's bus until destroyed; none without a bus.
  void subscribe(logic::GamePacketSender* bus);
  // Game action 2: the level's light-source objects are taken afresh.
  void on_level_objs_created();
  // Game action 1: the switched object joins the light sources when it is new to them.
  void on_light_source_changed(const std::weak_ptr<logic::MaterialObj>& obj);
  // The tutor's light spots, centred at play-field points; duplicates are kept, a removal takes
  // the first equal one.
  void add_light_spot(math::Point2<int> point);
  void remove_light_spot(math::Point2<int> point);

  // The debug key: D hides and shows the darkening while cheating is on.
  void on_key_press(int key_code);
  static bool darkening_shown();

  bool has_darkening() const;
  bool torch_enabled() const;
  // Whether a light or a darkening changed since the composites were built.
  bool lights_changed();

  // What tests and the tutor read.
  Gleam::MemoryImage* composite() const;
  Gleam::MemoryImage* composite_torch() const;
  bool software() const;
  bool draw_by_mesh() const;
  DrawingByMesh& mesh();
  const std::vector<lighting::LightObjEntry>& light_objects() const;
  const std::vector<math::Point2<int>>& light_spots() const;
  // In registration order; a darkening whose owner let it go leaves at the next draw.
  const std::vector<std::weak_ptr<lighting::Darkening>>& darkenings() const;
  bool dirty() const;
  // How often the composites and the torch image were rebuilt.
  int rebuild_count() const;
  int torch_count() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> m;
};

}  // namespace varok::game::gui
