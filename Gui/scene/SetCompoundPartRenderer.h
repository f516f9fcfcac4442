#pragma once
// A part the player sets into a compound object flies there: a picture of the part object taken
// as it looks at the start spins a whole number of turns on its way from where the part object
// stands to where the part belongs. The compound picture leaves the part out during the flight;
// on arrival the part simply shows again, or appears while the flying picture fades out.
#include <cstddef>
#include <functional>
#include <memory>

#include "Gui/scene/BasicRenderer.h"
#include "logic/Mover1D.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::logic {
struct GameActionData_SetCompoundPart;
struct ObjActionDataCompoundSetPart;
}  // namespace varok::game::logic

namespace varok::game::gui {

class ObjRenderer;

inline constexpr const char* set_compound_part_skin_path = "menu/SetCompoundPartRenderer";

// What a flight needs of the part drawers of a compound picture: by default those of the
// compound's current presentation; tests give their own.
class CompoundPartsAccess {
 public:
  virtual ~CompoundPartsAccess() = default;
  virtual size_t parts_count() const = 0;
  virtual bool part_has_image(size_t index) const = 0;
  // Where the part's picture has its top-left for the compound object at `obj_pos`.
  virtual math::Vector2<float> part_image_position(size_t index, math::Vector2<float> obj_pos) const = 0;
  virtual void hide(size_t index) = 0;
  virtual void show(size_t index) = 0;
  virtual void appear(size_t index) = 0;
  // An a3d part in its normal state, or an image part whose appearance alpha exceeds `alpha`.
  virtual bool ready(size_t index, int alpha) const = 0;
};
using CompoundPartsProvider = std::function<std::unique_ptr<CompoundPartsAccess>(ObjRenderer& compound)>;
// An empty provider gives the default back.
void set_compound_parts_provider(CompoundPartsProvider provider);

// Whole turns over a flight of `length` pixels, as radians per pixel: about as many turns as
// "rotation_speed" makes over the flight at top speed. 0 for no flight or no top speed.
float set_part_turn_rate(float length, float speed_max_abs, float rotation_speed);

class SetCompoundPartRenderer : public BasicGameRenderer {
 public:
  SetCompoundPartRenderer(SceneHost* desktop, const logic::GameActionData_SetCompoundPart& data);
  ~SetCompoundPartRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics&) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  math::Vector2<float> start() const { return m_start; }
  math::Vector2<float> target() const { return m_target; }
  float turn_rate() const { return m_turn_rate; }
  const lib::Mover1D& mover() const { return m_mover; }
  bool arrived() const { return m_arrived; }
  bool fading() const;
  // Where the picture's top-left is now and its turn in radians.
  math::Vector2<float> position() const;
  float angle() const { return m_turn_rate * m_mover.value(); }

 private:
  struct Impl;
  // The part drawer at the action's index, when the compound still has it.
  CompoundPartsAccess* parts_at_index() const;

  std::unique_ptr<Impl> m_impl;
  std::shared_ptr<logic::ObjActionDataCompoundSetPart> m_data;
  std::shared_ptr<Gleam::MemoryImage> m_image;
  // The picture framed for turning, so that its edge rows and columns are drawn too.
  std::shared_ptr<Gleam::MemoryImage> m_framed;
  math::Vector2<float> m_start;
  math::Vector2<float> m_target;
  lib::Mover1D m_mover;
  bool m_arrived = false;
  float m_turn_rate = 0;
  std::weak_ptr<ObjRenderer> m_compound_obj_renderer;
};

std::shared_ptr<SetCompoundPartRenderer> make_set_compound_part_renderer(
    SceneHost& desktop, const logic::GameActionData_SetCompoundPart& data);

}  // namespace varok::game::gui
