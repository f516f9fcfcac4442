/*
 * Runs the room where a player's trophies stand and, in campaign mode, from which levels are
 * started. Trophies on display are renderers in m_renderers: activate rebuilds them from the
 * shop's lists, on_calculate advances them and on_draw paints them in depth order. A click goes to
 * BuyInterface with the last mouse position and, once confirmed, returns to on_trophy_bought,
 * which takes the price from the purse, records the key and adds a renderer. The player and the
 * progress are fetched from the session whenever needed and may be null. deactivate empties the
 * image caches and the renderers, so a later visit builds them again.
 */
#include "main/TrophyScreen.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/LevelActions.h"
#include "Core/Session.h"
#include "Core/TextConversions.h"
#include "Gui/scene/BasicRenderer.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/scene/EffectFactories.h"
#include "Gui/scene/EffectRenderers.h"
#include "Gui/screens/MenuScreens.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CampaignProgressData.h"
#include "logic/GameAction.h"
#include "main/CampaignManager.h"
#include "main/EmptyScreen.h"
#include "main/TrophyBuyInterface.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/BasicScreen.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

constexpr const char* kPath = "menu/trophy-room";
constexpr const char* kPictures = "data/gui/trophy/";
constexpr const char* kAppearSound = "data/sound/game/TrophyScreen/trophy_appear_effect";
constexpr const char* kHoverSound = "data/sound/game/TrophyScreen/trophy_by_cursor";

// Skin entries of this screen share one prefix: path_of("/play") gives "menu/trophy-room/play".
std::string path_of(const char* rest) { return std::string(kPath) + rest; }

// The developer's start level is taken once per run of the program.
bool& start_level_id_used() {
  // A function-local static outlives the screen, so a newly created room sees the same flag; the
  // reference lets on_activated set it.
  static bool used = false;
  return used;
}

// Flattens a trophy into the form that both the game packets and the renderers take. The three
// parts of its key become chapter, slot and index.
TrophyActionParams params_of(const core::Trophy& t) {
  TrophyActionParams params;
  params.chapter = t.key.a;
  params.slot = t.key.b;
  params.index = t.key.c;
  params.fname = t.fname;
  params.price = t.price;
  params.pos = {t.x, t.y};
  params.depth = t.depth;
  params.group = t.group;
  return params;
}

// The sender belongs to the session and is borrowed here; without a session the result is null, so
// on_draw asks m_packets.attached() before it sends.
logic::GamePacketSender* packet_sender() {
  core::Session* current = session();
  return current ? &current->game_packet_sender() : nullptr;
}

}  // namespace

// The resume flag does nothing at creation: the first on_calculate uses it to go straight back
// into a saved level.
std::shared_ptr<TrophyScreen> TrophyScreen::create_view(ScreenSystem& system, bool resume) {
  return std::make_shared<TrophyScreen>(system, view_mode, resume);
}

std::shared_ptr<TrophyScreen> TrophyScreen::create_campaign(ScreenSystem& system, bool resume) {
  return std::make_shared<TrophyScreen>(system, campaign_mode, resume);
}

