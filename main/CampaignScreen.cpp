/*
 * Shows the campaign map: level buttons with tooltips over a chapter background, and hands a
 * chosen level to the campaign manager it owns. Activation gathers the progress, the chapter and
 * the debug settings into one state, lets the map rules act on it and copies the outcome back into
 * the screen. Later changes arrive as flags and packets; a pending refresh is carried out in the
 * next update, which rebuilds the buttons and loads the background before anything is drawn from
 * them. The update also watches the current level's id to notice a level that has ended, and
 * leaves the map once no level is open. Buttons, tooltips and the answer to whether a level can be
 * chosen are all worked out from the current player's progress, so each path copes with there
 * being none.
 */
#include "main/CampaignScreen.h"

#include <map>
#include <utility>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/ChapterDescriptor.h"
#include "Core/ControlsArray.h"
#include "Core/LevelStateIo.h"
#include "Core/Session.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/CampaignBackgrounds.h"
#include "Gui/screens/CampaignMapRules.h"
#include "Gui/screens/DiaryScreen.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameControls.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "logic/GameAction.h"
#include "main/CampaignManager.h"
#include "platform/FileSystem.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/Tooltip.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/utils.h"

namespace varok::game::gui {

namespace {

constexpr const char* kCampaignScreenPath = "menu/campaign";
constexpr const char* kTooltipPath = "menu/campaign/tooltip";
constexpr const char* kFrontPlane = "data\\Gui\\Backgrounds\\campaign-first-plane";
constexpr const char* kBracketLeft = "data\\Gui\\Buttons\\campaign-bracket-left";
constexpr const char* kBracketRight = "data\\Gui\\Buttons\\campaign-bracket-right";

// The developer's start level is taken once per run of the program.
bool& campaign_screen_start_level_id_used() {
  // A function static outlives the screens, so a map created later in the same run still sees the
  // level as taken.
  static bool used = false;
  return used;
}

// Reports a missing key, then asks the skin for the text all the same, so the caller goes on with
// whatever the skin gives for it.
std::u16string expected_text(const std::string& key) {
  gleam::SkinAccess& skin = gleam::skin_access();
  if (!skin.text_exist(key)) expect_failed("skin().text_exist(text_key)");
  return skin.text(key);
}

}  // namespace

std::shared_ptr<CampaignScreen> CampaignScreen::create(ScreenSystem& system, bool resume_level) {
  return std::make_shared<CampaignScreen>(system, resume_level);
}

CampaignScreen::CampaignScreen(ScreenSystem& system, bool resume_level)
    : BasicScreen(system, kCampaignScreenPath),
      m_resume_level(resume_level),
      m_backgrounds(std::make_shared<CampaignBackgrounds>(&CampaignBackgrounds::load_picture,
                                                          &CampaignBackgrounds::load_animation)),
      m_background_a3d(std::make_shared<gleam::a3d::AnimationRender>()),
      m_open_levels([this] {
        // Without a player the list is empty, just as when every level is finished; on_calculate
        // therefore tests the progress as well before it takes an empty list for the end.
        core::CampaignProgressBase* progress = campaign_progress();
        return progress ? progress->open_levels() : std::vector<StrDup>();
      }),
      m_step(system.step_seconds()) {
  const std::string path = kCampaignScreenPath;
  if (core::Session* current = session()) m_packets.set_sender(&current->game_packet_sender());
  // Without a controller there is no manager, and start_level then does nothing. With one, the
  // manager's constructor may throw std::runtime_error for a debug start level that doesn't open,
  // and the map isn't created.
  if (SessionControllerBase* controller = session_controller())
    m_campaign_manager = std::make_unique<CampaignManager>(*controller);
  m_back = std::make_unique<gleam::ImageTextPushButton>(control(), path + "/back");
  m_diary = std::make_unique<gleam::ImageTextPushButton>(control(), path + "/diary");
  // This packet is a question: the answer is written into the action's own data, where the sender
  // can read it. An action with other data is reported and left unanswered.
  m_packets.subscribe(logic::game_action_campaign_button_usable, [this](logic::GameAction& action) {
    std::shared_ptr<logic::GameActionData_Value<bool>> usable = action.data<logic::GameActionData_Value<bool>>();
    if (!VAROK_EXPECT(usable)) return;
    usable->value = can_choose_level();
  });
  m_packets.subscribe(logic::game_action_campaign_moved_on, [this](logic::GameAction&) { on_update_backgrounds(); });
  if (m_campaign_manager) {
    m_campaign_manager->set_on_level_complete([this] { request_refresh(); });
    m_campaign_manager->set_on_dialog_text([this] { request_first_open_level(); });
  }
  m_back->set_on_click([this] { on_back(); });
  m_diary->set_on_click([this] { on_diary(); });
  // A resume goes straight on to a level, so the map takes no input until on_activated has found
  // whether there was one to start.
  if (m_resume_level) control().disable();

  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string caption = path + "/text_choose_level";
  if (skin.text_exist(caption)) {
    m_text_choose_level.set_font(skin.font(caption));
    m_text_choose_level.set_color(skin.color(caption));
    m_text_choose_level.set_text(skin.text(caption));
    m_text_choose_level.set_dimensions({1024, 768});
    m_text_choose_level.fit_to_text();
    // The skin's position is the caption's middle in x and its top in y, so fit_to_text must come
    // first to give the real width. With an anchor x of 512 and a text 200 wide, the caption
    // starts at 412.
    const math::Point2<int> anchor = skin.position(caption + "/position_center_by_x");
    m_text_choose_level.set_position({anchor.x - m_text_choose_level.dimensions().width / 2, anchor.y});
  }
  const std::string chosen = path + "/choosed_level";
  if (Gleam::Font* font = skin.find_font(chosen)) {
    m_text_choosed_level.set_font(font);
    m_text_choosed_level.set_color(skin.color(chosen));
  }
}

// The manager is held by a unique pointer, whose deleter needs the complete type; it is complete
// here.
CampaignScreen::~CampaignScreen() = default;

// Gives null, after reporting it, both without a session and without a current player; callers
// must check the result.
core::CampaignProgressBase* CampaignScreen::campaign_progress() const {
  core::Session* current = session();
  core::CampaignProgressBase* progress = current ? current->progress() : nullptr;
  if (progress == nullptr) expect_failed("player");
  return progress;
}

// Without a current chapter both paths stay empty, and the missing-background check in
// on_calculate doesn't apply.
ChapterBackground CampaignScreen::chapter_background() const {
  core::CampaignProgressBase* progress = campaign_progress();
  const core::ChapterDescriptor* chapter = progress ? progress->chapter_curr() : nullptr;
  if (chapter == nullptr) return {};
  return {chapter->background(), chapter->animation_path()};
}

void CampaignScreen::on_activated() {
  BasicScreen::on_activated();
  if (!m_resume_level) control().set_enabled(true);
  core::CampaignProgressBase* progress = campaign_progress();
  if (progress == nullptr) return;
  const gleam::Config& config = gleam::app_config();
  // The rules work on this copy and change it in place; the members are brought up to date from it
  // afterwards, so a new field the rules may change has to be copied back below as well.
  MapActivation state;
  state.resume_level = m_resume_level;
  state.start_first_open_level = m_start_first_open_level;
  state.level_curr = progress->level_id_curr();
  // Marked as changed before it is read, so that the rules get the levels open now and not a list
  // kept from an earlier look.
  m_open_levels.changed();
  state.open_levels = m_open_levels.levels();
  if (const core::ChapterDescriptor* chapter = progress->chapter_curr()) state.start_level_auto = chapter->start_level_auto();
  state.cheating = config.get<bool>("debug/@cheating", false);
  state.start_level_id = config.get<std::string>("debug/@start_level_id", std::string());
  state.play_all_game_actions = config.get<bool>("debug/@play_all_game_actions", false);
  // Passed as a pointer, unlike the other fields, so that a mark set by the rules lasts beyond
  // this activation.
  state.start_level_id_used = &campaign_screen_start_level_id_used();
  // Starting a level can alter the progress, so the current level is asked for again after the
  // call. An empty id tells the rules that no level is current.
  run_map_activation(state, [this](StrDup level) {
    start_level(level);
    core::CampaignProgressBase* now = campaign_progress();
    return now != nullptr ? now->level_id_curr() : StrDup();
  });
  m_resume_level = state.resume_level;
  // Made without input for a resume that had nothing to start: the map is the player's now.
  if (!state.deactivated) control().set_enabled(true);
  m_start_first_open_level = state.start_first_open_level;
  // Only ever raised here: a refresh already asked for must not be lost because the rules didn't
  // want one.
  if (state.refresh) m_refresh_pending = true;
  if (state.deactivated) deactivate();
  // The starting point for on_calculate, which compares it with the progress to see a level begin
  // or end.
  m_level_in_progress = !state.level_curr.empty();
}

void CampaignScreen::on_calculate() {
  BasicScreen::on_calculate();
  if (m_refresh_pending) {
    // Cleared before the work, so a refresh asked for while this one runs is kept for the next
    // update.
    m_refresh_pending = false;
    refresh_level_buttons();
    const ChapterBackground chapter = chapter_background();
    m_backgrounds->update_background_image(chapter);
    m_backgrounds->update_background_a3d(chapter);
    // Both loads above finish within this update, so the view can be checked at once: a current
    // chapter with neither picture nor animation is reported.
    const CampaignBackgrounds::View view = m_backgrounds->view();
    core::CampaignProgressBase* progress = campaign_progress();
    if (progress && progress->chapter_curr() && !view.picture && !view.animation)
      expect_failed("!campaign_progress().chapter_curr() || m_background_image || m_background_a3d->animation()");
  }
  // A level left unfinished ends only when its play screen is gone, after the map came back on
  // top: its saved game changes the tooltips then.
  core::CampaignProgressBase* current = campaign_progress();
  // No player counts as no level in progress. Going from none to some only marks the open levels
  // as changed; going from some to none also rebuilds the buttons and their tooltips.
  const bool level_in_progress = current && !current->level_id_curr().empty();
  if (m_level_in_progress != level_in_progress) m_open_levels.changed();
  if (m_level_in_progress && !level_in_progress) refresh_level_buttons();
  m_level_in_progress = level_in_progress;
  m_background_a3d->add_time(m_step);
  for (const ShownButton& shown : m_level_buttons) shown.button->fade(m_step);
  m_text_choosed_level.set_text(std::u16string());

  core::CampaignProgressBase* progress = campaign_progress();
  auto& screens = static_cast<ScreenSystem&>(system());
  // No open level means the campaign has nothing left to choose. The map waits until it is on top
  // and the screen system has no commands pending, so it doesn't pop in the middle of another
  // change of screens.
  if (progress && m_open_levels.levels().empty() && !screens.commands_pending() && is_top()) {
    // The map's pop is asked for before the results are pushed; the other way round, the pop would
    // be aimed at the results screen.
    screens.pop();
    SessionControllerBase* controller = session_controller();
    if (controller != nullptr && skin_flag_show_best_results_screen())
      controller->push_modal_screen(BestResultsScreen::create(system(), true));
    deactivate();
  }
}

// Keeps the buttons that still fit the plan, creates the missing ones and takes the rest off the
// screen. Without a player the shown buttons stay as they are.
void CampaignScreen::refresh_level_buttons() {
  core::CampaignProgressBase* progress = campaign_progress();
  if (progress == nullptr) return;
  std::vector<ShownLevelButton> shown;
  for (const ShownButton& button : m_level_buttons) shown.push_back({button.level_id, button.button_id});
  m_open_levels.changed();
  // The plan lists the buttons to keep first and the new ones last, `created` of them. With 3
  // buttons and 1 created, places 0 and 1 are looked up among the shown ones and place 2 is built.
  const LevelButtonsPlan plan =
      plan_level_buttons(shown, m_open_levels.levels(), [this](StrDup level) { return level_button_id(level); });
  std::vector<ShownButton> buttons;
  for (size_t i = 0; i < plan.buttons.size(); ++i) {
    const ShownLevelButton& wanted = plan.buttons[i];
    if (i < plan.buttons.size() - plan.created) {
      // Both ids must match. Moving an entry out empties its button pointer, which stops it from
      // being taken twice and marks it as kept for the removal loop below.
      for (ShownButton& kept : m_level_buttons)
        if (kept.button && kept.level_id == wanted.level_id && kept.button_id == wanted.button_id) {
          buttons.push_back(std::move(kept));
          break;
        }
      continue;
    }
    auto button = std::make_shared<LevelButton>(control(), std::string(kCampaignScreenPath) + "/level-button/" + wanted.button_id,
                                                wanted.level_id.str(), static_cast<int>(i));
    // Copied for the click handler, which outlives the plan that `wanted` refers to.
    const StrDup level = wanted.level_id;
    button->set_on_click([this, level] { on_level_button_click(level); });
    button->set_enabled(true);
    button->set_shown(true);
    buttons.push_back({std::move(button), wanted.level_id, wanted.button_id});
  }
  // Entries that still hold a button were not moved into the new list, so exactly these leave the
  // screen.
  for (ShownButton& gone : m_level_buttons)
    if (gone.button) gone.button->remove_from_parent();
  m_level_buttons = std::move(buttons);
  // Kept buttons get a new tooltip too: the level's current action or its saved game may have
  // changed since the last one was made.
  for (const ShownButton& button : m_level_buttons) create_level_tooltip(button);
}

// A missing session or campaign, or a campaign without the buttons interface, ends in the same
// null cast: it is reported and the id is empty.
std::string CampaignScreen::level_button_id(StrDup level_id) const {
  core::Session* current = session();
  const core::CampaignBase* campaign = current ? current->campaign() : nullptr;
  const auto* buttons_interface = dynamic_cast<const core::campaign::CampaignButtonsInterface*>(campaign);
  if (!VAROK_EXPECT(buttons_interface)) return {};
  return buttons_interface->button_id(level_id);
}

// Builds the tooltip from a description of the level and, when a saved game file is found, a
// second line with the objects left in it.
void CampaignScreen::create_level_tooltip(const ShownButton& shown) {
  core::CampaignProgressBase* progress = campaign_progress();
  core::Session* current = session();
  if (progress == nullptr || current == nullptr) return;
  const int32_t action_index = progress->level_action_curr_index(shown.level_id);
  // -1 stands for no saved game to read and leaves the second line out; an empty path or a missing
  // file keeps it so.
  int32_t remaining = -1;
  const std::string level = shown.level_id.str();
  if (current->saved_game_exists(level)) {
    const std::string path = current->saved_game_path(level);
    if (!path.empty() && platform::file_info(path)) remaining = saved_game_objs_left(path);
  }
  auto content = std::make_shared<lib::ControlsArray>();
  const std::string texts = "menu/campaign/levels/" + shown.button_id + "/tooltip";
  // A text for the level's current action wins over the general one. At action index 2 the key
  // ends in "/tooltip/level_action_2"; if the skin lacks it, the key ending in "/tooltip" is used,
  // and that one is expected to exist.
  const std::string by_action = texts + "/level_action_" + std::to_string(action_index);
  auto description = std::make_shared<gleam::StaticText>(std::string(kTooltipPath) + "/level_description/StaticText");
  description->set_text(expected_text(gleam::skin_access().text_exist(by_action) ? by_action : texts));
  description->fit_to_text();
  const math::Dimensions2 first = description->dimensions();
  content->add(description, {0, 0, first.width, first.height});
  if (remaining >= 0) {
    const int32_t objs_take_left = remaining;
    // A count of 0 is reported, yet the line is still built with it.
    VAROK_EXPECT(objs_take_left != 0);
    std::u16string text = expected_text("menu/campaign/levels/tooltip/objs_left");
    gleam::Skin::substitute(std::map<std::u16string, std::u16string>{{u"%value%", to_wide(std::to_string(objs_take_left))}},
                            text);
    auto left = std::make_shared<gleam::StaticText>(std::string(kTooltipPath) + "/objs_left/StaticText");
    left->set_text(text);
    left->fit_to_text();
    // Read after the description was added, so the line goes below it. With the content 40 high
    // and this text 20 high, its rectangle runs from 40 to 60.
    const int top = content->dimensions().height;
    content->add(left, {0, top, left->dimensions().width, top + left->dimensions().height});
  }
  shown.button->set_tooltip(std::make_shared<gleam::Tooltip>(kTooltipPath, content));
}

// Clicks count only while the player is in campaign mode; without a player or in another mode they
// are dropped.
void CampaignScreen::on_level_button_click(StrDup level_id) {
  std::shared_ptr<core::CampaignPlayer> player = campaign_player();
  if (!player || player->mode() != core::CampaignPlayer::campaign_mode) return;
  start_level(level_id);
}

void CampaignScreen::start_level(StrDup level_id) {
  if (m_campaign_manager) m_campaign_manager->start_level(level_id);
}

bool CampaignScreen::can_choose_level() {
  core::CampaignProgressBase* progress = campaign_progress();
  if (progress == nullptr) return false;
  const core::ChapterDescriptor* chapter = progress->chapter_curr();
  // The gui:: is needed: the bare name would find this method, which takes no arguments. The
  // levels come straight from the progress, so the answer doesn't depend on when the screen's own
  // list was last renewed.
  return gui::can_choose_level(progress->open_levels(), chapter != nullptr,
                               chapter ? chapter->start_level_auto() : StrDup());
}

void CampaignScreen::on_update_backgrounds() {
  m_open_levels.changed();
  const ChapterBackground chapter = chapter_background();
  if (const gleam::AppAccess* app = gleam::find_app_access(); app != nullptr && app->demo_running()) {
    // When a job's pictures arrive is the machine's pace, which a played demo does not repeat:
    // they are loaded in the update that asks, as a refresh does.
    m_backgrounds->update_background_image(chapter);
    m_backgrounds->update_background_a3d(chapter);
    return;
  }
  // Outside a demo the pictures may arrive later; on_draw asks for the view on each draw and so
  // picks them up without a refresh. The job is given the shared pointer, not the screen.
  start_backgrounds_job(m_backgrounds, chapter);
}

void CampaignScreen::on_back() { open_break_menu_between_levels(system(), session_controller()); }

void CampaignScreen::on_diary() {
  if (SessionControllerBase* controller = session_controller()) controller->push_modal_screen(DiaryScreen::create(system()));
}

// Cancelling takes the map off the screen stack directly, while the back button opens the break
// menu.
void CampaignScreen::on_cancel() {
  BasicScreen::on_cancel();
  system().pop();
}

// Frames the back and diary buttons with a bracket on each side, if both images are there and the
// button is active. The debug outline ignores both conditions.
void CampaignScreen::draw_brackets(Gleam::Graphics& g) {
  std::shared_ptr<Gleam::Image> left = m_images.image(kBracketLeft);
  std::shared_ptr<Gleam::Image> right = m_images.image(kBracketRight);
  const bool outlines = gleam::app_config().get<bool>("debug/@draw_control_rect", false);
  for (gleam::ImageTextPushButton* button : {m_back.get(), m_diary.get()}) {
    const math::Point2<int> at = button->position();
    const math::Dimensions2 size = button->dimensions();
    if (left && right && button->is_active()) {
      // Centres the bracket on the button's height: a bracket 60 high beside a button 40 high at y
      // 700 is drawn at 690. The right one uses the same y, so the two images need equal heights.
      const int y = at.y - (left->CellHeight() - size.height) / 2;
      g.DrawImage(left.get(), at.x - left->CellWidth(), y);
      g.DrawImage(right.get(), at.x + size.width, y);
    }
    if (outlines) {
      g.SetColor(Gleam::Color(255, 255, 255));
      g.DrawRect(at.x, at.y, size.width, size.height);
    }
  }
}

// The order of drawing is the order of layers: picture, animation, level buttons, front plane,
// then texts and brackets. The front plane thus covers the level buttons where they overlap, but
// not the captions or the brackets.
void CampaignScreen::on_draw(Gleam::Graphics& g) {
  const CampaignBackgrounds::View view = m_backgrounds->view();
  if (view.picture) g.DrawImage(view.picture.get(), 0, 0);
  // Set only when the view holds another animation, so the one being played, advanced in
  // on_calculate, is not set anew on each draw.
  if (m_background_a3d->animation() != view.animation) m_background_a3d->set_animation(view.animation);
  if (m_background_a3d->has_animation()) {
    m_background_a3d->set_position(0, 0);
    m_background_a3d->render(g);
  }
  for (const ShownButton& shown : m_level_buttons) shown.button->draw(g);
  if (std::shared_ptr<Gleam::Image> front = m_images.image(kFrontPlane)) {
    const int ly = gleam::config_keys::screen_ly.value();
    // Stands the front plane on the bottom edge: with a screen height of 768 and an image 200
    // high, it is drawn from y 568.
    g.DrawImage(front.get(), 0, ly - front->CellHeight());
  }
  m_text_choose_level.draw(g);
  m_text_choosed_level.draw(g);
  draw_brackets(g);
}

}  // namespace varok::game::gui
