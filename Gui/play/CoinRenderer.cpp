/*
 * Flies a prize coin from the cursor to the coins area of the head-up display and pays its value
 * into the score. The constructor picks random speeds and a bent path, update moves the coin and
 * drops sparks along the way, and the destructor pays and shows the arrival. Coins queue their
 * picture and sparks in a shared drawer, which empties its coin queue at its own update and so has
 * to be updated before them. The value is paid once, at the level's end or at destruction,
 * whichever comes first.
 */
#include "Gui/play/CoinRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <iterator>
#include <vector>

#include "Core/ImageUtils.h"
#include "Core/ImagesCache.h"
#include "Core/QuadBatch.h"
#include "Gui/scene/EffectFactories.h"
#include "Gui/scene/EffectRenderers.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/scene/RandomUnit.h"
#include "Gui/scene/SpotRenderer.h"
#include "Gui/scene/TextRenderer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CampaignProgressData.h"
#include "logic/GamePacketSender.h"
#include "logic/InterpolatorsManager.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"

namespace varok::game::gui {

namespace {

constexpr int32_t coins_plane = -20000;
constexpr const char* coin_image_path = "data/gui/images/coin";

float skin_float(const std::string& path, const std::string& attribute, Range<float> range) {
  return gleam::common_skin_access().float_value_in(path, attribute, 0.0f, range);
}

// A coin slower than this is no coin the player waits for: on the longest curve across the
// window, at the slowest of its random factor, it still lands within the minute.
constexpr Range<float> coin_speed{40.0f, 20000.0f};
// Pixels per second gained (or lost) per second, by a coin or a spark.
constexpr Range<float> gain{-20000.0f, 20000.0f};
// One spark per frame of the fixed step is all a trail can show.
constexpr Range<float> sparks_per_second{0.0f, 100.0f};
constexpr Range<float> spark_speed{0.0f, 4096.0f};

}  // namespace

namespace {
// The pop-up over the arrival point and the burst of stars of the skin's explosion.
CoinArrivalEffects default_arrival_effects() {
  return {[](GameDesktop& desktop, int32_t value, math::Point2<int> at) {
            // The pop-up joins the scene by itself.
            return pop_up_score(desktop, value, {static_cast<float>(at.x), static_cast<float>(at.y)});
          },
          [](GameDesktop& desktop, const std::string& skin_path, math::Vector2<float> at) {
            desktop.add_renderer(
                std::make_shared<ExplosionRenderer>(&desktop, at, skin_path, levels_drawing::effects, nullptr));
          }};
}

// The static is built at the first call, so the effects are ready even for a caller that runs
// while other globals are still being set up.
CoinArrivalEffects& arrival_effects() {
  static CoinArrivalEffects effects = default_arrival_effects();
  return effects;
}
}  // namespace

// A function left empty takes its default, so passing an empty CoinArrivalEffects restores both.
void set_coin_arrival_effects(CoinArrivalEffects effects) {
  const CoinArrivalEffects defaults = default_arrival_effects();
  if (!effects.pop_up_score) effects.pop_up_score = defaults.pop_up_score;
  if (!effects.explosion) effects.explosion = defaults.explosion;
  arrival_effects() = std::move(effects);
}
const CoinArrivalEffects& coin_arrival_effects() { return arrival_effects(); }

int frame_rows_value(const std::string& path, const std::string& attribute) {
  gleam::SkinAccess& skin = gleam::common_skin_access();
  if (!skin.value_exist(path, attribute))
    expect_failed(("common_skin().value_exist(skin_path, \"" + attribute + "\")").c_str());
  // The range admits 0, which the test below turns into 1, so that callers can hand the result
  // straight to set_rows.
  const int rows = skin.int_value_in(path, attribute, 1, Range<int>{0, bounds::size.high});
  if (rows >= 1) return rows;
  expect_failed((attribute + " >= 1").c_str());
  return 1;
}

// --- The coins drawer ---

struct CoinsDrawerRenderer::Impl {
  QuadBatch coins;
  TimedSpotRenderers sparks;
};

CoinsDrawerRenderer::CoinsDrawerRenderer(GameDesktop* desktop)
    : PlayFieldRenderer(desktop, levels_drawing::coins), m_impl(std::make_unique<Impl>()) {
  m_plane_index = coins_plane;
  m_impl->coins.reserve(128);
}

CoinsDrawerRenderer::~CoinsDrawerRenderer() = default;

void CoinsDrawerRenderer::draw(Gleam::Graphics& g) { m_impl->coins.draw(g); }

// The sparks go out in the shadow pass, apart from the coins of draw.
void CoinsDrawerRenderer::draw_shadow(Gleam::Graphics& g) { m_impl->sparks.draw(g); }

void CoinsDrawerRenderer::update(float dt) {
  // Each update's coins replace the last's, whether or not a frame showed those: the drawer joins
  // the scene before its first coin, so it is updated before the coins queue themselves.
  m_impl->coins.clear();
  m_impl->sparks.update(dt);
}

void CoinsDrawerRenderer::add_coin(const gleam::AnimationSpot& spot) {
  QuadItem item;
  item_from_spot(item, spot);
  m_impl->coins.add(item);
}

void CoinsDrawerRenderer::add_spark(float start_time, std::shared_ptr<SpotRenderer> spark) {
  m_impl->sparks.add(start_time, std::move(spark));
}
// The coins set and check their spark times by this clock, so both sides must go on using the same
// one.
float CoinsDrawerRenderer::time() const { return m_impl->sparks.clock(); }
size_t CoinsDrawerRenderer::sparks_count() const {
  return static_cast<size_t>(std::distance(m_impl->sparks.begin(), m_impl->sparks.end()));
}

// Sums over the batch's packets: two packets of 3 and 5 items make 8 coins.
size_t CoinsDrawerRenderer::coins_queued() const {
  size_t n = 0;
  for (const QuadBatch::PacketInfo& packet : m_impl->coins.packets()) n += packet.items;
  return n;
}

std::shared_ptr<CoinsDrawerRenderer> make_coins_drawer(GameDesktop& desktop) {
  return std::make_shared<CoinsDrawerRenderer>(&desktop);
}

// --- The coin ---

struct CoinRenderer::Client {
  logic::GamePacketClient client;
};

CoinRenderer::CoinRenderer(GameDesktop* desktop, int32_t value)
    : PlayFieldRenderer(desktop, levels_drawing::coins),
      m_client(std::make_unique<Client>()),
      m_flight(std::make_unique<logic::InterpolatorsManager>()),
      m_spot(std::make_unique<gleam::AnimationSpot>()),
      m_value(value) {
  m_plane_index = coins_plane;
  // For a rand_unit from 0 to 1 the factor runs from 0.75 to 1.25, drawn separately for speed and
  // acceleration: a skin speed of 400 becomes 320 at 0.1 and stays 400 at 0.5.
  const float speed = skin_float(coin_skin_path, "speed", coin_speed) * (0.75f + 0.5f * rand_unit());
  const float acceleration = skin_float(coin_skin_path, "acceleration", gain) * (0.75f + 0.5f * rand_unit());
  // Has to come before lay_flight, which turns distances into key times with the base speed.
  set_speeds(speed, acceleration);

  const math::Vector2<float> start = desktop->cursor_pos_f();
  math::Vector2<float> end;
  if (const Interface* hud = desktop->interface_()) {
    end = hud->coins_area().random_point(0, 0);
  } else {
    expect_failed("game_desktop.interface_()");
  }
  // These shape the bend as shares of the distance: j, around 0.5, is how far along the straight
  // line the control point lies, and k, around 0, how far to the side, on either hand.
  const float j = 0.4f + 0.2f * rand_unit();
  const float k = 0.5f * rand_unit() - 0.25f;

  if (!m_spot->image()) {
    m_image = std::dynamic_pointer_cast<Gleam::MemoryImage>(desktop->resources().image(coin_image_path));
    if (m_image) {
      lib::set_rows(*m_image, frame_rows_value(coin_skin_path, "coin_num_rows"));
      m_spot->set_image(m_image.get());
      m_spot->set_loop(true);
      m_spot->set_play_time(skin_float(coin_skin_path, "animation_time", bounds::effect_seconds));
      m_spot->play();
    } else {
      expect_failed("image");
    }
  }
  lay_flight(start, end, j, k);

  m_client->client.set_sender(desktop->game_packet_sender());
  // As long as the coin lives it answers false when asked whether the effects are finished, which
  // holds back the level's end.
  m_client->client.subscribe(logic::game_action_effects_finished, [](logic::GameAction& action) {
    if (auto answer = action.data<logic::GameActionData_Bool>()) answer->value = false;
  });
  // A level that ends anyway pays at once. The value is then 0, so the destructor neither pays
  // again nor shows an arrival.
  m_client->client.subscribe(logic::game_action_level_ends, [this](logic::GameAction&) { pay(); });
  gleam::play_sound("data/sound/game/Purse/coin_start", false, false);
}

CoinRenderer::~CoinRenderer() {
  // Copied first because pay sets m_value to 0, and the test below needs to know whether anything
  // was still due. A coin destroyed in mid-flight is paid too, but without pop-up, explosion or
  // sound.
  const int32_t value = m_value;
  pay();
  if (value != 0 && !m_flight->empty() && m_flight->is_finished()) {
    GameDesktop& desktop = *game_desktop();
    const math::Vector2<float> at = m_flight->position();
    const CoinArrivalEffects& effects = arrival_effects();
    if (effects.pop_up_score) {
      const std::shared_ptr<TextRenderer> text =
          effects.pop_up_score(desktop, value, {static_cast<int>(at.x), static_cast<int>(at.y)});
      if (text) text->set_lets_level_end(false);
    }
    if (effects.explosion) effects.explosion(desktop, std::string(coin_skin_path) + "/explosion", at);
    gleam::play_sound("data/sound/game/Purse/coin_finish", false, false);
  }
  m_client->client.disconnect_all();
}

void pay_prize_score(GameDesktop& desktop, int32_t amount) {
  if (logic::CampaignProgressData* progress = desktop.campaign_progress())
    progress->inc_score(amount, logic::score_coin);
  else
    expect_failed("campaign_player");
}

void CoinRenderer::pay() {
  // A value of 0 marks a coin already paid, so a second call adds nothing.
  if (m_value == 0) return;
  pay_prize_score(*game_desktop(), m_value);
  m_value = 0;
}

void CoinRenderer::set_speeds(float base_speed, float acceleration) {
  // A speed of 0 (or none at all) would stretch the key times without end.
  m_base_speed = base_speed > 0 ? base_speed : 0;
  m_speed = m_base_speed;
  m_acceleration = acceleration;
}

void CoinRenderer::lay_flight(math::Vector2<float> start, math::Vector2<float> end, float j, float k) {
  const math::Vector2<float> d = end - start;
  const math::Vector2<float> side{d.y, -d.x};
  // The side vector is d turned by a quarter, at the same length. From (0, 0) to (100, 0) with j =
  // 0.5 and k = 0.2 the control point is (50, -20); at 100 pixels per second it is reached after
  // about 0.54 seconds and the end after 1.08.
  const math::Vector2<float> control = start + d * j + side * k;
  g::CurveKeys keys;
  if (m_base_speed > 0) {
    const float t1 = (control - start).length() / m_base_speed;
    const float t2 = t1 + (end - control).length() / m_base_speed;
    keys.positions = {{0, start}, {t1, control}, {t2, end}};
  } else {
    // Without speed the coin is home at once: a flight of no time that ends where it arrives.
    keys.positions = {{0, end}};
  }
  m_flight->set_curves(keys);
  // Reads the keys back from the flight, so it must follow set_curves.
  draw_spark_times();
}

void CoinRenderer::draw_spark_times() {
  m_spark_times.clear();
  std::shared_ptr<CoinsDrawerRenderer> drawer = game_desktop()->coins_drawer().lock();
  if (!drawer) {
    expect_failed("coins_drawer_renderer");
    return;
  }
  const auto [from, to] = logic::InterpolatorsManager::time_range(m_flight->position_keys());
  const float duration = to - from > 0 ? to - from : 0;
  const float per_second = skin_float(coin_skin_path + std::string("/stars"), "stars_per_sec", sparks_per_second);
  // The count is cut to a whole number: 1.5 seconds at 15 per second make 22 sparks, each at a
  // random moment on the drawer's clock. A flight of no time gets none.
  const auto n = static_cast<int>(duration * per_second);
  for (int i = 0; i < n; ++i) m_spark_times.insert(drawer->time() + rand_unit() * duration);
}

// A coin without a picture is finished from the start instead of flying unseen; its value is still
// paid by the destructor.
bool CoinRenderer::is_finished() const { return m_flight->is_finished() || m_spot->image() == nullptr; }

void CoinRenderer::update(float dt) {
  std::shared_ptr<CoinsDrawerRenderer> drawer = game_desktop()->coins_drawer().lock();
  if (!drawer) {
    expect_failed("coins_drawer_renderer");
    return;
  }
  // A braking coin must still arrive: the level's end waits for every coin in flight, so the speed
  // never falls below a tenth of its start.
  m_speed = std::max(m_speed + dt * m_acceleration, m_base_speed * 0.1f);
  m_spot->advance(dt);
  // The key times were laid for the base speed, so a change of speed is made by running the
  // flight's time faster or slower: with a base of 200 and a speed of 300, a dt of 0.1 moves it by
  // 0.15.
  m_flight->update(m_base_speed > 0 ? dt * m_speed / m_base_speed : dt);
  // Whatever its speeds, a coin holds the level's end a minute at most: then it is home.
  m_age += dt;
  if (m_age >= bounds::effect_seconds.high && !m_flight->empty() && !m_flight->is_finished()) {
    const float end = logic::InterpolatorsManager::time_range(m_flight->position_keys()).second;
    // The time left and one second more carry the flight past its last key: at 70 of 90 the step
    // is 21.
    m_flight->update(std::max(end - m_flight->time(), 0.0f) + 1.0f);
  }
  if (!m_flight->empty()) {
    const math::Point2<int> cell = m_spot->frame_size();
    // The path is that of the coin's centre while the spot is placed by its corner, so a cell of
    // 32 by 32 is moved 16 left and 16 up.
    m_spot->set_float_position(m_flight->position() - math::Vector2<float>{cell.x / 2.0f, cell.y / 2.0f});
  }
  drawer->add_coin(*m_spot);

  const std::string stars = std::string(coin_skin_path) + "/stars";
  // Several sparks may have come due within one dt, hence a loop. It relies on the times being
  // kept in order, with the earliest first.
  while (!m_spark_times.empty() && *m_spark_times.begin() <= drawer->time()) {
    m_spark_times.erase(m_spark_times.begin());
    const float angle = rand_unit() * 2 * std::numbers::pi_v<float>;
    // One unit vector serves both speed and acceleration, so a spark keeps to a straight line in a
    // random direction.
    const math::Vector2<float> direction{std::cos(angle), std::sin(angle)};
    const std::string file = gleam::common_skin_access().string(stars, "fname", "");
    auto image = std::dynamic_pointer_cast<Gleam::MemoryImage>(game_desktop()->resources().image(file));
    if (image) lib::set_rows(*image, frame_rows_value(stars, "num_rows"));
    const float rotation = rand_unit() * 2 * std::numbers::pi_v<float>;
    drawer->add_spark(drawer->time(),
                      make_star(image.get(), m_flight->position(), rotation,
                                direction * skin_float(stars, "speed_abs", spark_speed), direction * skin_float(stars, "accel", gain),
                                skin_float(stars, "play_time", bounds::effect_seconds)));
  }
}

}  // namespace varok::game::gui