TrophyScreen::TrophyScreen(ScreenSystem& system, int32_t mode, bool resume)
    : BasicScreen(system, kPath),
      m_mode(mode),
      m_resume(resume),
      m_open_levels([this] {
        // Looks the progress up on each call instead of keeping a pointer. No progress also yields
        // an empty list, so on_calculate tests progress() too before it takes an empty list for a
        // finished campaign.
        core::CampaignProgressBase* current = progress();
        return current ? current->open_levels() : std::vector<StrDup>();
      }) {
  fill_screen(control());
  // Campaign mode has the shop regardless of the skin; view mode has it when the skin turns it on.
  m_shop = mode == campaign_mode || gleam::common_skin_access().bool_value(kPath, "shop_in_view_mode", false);
  m_play = std::make_unique<gleam::ImageTextPushButton>(control(), path_of("/play"));
  m_done = std::make_unique<gleam::ImageTextPushButton>(control(), path_of("/done"));
  m_menu = std::make_unique<gleam::ImageTextPushButton>(control(), path_of("/menu"));
  m_back = std::make_unique<gleam::ImageTextPushButton>(control(), path_of("/back"));
  m_toggle = std::make_unique<gleam::ImageTextPushButton>(control(), path_of("/show_buy_interface"));
  // The panel keeps a reference to the toggle button, so the button has to be made first.
  m_buy_interface = std::make_unique<BuyInterface>(system, *this, player(), *m_toggle);
  m_packets.set_sender(packet_sender());

  // Without a session controller the room still opens, but there is no tutor and start_level does
  // nothing.
  if (SessionControllerBase* controller = system.session_controller().get()) {
    m_tutor_session = std::make_unique<ScreenTutorSession>(*controller);
    // The tutor is given a reference to the tutor session, hence the order of these two lines.
    m_tutor = std::make_unique<Tutor>(*m_tutor_session, *static_cast<TutorTrophyHost*>(this));
    m_campaign_manager = std::make_unique<CampaignManager>(*controller);
  }

  // Play and Done share one handler; Done is a different look for the last level, and stays hidden
  // until on_activated swaps it in.
  m_play->set_on_click([this] { on_play(); });
  m_done->set_on_click([this] { on_play(); });
  m_menu->set_on_click([this] { on_menu(); });
  m_back->set_on_click([this] { on_cancel(); });
  m_done->hide();
  if (m_mode == view_mode) {
    m_play->hide();
    m_menu->hide();
    m_back->set_visible(true);
    // The panel's state defaults to shown, so a room without a shop has to tell it that it is
    // hidden, besides taking away the toggle.
    if (!m_shop) {
      m_toggle->disable();
      m_toggle->hide();
      m_buy_interface->on_hidden();
    } else if (m_buy_interface->state() == BuyInterface::shown) {
      m_buy_interface->show_controls();
    }
  } else {
    m_play->set_visible(true);
    m_menu->set_visible(true);
    // The state is tested because a panel without its picture never shows, and its controls must
    // then stay away as well.
    if (m_buy_interface->state() == BuyInterface::shown) m_buy_interface->show_controls();
    m_back->hide();
  }
  if (gleam::app_config().get<bool>("debug/@buttons_for_all_levels", false)) make_level_buttons();

  if (m_shop) {
    gleam::SkinAccess& language = gleam::skin_access();
    const std::string money = path_of("/money");
    m_purse_text = language.text(money);
    m_purse_font = language.find_font(language.string(money + "/font", "id", ""));
    // The font named under "/money/font" comes first, then the one of the money entry itself. If
    // both lookups fail, draw_purse draws nothing.
    if (m_purse_font == nullptr) m_purse_font = language.find_font(money);
    m_purse_at = language.position(money);
    m_purse_colour = language.color(money);
  } else {
    gleam::SkinAccess& common = gleam::common_skin_access();
    const std::string overlay = path_of("/mode_view/background_1");
    // The overlay belongs to rooms without a shop. If the skin has no image for it, the name stays
    // empty and on_draw skips it.
    if (common.value_exist(overlay, "image")) {
      m_overlay_picture = common.string(overlay, "image", "");
      m_overlay_at = common.position(overlay);
    }
  }
}

// The click handlers of the level buttons capture `this`, so the buttons leave their parent before
// the screen is gone.
TrophyScreen::~TrophyScreen() {
  for (const auto& button : m_level_buttons) button->remove_from_parent();
}

