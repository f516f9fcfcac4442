#pragma once
// Score paid as coins: each coin flies on a curve from the pointer to the head-up display's coin
// area, scattering sparks, and pays its value into the player's score when it goes: on arrival
// with a pop-up and a burst of stars, or without them when the level ends first. One coins drawer
// draws every coin and spark of the play field, all sparks of a frame under all its coins.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "Gui/play/PlayFieldRenderer.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::gleam {
class AnimationSpot;
}

namespace varok::game::logic {
class InterpolatorsManager;
}

namespace varok::game::gui {

class SpotRenderer;
class TextRenderer;

inline constexpr const char* coin_skin_path = "menu/game/CoinRenderer";

// What a coin shows when it arrives: by default a pop-up of its value from the effect factories
// and a burst of the skin's explosion stars. Tests give their own; an empty one is the default.
// The coin keeps the level from ending while the pop-up it gets back lives.
struct CoinArrivalEffects {
  std::function<std::shared_ptr<TextRenderer>(GameDesktop& desktop, int32_t value, math::Point2<int> at)> pop_up_score;
  std::function<void(GameDesktop& desktop, const std::string& skin_path, math::Vector2<float> at)> explosion;
};
void set_coin_arrival_effects(CoinArrivalEffects effects);
const CoinArrivalEffects& coin_arrival_effects();

// Pays score of a prize into the current player's campaign progress (the coins' event); reported
// when there is no current player.
void pay_prize_score(GameDesktop& desktop, int32_t amount);

// Reads a frame-row count; a count below 1 would divide the cell height by zero, so it is
// reported and read as 1.
int frame_rows_value(const std::string& path, const std::string& attribute);

class CoinsDrawerRenderer : public PlayFieldRenderer {
 public:
  explicit CoinsDrawerRenderer(GameDesktop* desktop);
  ~CoinsDrawerRenderer() override;

  bool is_finished() const override { return false; }
  // The coins as the last update queued them.
  void draw(Gleam::Graphics& g) override;
  // The sparks, under the coins that share the plane and level; like every star, only when the
  // play field draws through the 3D device.
  void draw_shadow(Gleam::Graphics& g) override;
  // Empties the coins' queue, which the coins fill again as they are updated after the drawer.
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  void add_coin(const gleam::AnimationSpot& spot);
  // The spark starts at that time of the sparks' clock.
  void add_spark(float start_time, std::shared_ptr<SpotRenderer> spark);
  // The sparks' clock, to which a coin's spark times refer.
  float time() const;
  size_t sparks_count() const;
  size_t coins_queued() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

std::shared_ptr<CoinsDrawerRenderer> make_coins_drawer(GameDesktop& desktop);

class CoinRenderer : public PlayFieldRenderer {
 public:
  CoinRenderer(GameDesktop* desktop, int32_t value);
  // Pays what the coin still carries; only a coin that really arrived shows its pop-up and stars.
  ~CoinRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics&) override {}
  void draw_shadow(Gleam::Graphics&) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // Lays the flight from start to end through the control point start + j D + k (D.y, -D.x),
  // D = end - start, at the base speed (a coin without speed arrives at once); the spark times
  // are drawn again for its duration.
  void lay_flight(math::Vector2<float> start, math::Vector2<float> end, float j, float k);
  // The speeds the flight's key times are run at (pixels per second, and its gain per second).
  void set_speeds(float base_speed, float acceleration);

  int32_t value() const { return m_value; }
  float base_speed() const { return m_base_speed; }
  float speed() const { return m_speed; }
  float acceleration() const { return m_acceleration; }
  const logic::InterpolatorsManager& flight() const { return *m_flight; }
  const std::multiset<float>& spark_times() const { return m_spark_times; }
  const gleam::AnimationSpot& spot() const { return *m_spot; }

 private:
  struct Client;
  void pay();
  void draw_spark_times();

  std::unique_ptr<Client> m_client;
  std::unique_ptr<logic::InterpolatorsManager> m_flight;
  std::unique_ptr<gleam::AnimationSpot> m_spot;
  std::shared_ptr<Gleam::MemoryImage> m_image;
  int32_t m_value;
  float m_base_speed = 1;
  float m_speed = 1;
  float m_acceleration = 0;
  // Play time since the coin was laid.
  float m_age = 0;
  std::multiset<float> m_spark_times;
};

}  // namespace varok::game::gui
