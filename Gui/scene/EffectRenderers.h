#pragma once
// The star effects of the play field and of the trophy screens: each owns a timed list of stars
// and ends when the list is empty. The opening object's stars follow its plane, a tip's stars
// follow its object, an explosion's stars grow while they fly, and a trophy fades in with its
// stars until a newer step of the same trophy takes its place.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Gui/scene/SpotRenderer.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/ObjDrawingParams.h"

namespace Gleam {
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::gui {

class ObjRenderer;

// A trophy among the player's trophies (chapter, slot, index) and how the trophy room shows it.
struct TrophyActionParams {
  // Negative when the trophy room's node belongs to no chapter.
  int chapter = 0;
  int slot = 0;
  int index = 0;
  // The picture under "data/gui/trophy/".
  std::string fname;
  int price = 0;
  math::Point2<int> pos;
  int depth = 0;
  std::string group;

  // Another step of the same trophy: the same group, other numbers.
  bool same_numbers(const TrophyActionParams& other) const {
    return chapter == other.chapter && slot == other.slot && index == other.index;
  }
};

// Game actions 40 and 41.
struct GameActionData_Trophy : logic::GameActionData {
  GameActionData_Trophy() = default;
  explicit GameActionData_Trophy(TrophyActionParams p) : params(std::move(p)) {}
  TrophyActionParams params;
};

class EffectRendererSimple : public EffectRenderer {
 public:
  EffectRendererSimple(SceneHost* desktop, TimedSpotRenderers::Entries entries, int32_t level);

  bool is_finished() const override { return m_spots.empty(); }
  void draw(Gleam::Graphics& g) override { m_spots.draw(g); }
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override { m_spots.update(dt); }
  bool draw_when_paused() const override { return false; }

  TimedSpotRenderers& spots() { return m_spots; }

 protected:
  void move_stars(const math::Vector2<float>& delta);

  TimedSpotRenderers m_spots;
};

class OpenObjRenderer : public EffectRendererSimple {
 public:
  // The completion callback runs once, when the renderer goes.
  OpenObjRenderer(SceneHost* desktop, TimedSpotRenderers::Entries entries, const math::Vector2<float>& position,
                  const logic::Position& obj_params, std::function<void()> on_done, int32_t level);
  ~OpenObjRenderer() override;

  void update(float dt) override;

 private:
  math::Vector2<float> anchor() const;

  logic::Position m_obj_params;
  math::Vector2<float> m_offset;
  math::Vector2<float> m_last_anchor;
  std::function<void()> m_on_done;
};

class ExplosionRenderer : public EffectRendererSimple {
 public:
  // The stars and their flight come from the common skin at the path.
  ExplosionRenderer(SceneHost* desktop, const math::Vector2<float>& centre, const std::string& skin_path,
                    int32_t level, std::function<void()> on_done);
  ~ExplosionRenderer() override;

  void update(float dt) override;
  float star_scale() const { return m_scale; }

 private:
  logic::GamePacketClient m_client;
  std::function<void()> m_on_done;
  float m_scale = 1;
  float m_scale_speed = 0;
  float m_scale_accel = 0;
  std::shared_ptr<Gleam::MemoryImage> m_star_image;
};

class TipStarsByContourRenderer : public EffectRendererSimple {
 public:
  TipStarsByContourRenderer(SceneHost* desktop, TimedSpotRenderers::Entries entries,
                            std::weak_ptr<ObjRenderer> obj_renderer, int32_t level);

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void update(float dt) override;

 private:
  math::Vector2<float> anchor() const;

  std::weak_ptr<ObjRenderer> m_obj_renderer;
  math::Vector2<float> m_last_anchor;
};

class TrophyAppearRenderer : public BasicRenderer {
 public:
  // Posts game action 40 with its parameters, which ends an older appearance of the same trophy.
  TrophyAppearRenderer(logic::GamePacketSender* sender, const TrophyActionParams& params,
                       TimedSpotRenderers::Entries entries, std::shared_ptr<Gleam::Image> image,
                       math::Point2<int> position, int32_t level, float alpha);

  bool is_finished() const override { return !m_image; }
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;

  float alpha() const { return m_alpha; }

 private:
  TrophyActionParams m_params;
  std::shared_ptr<Gleam::Image> m_image;
  float m_alpha;
  math::Point2<int> m_position;
  TimedSpotRenderers m_spots;
  logic::GamePacketClient m_client;
  bool m_skip_image = false;
};

}  // namespace varok::game::gui