// Debug aid: one button per level that has a game action, filled column by column from x = 200.
// The buttons use the skin of Play, so its size sets the grid. With h = 100 and w = 150 there are
// 768 / 100 = 7 rows, and button n = 8 lands in column 1, row 1, at (350, 100).
void TrophyScreen::make_level_buttons() {
  const core::CampaignBase* levels = campaign();
  if (levels == nullptr) return;
  const int h = m_play->dimensions().height;
  const int w = m_play->dimensions().width;
  // A play button without a picture has no height: all the buttons then stand in one row.
  const int rows = h > 0 ? std::max(1, 768 / h) : 1;
  for (const StrDup& id : levels->all_levels()) {
    const core::LevelActions& actions = levels->level_actions(id);
    const uint32_t first = core::level_first_game_action(actions);
    // An index at or past the end means the level has no game action. Skipped levels leave no gap,
    // since n counts the buttons made so far.
    if (first >= actions.size()) continue;
    auto* game = dynamic_cast<const core::LevelActionData_Game*>(actions[first].data.get());
    if (game == nullptr) continue;
    const int n = static_cast<int>(m_level_buttons.size());
    auto button = std::make_shared<gleam::ImageTextPushButton>(control(), path_of("/play"));
    button->set_text(to_wide(core::file_name_of_path(game->fname)));
    button->set_position({(n / rows) * w + 200, (n % rows) * h});
    // The handler runs long after the loop, so it captures its own copy of the id rather than the
    // loop's reference.
    const std::string level = id.str();
    button->set_on_click([this, level] { start_level(level); });
    m_level_buttons.push_back(std::move(button));
  }
}

// A session without a player is reported, yet null is still returned, so callers have to test the
// result.
std::shared_ptr<core::CampaignPlayer> TrophyScreen::player() const {
  core::Session* current = session();
  std::shared_ptr<core::CampaignPlayer> found = current ? current->campaign_player() : nullptr;
  if (!found) expect_failed("player");
  return found;
}

// The raw pointer is borrowed: the local shared pointer is released on return, and the progress
// lives on only through its other owners. Fetch it again rather than store it.
core::CampaignProgressBase* TrophyScreen::progress() const {
  std::shared_ptr<core::CampaignPlayer> current = player();
  return current ? current->campaign_progress().get() : nullptr;
}

void TrophyScreen::start_level(const std::string& level_id) {
  if (m_campaign_manager) m_campaign_manager->start_level(StrDup(level_id));
}

// Adds a trophy that simply stands there: an empty entry list and no sound, the same form
// on_trophy_bought uses when it does not animate.
void TrophyScreen::append_standing_trophy(const core::Trophy& trophy) {
  const std::string name = kPictures + trophy.fname;
  std::shared_ptr<Gleam::Image> picture = m_images.image(name);
  if (!picture) {
    expect_failed("image");
    return;
  }
  m_renderers.push_back(std::make_shared<TrophyAppearRenderer>(packet_sender(), params_of(trophy),
                                                               TimedSpotRenderers::Entries{}, picture,
                                                               math::Point2<int>{trophy.x, trophy.y}, trophy.depth, 255.f));
  // The picture has gone to the renderer as a shared pointer, so the cache can give up its entry.
  m_images.remove_image(name);
}

void TrophyScreen::activate() {
  BasicScreen::activate();
  // Without a chapter there is no list to rebuild from, and m_renderers stays as it is.
  if (!m_buy_interface->room_chapter()) return;
  // The free trophies given just before are among the owned ones: each stands once.
  m_renderers.clear();
  // The debug flag changes what is displayed, not what is owned: nothing is paid and no key is
  // added.
  const std::vector<core::Trophy> shown = gleam::app_config().get<bool>("debug/@show_all_trophys", false)
                                              ? m_buy_interface->all_trophies()
                                              : m_buy_interface->owned_trophies();
  for (const core::Trophy& trophy : shown) append_standing_trophy(trophy);
}

void TrophyScreen::deactivate() {
  BasicScreen::deactivate();
  m_images.clear();
  m_buy_interface->clear_images();
  m_renderers.clear();
}

