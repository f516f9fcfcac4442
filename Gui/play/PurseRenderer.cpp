/*
 * Runs a prize through three numbers: a level sinking from 1 to 0, the coins still to drop and the
 * score no coin has taken yet. The constructor hooks into the game's notices and makes the first
 * fill; a prize notice goes through the same fill. Each update lowers the level, sets the
 * animation by it and drops a coin once the level has sunk to that coin's threshold. The unpaid
 * rest is settled at the level's end or in the destructor.
 */
#include "Gui/play/PurseRenderer.h"

#include "Gui/scene/SkinNumbers.h"
#include "Core/ImageUtils.h"
#include "Core/ImagesCache.h"
#include "Gui/play/CoinRenderer.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/RandomUnit.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/GamePacketSender.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

float skin_value(const char* attribute, Range<float> range) {
  gleam::SkinAccess& skin = gleam::common_skin_access();
  if (!skin.value_exist(purse_skin_path, attribute))
    expect_failed((std::string("common_skin().value_exist(skin_path, \"") + attribute + "\")").c_str());
  return skin.float_value_in(purse_skin_path, attribute, 0.0f, range);
}

}  // namespace

struct PurseRenderer::Client {
  logic::GamePacketClient client;
};

PurseRenderer::PurseRenderer(GameDesktop* desktop, int32_t prize)
    : PlayFieldRenderer(desktop, levels_drawing::purse),
      m_client(std::make_unique<Client>()),
      m_spot(std::make_unique<gleam::AnimationSpot>()) {
  m_plane_index = -20000;
  auto image = std::dynamic_pointer_cast<Gleam::MemoryImage>(desktop->resources().image("data/gui/images/purse"));
  if (image) {
    lib::set_rows(*image, frame_rows_value(purse_skin_path, "purse_num_rows"));
    m_spot->set_image(image.get());
  } else {
    expect_failed("image");
  }
  m_spot->set_play_time(1.0f);
  m_spot->play();
  m_client->client.set_sender(desktop->game_packet_sender());
  m_client->client.subscribe(logic::game_action_take_obj_score_prize, [this](logic::GameAction& action) {
    auto data = action.data<logic::GameActionData_TakeObjScorePrize>();
    if (!data) return;
    // The constructor's own prize is not counted, so in the pairs search notice 1 is skipped and
    // notice 2 fills the purse. A skipped notice is still marked as claimed.
    ++m_take_notices;
    data->unclaimed = false;
    // In the pairs search a prize is announced for each object of a pair: the purse takes one.
    if (game_desktop()->game().play_mode() == logic::search_pairs && m_take_notices % 2 == 1) return;
    fill(data->prize);
  });
  // A living purse counts as an unfinished effect: it answers false for as long as it is
  // subscribed.
  m_client->client.subscribe(logic::game_action_effects_finished, [](logic::GameAction& action) {
    if (auto answer = action.data<logic::GameActionData_Bool>()) answer->value = false;
  });
  m_client->client.subscribe(logic::game_action_level_ends, [this](logic::GameAction&) { pay_pending(); });
  // Read once: the purse follows the pointer every frame.
  // The purse's share emptied per second: at the low end its last coin leaves within the minute.
  m_unfilling_speed = skin_value("unfilling_speed", Range<float>{1.0f / 60.0f, 1000.0f});
  gleam::SkinAccess& common = gleam::common_skin_access();
  if (!common.value_exist(purse_skin_path, "image_from_cursor_shift"))
    expect_failed("common_skin().value_exist(skin_path, \"image_from_cursor_shift\")");
  const math::Point2<int> shift = common.int_pair_in(purse_skin_path, "image_from_cursor_shift", {0, 0}, bounds::place);
  m_cursor_shift = {shift.x, shift.y};
  fill(prize);
}

// The rest is paid through the desktop, which must therefore outlive the purse. The handlers
// capture this pointer and have to be cut off here.
PurseRenderer::~PurseRenderer() {
  pay_pending();
  m_client->client.disconnect_all();
}

bool PurseRenderer::purse_enabled() {
  return gleam::common_skin_access().bool_value(purse_skin_path, "enable", false);
}

// Clearing the sum keeps a second call from paying again: after the level's end the destructor
// finds 0, and coins dropped in between carry 0.
void PurseRenderer::pay_pending() {
  if (m_pending == 0) return;
  pay_prize_score(*game_desktop(), m_pending);
  m_pending = 0;
}

void PurseRenderer::fill(int32_t amount) {
  // Coins a prize is paid in: each flies, sparkles and bursts on its own.
  const auto n = static_cast<int>(skin_value("coins_all", Range<float>{0.0f, 100.0f}));
  // The count starts over and does not add to coins not yet dropped; their score stays in
  // m_pending and is spread over the new ones. With n at 0 the whole sum waits for pay_pending.
  m_coins_left = n > 0 ? static_cast<uint32_t>(n) : 0;
  m_fill = 1.0f;
  m_pending += amount;
  m_thresholds.clear();
  for (int i = 0; i < n; ++i) {
    const float r = rand_unit();
    // For r from 0 to 1 and n = 4 the first threshold lies between 0.0625 and 0.1875, the last
    // between 0.8125 and 0.9375. The shift is too small for neighbours to meet, so the list stays
    // ascending, as update needs.
    m_thresholds.push_back((static_cast<float>(i) + 0.5f + (0.5f * r - 0.25f)) / static_cast<float>(n));
  }
  const CoinArrivalEffects& effects = coin_arrival_effects();
  if (effects.pop_up_score) effects.pop_up_score(*game_desktop(), amount, game_desktop()->cursor_pos());
}

void PurseRenderer::update(float dt) {
  m_fill -= dt * m_unfilling_speed;
  if (m_fill < 0) m_fill = 0;
  m_spot->set_time(m_spot->play_time() * (1 - m_fill));
  const math::Point2<int> cursor = game_desktop()->cursor_pos();
  m_spot->set_position({cursor.x + m_cursor_shift.x, cursor.y + m_cursor_shift.y});

  // The highest threshold stands last, so the list is used up from its end. One update drops at
  // most one coin, even if a long step passes several thresholds.
  if (m_coins_left > 0 && m_thresholds[m_coins_left - 1] >= m_fill) {
    GameDesktop& desktop = *game_desktop();
    if (desktop.coins_drawer().expired()) {
      desktop.add_renderer(make_coins_drawer(desktop));
      if (desktop.coins_drawer().expired()) expect_failed("!coins_drawer_renderer.expired()");
    }
    // Dividing by the coins left hands the remainder on: 10 over 3 coins goes out as 3, 3 and 4.
    const int32_t value = m_pending / static_cast<int32_t>(m_coins_left);
    desktop.add_renderer(std::make_shared<CoinRenderer>(&desktop, value));
    m_pending -= value;
    --m_coins_left;
  }
}

void PurseRenderer::draw(Gleam::Graphics& g) { m_spot->draw(g); }

}  // namespace varok::game::gui