void TrophyScreen::on_activated() {
  BasicScreen::on_activated();
  m_open_levels.changed();
  // Drops the cursor position of an earlier visit, so that no trophy is picked by it before the
  // mouse moves.
  m_mouse = {-1, -1};
  const int32_t before = m_buy_interface->loaded_chapter();
  m_buy_interface->refresh_chapter();
  // A changed chapter means another room, whose renderers must not mix with the old ones. This
  // comes before the free trophies are given, since those add renderers of their own.
  if (m_buy_interface->loaded_chapter() != before) m_renderers.clear();
  m_buy_interface->give_free_trophies([this](const core::Trophy& t) { on_trophy_bought(t, false); });

  core::CampaignProgressBase* current = progress();
  gleam::SkinAccess& common = gleam::common_skin_access();
  if (const std::optional<int32_t> chapter = m_buy_interface->room_chapter()) {
    // Chapter 2 reads "menu/trophy-room/chapter2"; a chapter without a background entry leaves the
    // present picture in place.
    const std::string key = path_of("/chapter") + std::to_string(*chapter);
    if (common.value_exist(key, "background")) {
      // The control receives a raw pointer, so m_background must own the picture: deactivate
      // clears m_images, which therefore cannot be relied on to keep it.
      m_background = m_images.image(common.string(key, "background", ""));
      if (auto* screen_control = dynamic_cast<gleam::ScreenControl*>(&control()))
        screen_control->set_background_image(m_background.get());
    }
  }

  const core::CampaignBase* levels = campaign();
  if (m_mode == campaign_mode && current != nullptr && levels != nullptr &&
      common.value_exist(kPath, "show_button_done_before_last_level") &&
      common.bool_value(kPath, "show_button_done_before_last_level", false)) {
    const std::vector<StrDup> all = levels->all_levels();
    const size_t complete = static_cast<size_t>(
        std::count_if(all.begin(), all.end(), [current](StrDup id) { return current->level_info(id).complete; }));
    // Done replaces Play when exactly one level is left: with 10 levels, at 9 complete but not at
    // 8 or 10. The emptiness test comes first because size() - 1 would wrap around at zero.
    if (!all.empty() && complete == all.size() - 1) {
      m_play->hide();
      m_done->set_visible(true);
    }
  }

  const gleam::Config& config = gleam::app_config();
  const std::string start_id = config.get<std::string>("debug/@start_level_id", std::string());
  if (config.get<bool>("debug/@cheating", false) && !start_id.empty() && !start_level_id_used()) {
    // Set before the level starts, so coming back to the room does not start it again.
    start_level_id_used() = true;
    start_level(start_id);
  }
  // Autoplay: each time the room is activated with no level in progress, the first open level
  // starts, until none is open.
  if (config.get<bool>("debug/@play_all_game_actions", false) && current != nullptr &&
      current->level_id_curr().empty()) {
    const std::vector<StrDup> open = current->open_levels();
    if (!open.empty()) start_level(open.front().str());
  }
}

void TrophyScreen::on_calculate() {
  BasicScreen::on_calculate();
  auto& screens = static_cast<ScreenSystem&>(system());
  // Milliseconds to seconds: a step of 20 ms gives 0.02.
  const float dt = static_cast<float>(screens.update_step_ms()) / 1000.f;
  if (m_resume) {
    // Cleared before the checks, so resuming is tried once, whether or not a saved game is found.
    // It waits for the first update because the room should by then be on top with no commands
    // pending; if it is not, that is reported and the attempt goes on.
    m_resume = false;
    if (screens.commands_pending() || screens.top_screen() != this)
      expect_failed("!system().has_pending_actions() && system().top_screen() == this");
    core::CampaignProgressBase* current = progress();
    core::Session* owner = session();
    if (current != nullptr && owner != nullptr && !current->level_id_curr().empty() &&
        owner->saved_game_exists(current->level_id_curr().str())) {
      start_level(current->level_id_curr().str());
      deactivate();
    }
  }
  // A campaign without open levels is over: the room closes itself and, if the skin asks for it
  // and there is a controller, the best results follow. The wait for pending commands keeps this
  // from cutting into a screen change under way.
  if (m_mode == campaign_mode && !screens.commands_pending() && is_top()) {
    if (progress() != nullptr && m_open_levels.levels().empty()) {
      screens.pop();
      SessionControllerBase* controller = session_controller();
      if (controller != nullptr && skin_flag_show_best_results_screen())
        controller->push_modal_screen(BestResultsScreen::create(system(), true));
      deactivate();
    }
  }
  for (const std::shared_ptr<BasicRenderer>& renderer : m_renderers)
    if (!renderer->is_finished()) renderer->update(dt);
  // A renderer that finishes during its update is removed in the same step, before the next draw.
  std::erase_if(m_renderers, [](const std::shared_ptr<BasicRenderer>& renderer) { return renderer->is_finished(); });
  if (m_mode == campaign_mode && m_tutor) m_tutor->update();
  m_buy_interface->update(dt);
}

void TrophyScreen::on_cancel() {
  BasicScreen::on_cancel();
  system().pop();
}

void TrophyScreen::on_select() {
  BasicScreen::on_select();
  if (!m_shop) return;
  // The click brings no coordinates, so the position stored by on_mouse_move is used. The callback
  // comes only after the player agrees, which is why on_trophy_bought checks the purse itself.
  m_buy_interface->on_select(m_mouse, [this](const core::Trophy& t) { on_trophy_bought(t, true); });
}

void TrophyScreen::on_mouse_move(int x, int y) {
  BasicScreen::on_mouse_move(x, y);
  m_mouse = {x, y};
}

// Serves both paid and free trophies. A purse of 50 covers a price of 50 but not 51; when it falls
// short, or there is no progress, nothing changes. Payment and key come before the picture, so a
// picture that fails to load is reported but does not undo the purchase.
void TrophyScreen::on_trophy_bought(const core::Trophy& t, bool animate) {
  std::shared_ptr<core::CampaignPlayer> buyer = player();
  core::CampaignProgressBase* purse = buyer ? buyer->campaign_progress().get() : nullptr;
  if (purse == nullptr || purse->score(logic::location_purse) < t.price) return;
  purse->dec_score(t.price, logic::score_trophy_buy);
  buyer->add_trophy_key(t.key);

  const std::string name = kPictures + t.fname;
  // The appear effect is handed a MemoryImage, so a picture of another type is treated like one
  // that failed to load.
  auto picture = std::dynamic_pointer_cast<Gleam::MemoryImage>(m_images.image(name));
  if (!picture) {
    expect_failed("image_m");
  } else if (animate) {
    m_renderers.push_back(effect_trophy_appear(packet_sender(), params_of(t), picture, {t.x, t.y}, t.depth));
    play_sound(kAppearSound);
  } else {
    m_renderers.push_back(std::make_shared<TrophyAppearRenderer>(packet_sender(), params_of(t),
                                                                 TimedSpotRenderers::Entries{}, picture,
                                                                 math::Point2<int>{t.x, t.y}, t.depth, 255.f));
  }
  m_images.remove_image(name);
  // An owned trophy is no longer on offer, so the shop can drop its icon.
  m_buy_interface->forget_icon(t);
}

void TrophyScreen::play_sound(const std::string& path) const {
  // A handler set in m_sound takes the place of the engine's own playback.
  if (m_sound)
    m_sound(path);
  else
    gleam::play_sound(path, false, false);
}

// Starts the first open level. An empty list is reported, since in campaign mode on_calculate
// closes the room when no level is open.
void TrophyScreen::on_play() {
  core::CampaignProgressBase* current = progress();
  if (current == nullptr) return;
  const std::vector<StrDup> levels = current->open_levels();
  if (levels.empty()) {
    expect_failed("!levels.empty()");
    return;
  }
  start_level(levels.front().str());
}

void TrophyScreen::on_menu() { open_break_menu_between_levels(system(), session_controller()); }

// Draws the standing trophies back to front and fits the hovered one in by its depth. The
// candidate is a copy, so clearing it here does not affect the caller.
void TrophyScreen::draw_renderers(Gleam::Graphics& g, std::optional<core::Trophy> candidate) {
  // Plain pointers are enough here, as m_renderers keeps its renderers alive throughout the draw.
  std::vector<std::tuple<int32_t, int32_t, BasicRenderer*>> order;
  order.reserve(m_renderers.size());
  for (const std::shared_ptr<BasicRenderer>& r : m_renderers) order.emplace_back(r->plane_index(), r->level(), r.get());
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    // Higher planes come first, then lower levels within a plane: (0,3), (1,5), (1,2) are drawn as
    // (1,2), (1,5), (0,3). The stable sort keeps equal ones in the order they were added, so they
    // do not swap between frames.
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) > std::get<0>(b);
    return std::get<1>(a) < std::get<1>(b);
  });
  const auto draw_candidate = [&] {
    std::shared_ptr<Gleam::Image> picture = m_images.image(kPictures + candidate->fname);
    if (picture) g.DrawImage(picture.get(), candidate->x, candidate->y);
    // Emptying the candidate marks it as drawn, so neither the loop nor the final check draws it
    // twice.
    candidate.reset();
  };
  for (size_t begin = 0; begin < order.size();) {
    size_t end = begin;
    while (end < order.size() && std::get<0>(order[end]) == std::get<0>(order[begin]) &&
           std::get<1>(order[end]) == std::get<1>(order[begin]))
      ++end;
    // Shadows of a group with equal plane and level come before its pictures, so no shadow falls
    // on a neighbour at the same depth.
    for (size_t i = begin; i < end; ++i) std::get<2>(order[i])->draw_shadow(g);
    for (size_t i = begin; i < end; ++i) {
      // The candidate goes before the first renderer with a greater level. Among levels 2, 5, 5 a
      // depth of 4 puts it after the 2; a depth of 5 puts it after both 5s, through the check
      // below the loop.
      if (candidate && candidate->depth < std::get<1>(order[i])) draw_candidate();
      std::get<2>(order[i])->draw(g);
    }
    begin = end;
  }
  // Reached with a candidate when the room is empty or no renderer has a greater level.
  if (candidate) draw_candidate();
}

void TrophyScreen::on_draw(Gleam::Graphics& g) {
  std::optional<core::Trophy> candidate;
  if (m_shop) {
    candidate = m_buy_interface->trophy_at(m_mouse);
    if (candidate) {
      auto data = std::make_shared<GameActionData_Trophy>(params_of(*candidate));
      logic::GameAction shown(logic::game_action_show_trophy, data);
      // The packet goes out on each draw while a trophy is hovered, whereas the sound plays once
      // and is armed again only when the cursor is over none. Moving straight from one trophy to
      // the next is therefore silent.
      if (m_packets.attached()) m_packets.send(shown);
      if (!m_hover_sound_played) {
        m_hover_sound_played = true;
        play_sound(kHoverSound);
      }
    } else {
      m_hover_sound_played = false;
    }
  }
  draw_renderers(g, candidate);

  if (!m_shop && !m_overlay_picture.empty()) {
    if (std::shared_ptr<Gleam::Image> picture = m_images.image(m_overlay_picture))
      g.DrawImage(picture.get(), m_overlay_at.x, m_overlay_at.y);
  }
  // Drawn last, so the panel and the purse lie over the trophies.
  if (m_shop) {
    m_buy_interface->draw(g);
    draw_purse(g);
  }
}

void TrophyScreen::draw_purse(Gleam::Graphics& g) {
  if (m_purse_font == nullptr) return;
  core::CampaignProgressBase* current = progress();
  // Works on a copy because the substitution happens in place; m_purse_text must keep its %value%
  // for the next draw. Without a progress the purse shows 0.
  std::u16string text = m_purse_text;
  gleam::Skin::substitute(
      std::map<std::u16string, std::u16string>{
          {u"%value%", to_wide(std::to_string(current ? current->score(logic::location_purse) : 0))}},
      text);
  g.SetFont(m_purse_font);
  g.SetColor(m_purse_colour);
  // Adding the ascent makes the skin's position the top of the text: y = 10 with an ascent of 14
  // draws at 24.
  g.DrawString(text, m_purse_at.x, m_purse_at.y + m_purse_font->GetAscent());
}

// Registers both modes as factories in menu_screens(), so code that opens the room needs only that
// table and not this class. It has to run before the room is first opened through it.
void install_trophy_room() {
  menu_screens().trophy_view = [](ScreenSystem& system, bool resume) -> std::shared_ptr<BasicScreen> {
    return TrophyScreen::create_view(system, resume);
  };
  menu_screens().trophy_campaign = [](ScreenSystem& system, bool resume) -> std::shared_ptr<BasicScreen> {
    return TrophyScreen::create_campaign(system, resume);
  };
}

}  // namespace varok::game::gui
