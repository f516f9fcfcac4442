/*
 * Runs the head-up display of a level: the buttons, the clock, the score, the tip charge, the box
 * of small ghosts and the panels for tasks. The public methods forward to one implementation
 * object, which also serves the task list as its host. Each update shows or hides the buttons,
 * fills the ghost box, moves the clock towards the campaign's play time and then decides which
 * buttons can be pressed; drawing shows the result. Packets from the game bring clicks, new task
 * lists and level starts, and the last of these puts the panels into the play field's scene.
 */
#include "Gui/play/HudInterface.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Gui/scene/SkinNumbers.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/ContourImage.h"
#include "Core/ImageUtils.h"
#include "Core/ImagesCache.h"
#include "Gui/play/BonusTaskInterface.h"
#include "Gui/play/GameControls.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/Ghost.h"
#include "Gui/play/HudPanels.h"
#include "Gui/play/SeparateWindowFrame.h"
#include "Gui/play/TaskListHost.h"
#include "Gui/play/TaskListInterface.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CursorManager.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/Mission.h"
#include "logic/XmlValues.h"
#include "logic/SkinVectors.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

const std::string kRoot = "menu/game/interface";
// Seconds of play the clock catches up per second: at least the pace at which play time runs.
gleam::ConfigValueReadOnly<float> clock_speed_max_key("game_interface/@clock_speed_max", 5.0f, Range<float>{1.0f, 1000.0f});

std::string two_digits(uint32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

math::Rect2<int> rect_offset_size(math::Point2<int> at, int w, int h) { return {at.x, at.y, at.x + w, at.y + h}; }

PathPoint skin_point(const std::string& path, const char* name) {
  const math::Point2<int> p = gleam::skin_access().int_pair_in(path, name, {0, 0}, bounds::place);
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

}  // namespace

// Fractions of a second are dropped: 3725.9 becomes 3725, which is 1 hour, 2 minutes and 5
// seconds, so 01:02:05. Hours are not wrapped and may take more than two digits.
std::string clock_text(float seconds) {
  const auto s = static_cast<uint32_t>(static_cast<int64_t>(seconds));
  return two_digits(s / 3600) + ":" + two_digits((s / 60) % 60) + ":" + two_digits(s % 60);
}

// A negative shown value means that nothing was shown yet, so the clock starts at the target.
// Later it climbs by at most speed * dt: from 10 towards 12 at speed 5 and a dt of 0.1 it shows
// 10.5. A target below the shown time is taken at once, so the clock does not count down.
float clock_step(float shown, float target, float speed, float dt) {
  if (shown < 0) return target;
  return target <= shown + speed * dt ? target : shown + speed * dt;
}

// The fouls still allowed, as small ghosts wandering in their box.
struct FoulsGhosts {
  // A damaged count of fouls would fill the box with thousands of ghosts, seconds of work in one
  // frame; past this many they only crowd each other. Fouls beyond it keep the box full.
  static constexpr int max_ghosts = 20;

  // False when the skin gives the ghosts no average speed; then the box stays empty and the other
  // values keep their defaults.
  bool enabled = false;
  GameDesktop* desktop = nullptr;
  std::string path;
  math::Point2<int> box_position;
  math::Dimensions2 box_size;
  // Three corners of the box in order, from which the placement area gets the fourth.
  PathPoint p0, p1, p2;
  // Update adds at the back and take_ghost removes from there.
  std::vector<std::shared_ptr<Ghost>> ghosts;
  float speed_average = 0;
  float scale_time = 0;
  float wait_time_min = 0;
  float wait_time_max = 0;

  FoulsGhosts(GameDesktop& field, const std::string& fouls_path) : desktop(&field), path(fouls_path) {
    gleam::SkinAccess& skin = gleam::skin_access();
    enabled = skin.value_exist(path + "/ghost", "speed_average");
    // Leaving here keeps the required values below from being asked of a skin that has no ghosts.
    if (!enabled) return;
    box_position = skin.position(path);
    box_size = skin.dimensions(path);
    p0 = skin_point(path, "p0");
    p1 = skin_point(path, "p1");
    p2 = skin_point(path, "p2");
    const std::string ghost = path + "/ghost";
    // The ghosts of the fouls left wander their box; nothing waits for them.
    speed_average = required_float_in(skin, ghost, "speed_average", Range<float>{1.0f, 20000.0f});
    scale_time = required_float_in(skin, ghost, "scale_time", bounds::effect_seconds);
    wait_time_min = required_float_in(skin, ghost, "wait_time_min", bounds::effect_seconds);
    wait_time_max = required_float_in(skin, ghost, "wait_time_max", bounds::effect_seconds);
  }

  // Ghosts are only added here: with 3 fouls left and 1 ghost, two are made. Removing one is up to
  // take_ghost, and the game's count must have dropped by then, or the next update fills the gap
  // again.
  void update(float dt) {
    if (!enabled) return;
    logic::Game& game = desktop->game();
    gleam::SkinAccess& skin = gleam::skin_access();
    const std::string ghost_path = path + "/ghost";
    const int wanted = std::min(game.fouls_left(), max_ghosts);
    while (static_cast<int>(ghosts.size()) < wanted) {
      auto ghost = std::make_shared<Ghost>(desktop, scale_time);
      std::shared_ptr<Gleam::MemoryImage> picture =
          std::dynamic_pointer_cast<Gleam::MemoryImage>(skin.get_image_ptr("data/gui/images/ghost", false));
      // The rows come before the picture is handed over, because the ghost takes its cell size
      // from it when it picks its first place.
      if (picture) lib::set_rows(*picture, skin.int_value_in(ghost_path, "num_rows", 1, skin_range::frame_rows));
      ghost->set_image_in_area(picture, required_float_in(skin, ghost_path, "time_animation", bounds::effect_seconds),
                               p0, p1, p2);
      // Each path has five points: where the ghost is and four random ones.
      ghost->set_motion(speed_average, wait_time_min, wait_time_max, 5);
      ghosts.push_back(std::move(ghost));
    }
    const float meter = game.bad_clicks_meter().value();
    for (const std::shared_ptr<Ghost>& ghost : ghosts) {
      ghost->update(dt);
      // set_boost cuts a pause short, so it is called only when the meter has changed; calling it
      // on every update would leave no pauses at all. A meter of 0.5 makes the ghosts half as fast
      // again.
      if (meter != ghost->boost()) ghost->set_boost(meter);
    }
  }

  void draw(Gleam::Graphics& g) const {
    if (!enabled) return;
    for (const std::shared_ptr<Ghost>& ghost : ghosts) ghost->draw(g);
  }
};

// Holds all the display's state and passes the task list's requests on to the play field. The two
// raw pointers are not owned, and both objects must outlive this one.
struct Interface::Impl_ : TaskListHost {
  Interface* owner;
  GameDesktop* desktop;
  gleam::ImageTextPushButton menu_button;
  gleam::ImageTextPushButton leave_button;
  gleam::ImageTextPushButton restart_button;
  std::shared_ptr<GameTipButton> tip_button;
  gleam::ImageTextPushButton close_window_button;
  gleam::AnimationSpot tip_progress;
  gleam::a3d::AnimationRender tip_progress_3d;
  std::function<void()> on_menu;
  std::function<void()> on_leave;
  gleam::StringSpot time_text;
  // Negative until the first clock step, which then jumps to the play time instead of counting up
  // from zero.
  float shown_time = -1;
  gleam::StringSpot score_text;
  // Read once at build: the configuration and the texts stay as they are while a level runs.
  float clock_speed_max = 5.0f;
  std::u16string score_format;
  // The score's line as last made, remade only when the score changes.
  int32_t shown_score = 0;
  // Empty until the first draw, which makes the line even when the score is 0 and so equals
  // shown_score.
  std::u16string score_line;
  bool shown = true;
  std::shared_ptr<TaskListInterface> task_list;
  std::shared_ptr<BonusTaskInterface> bonus_task;
  FoulsGhosts fouls;
  lib::PlacementArea coins_area;
  math::Point2<int> position;
  std::shared_ptr<Gleam::Image> background;
  std::shared_ptr<Gleam::Image> frame;
  lib::ImagesCache images;
  logic::GamePacketClient client;
  // When this is empty, the play field's own check for the active screen decides.
  std::function<bool()> can_act;
  std::function<void()> confirm_restart;
  SeparateWindowFrame separate_window;

  // The owner's pointer to this object is not set until construction ends, so nothing here may
  // call the owner; the callbacks only store it for later. A skin without the tip picture leaves
  // tip_button null, and its users test for that.
  Impl_(Interface* hud, GameDesktop& field)
      : owner(hud),
        desktop(&field),
        menu_button(field, kRoot + "/menu"),
        leave_button(field, kRoot + "/campaign"),
        restart_button(field, kRoot + "/restart"),
        tip_button(gleam::skin_access().find_image(kRoot + "/tip/normal")
                       ? std::make_shared<GameTipButton>(field, kRoot + "/tip", field)
                       : nullptr),
        close_window_button(field, kRoot + "/close_dyn_obj"),
        fouls(field, kRoot + "/fouls"),
        separate_window(kRoot + "/close_dyn_obj") {
    close_window_button.hide();
    // The list receives its host while the host is still being built. That works for the calls
    // passed on to the play field, because desktop is already set.
    task_list = std::make_shared<TaskListInterface>(*this, kRoot + "/tasks_list");
    // A skin without the panel's required values has no bonus tasks to show.
    if (gleam::common_skin_access().value_exist(BonusTaskInterface::skin_path, "cross_time"))
      bonus_task = std::make_shared<BonusTaskInterface>(field);
    menu_button.set_on_click([this] { owner->on_menu_button(); });
    leave_button.set_on_click([this] { owner->on_leave_button(); });
    restart_button.set_on_click([this] { owner->on_restart_button(); });
    close_window_button.set_on_click([this] { owner->on_close_button(); });
    if (tip_button) tip_button->set_on_tip([this] { owner->on_tip_button(); });
    load_tip_progress();
    load_tip_progress_3d();
    client.set_sender(desktop->game_packet_sender());
    // The position is taken from the play field, not from the packet, and both panels get the
    // click; neither keeps it from the other.
    client.subscribe(logic::game_action_on_click, [this](logic::GameAction&) {
      const math::Point2<int> p = desktop->cursor_pos();
      if (bonus_task) bonus_task->on_click(p);
      task_list->on_click(p.x, p.y);
    });
    client.subscribe(logic::game_action_task_list_set, [this](logic::GameAction&) {
      if (bonus_task) bonus_task->reset();
      task_list->on_task_list_set();
    });
    client.subscribe(logic::game_action_level_started, [this](logic::GameAction&) { on_level_started(); });
  }

  // The handlers capture this object, so they are disconnected before any member is destroyed.
  ~Impl_() override { client.disconnect_all(); }

  void load_tip_progress() {
    const std::shared_ptr<Gleam::MemoryImage> picture =
        std::dynamic_pointer_cast<Gleam::MemoryImage>(images.image("data\\Gui\\Buttons\\tip-progress"));
    if (!picture) return;
    lib::set_rows(*picture, gleam::skin_access().int_value_in(kRoot + "/tip", "animation_rows", 1, skin_range::frame_rows));
    tip_progress.set_image(picture.get());
    // One second for the whole animation lets the tip charge, from 0 to 1, serve directly as its
    // time.
    tip_progress.set_play_time(1.0f);
    tip_progress.set_loop(true);
    tip_progress.set_position(gleam::skin_access().position(kRoot + "/tip"));
    tip_progress.play();
  }

  void load_tip_progress_3d() {
    gleam::SkinAccess& common = gleam::common_skin_access();
    const std::string path = kRoot + "/progress_a3d";
    const std::string file = common.string(path, "file_path", "");
    if (file.empty()) return;
    tip_progress_3d.set_animation(gleam::a3d::load_animation(file, 1));
    const math::Point2<int> at = common.position(path);
    tip_progress_3d.set_position(static_cast<float>(at.x), static_cast<float>(at.y));
  }

  // Runs once, after construction. Missing pictures leave null pointers that the drawing code
  // tests, and a skin without the coin rectangle leaves its area as constructed.
  void load_resources() {
    gleam::SkinAccess& skin = gleam::skin_access();
    position = skin.position(kRoot);
    const std::string background_path = skin.string(kRoot, "background", "");
    if (!background_path.empty()) background = images.image(background_path);
    frame = images.image("data/Gui/backgrounds/frame");
    for (auto [spot, path] : {std::pair{&score_text, kRoot + "/score"}, std::pair{&time_text, kRoot + "/time"}}) {
      spot->set_font(skin.font_at(path + "/font"));
      spot->set_color(skin.color(path));
      spot->set_position(skin.position(path));
      spot->set_centered();
    }
    clock_speed_max = clock_speed_max_key.value();
    score_format = skin.text(kRoot + "/score");
    const std::string coins = kRoot + "/rectangle_for_coins";
    if (gleam::common_skin_access().value_exist(coins, "p0")) {
      const logic::Vector2F c0 = lib::skin_vector2f(coins, "p0");
      const logic::Vector2F c1 = lib::skin_vector2f(coins, "p1");
      const logic::Vector2F c2 = lib::skin_vector2f(coins, "p2");
      coins_area.set({c0.x, c0.y}, {c1.x, c1.y}, {c2.x, c2.y});
    }
  }

  // A restart starts the level again in the same scene: the panels join it once.
  void on_level_started() {
    const std::shared_ptr<Gleam::Image> upper = images.image("data/Gui/backgrounds/interface1");
    // The scene alone owns this panel, so an expired weak pointer means that it has to be made
    // again.
    if (upper && upper_panel.expired()) {
      auto panel = std::make_shared<InterfaceUpper>(desktop, upper, position);
      upper_panel = panel;
      desktop->add_renderer(std::move(panel));
    }
    // The bonus panel is also owned here and never expires, so the scene itself is searched to
    // avoid adding it twice.
    const auto& scene = desktop->renderers();
    if (bonus_task && std::find(scene.begin(), scene.end(), bonus_task) == scene.end())
      desktop->add_renderer(bonus_task);
    if (task_list_panel.expired()) {
      auto panel = std::make_shared<TaskListPanelRenderer>(desktop, task_list);
      task_list_panel = panel;
      desktop->add_renderer(std::move(panel));
    }
  }
  // Weak, so that the display does not keep a panel alive after the scene has let it go.
  std::weak_ptr<InterfaceUpper> upper_panel;
  std::weak_ptr<TaskListPanelRenderer> task_list_panel;

  // The close button is left out where all the others are shown or enabled, because
  // separate_window decides about it. The pointers stay valid as long as this object.
  std::vector<gleam::BasicButton*> buttons(bool with_close) {
    std::vector<gleam::BasicButton*> all{&menu_button, &leave_button, &restart_button};
    if (tip_button) all.push_back(tip_button.get());
    if (with_close) all.push_back(&close_window_button);
    return all;
  }

  bool may_act() const { return can_act ? can_act() : desktop->belongs_to_active_screen(); }

  // Null without a campaign player; the clock and the score then show zero.
  std::shared_ptr<core::CampaignProgressBase> progress() const {
    const std::shared_ptr<core::CampaignPlayer> player = desktop->campaign_player();
    return player ? player->campaign_progress() : nullptr;
  }

  void step_clock(float dt) {
    const std::shared_ptr<core::CampaignProgressBase> p = progress();
    const float target = p ? p->play_time() : 0.0f;
    shown_time = clock_step(shown_time, target, clock_speed_max, dt);
  }

  void draw_clock(Gleam::Graphics& g) {
    // Before the first update the clock shows the play time as it stands.
    float seconds = shown_time;
    if (seconds < 0) {
      const std::shared_ptr<core::CampaignProgressBase> p = progress();
      seconds = p ? p->play_time() : 0.0f;
    }
    draw_text(g, time_text, to_wide(clock_text(seconds)));
  }

  void draw_score(Gleam::Graphics& g) {
    const std::shared_ptr<logic::Mission>& mission = desktop->game().mission();
    const std::shared_ptr<core::CampaignProgressBase> p = progress();
    const int32_t value = (mission && mission->status() == logic::Mission::failed) || !p ? 0 : p->score(0);
    // The format is copied before the substitution, which changes its argument in place. With the
    // format "Score %value%" and 250 points the line is "Score 250".
    if (value != shown_score || score_line.empty()) {
      shown_score = value;
      score_line = score_format;
      gleam::Skin::substitute({{u"%value%", to_wide(std::to_string(value))}}, score_line);
    }
    draw_text(g, score_text, score_line);
  }

  // The size is stored with the text because time_rect and score_rect read it back; they describe
  // the text as last drawn.
  static void draw_text(Gleam::Graphics& g, gleam::StringSpot& spot, const std::u16string& text) {
    spot.set_text(text);
    spot.set_dimensions(spot.text_size());
    spot.draw(g);
  }

  // At a full charge the flat picture is no longer drawn, while the 3D animation stays on its end.
  // In between, the charge picks the moment: 0.25 of a 4 second animation is its first second. A
  // partial charge with neither of them to show is reported.
  void draw_tip_progress(Gleam::Graphics& g) {
    const float c = desktop->game().tip_charge();
    if (c != 1) {
      if (c != 0 && !tip_progress.image() && !tip_progress_3d.has_animation()) {
        expect_failed(
            "game_desktop.game().tip_progress() == 0 || game_desktop.game().tip_progress() == 1 || "
            "tip_progress.image() || tip_progress_a3d.animation()");
      }
      if (tip_progress.image()) {
        tip_progress.set_time(c);
        tip_progress.draw(g);
      }
    }
    if (tip_progress_3d.has_animation()) {
      tip_progress_3d.set_time(c * tip_progress_3d.animation()->duration());
      tip_progress_3d.render(g);
    }
  }


  // Everything is enabled first and each rule after that only disables, so the rules can't undo
  // one another.
  void enable_buttons() {
    for (gleam::BasicButton* b : buttons(false)) b->set_enabled(true);
    // A penalty ghost is seen out: no tip, leave or restart while it lives.
    if (desktop->has_live_ghost()) {
      for (gleam::BasicButton* b : buttons(false))
        if (b != &menu_button) b->set_enabled(false);
    }
    const CursorManager* cursors = desktop->cursor_manager();
    // While the system cursor is hidden even the menu button is off, unlike during a ghost's life.
    if (cursors && !cursors->is_system_cursor_shown()) {
      for (gleam::BasicButton* b : buttons(false)) b->set_enabled(false);
    }
    // A question to the listeners: one that objects to leaving sets the shared value to false. It
    // is read as soon as send returns, so an answer must be given while the packet is handled.
    // Without a sender it stays true.
    auto usable = std::make_shared<logic::GameActionData_Value<bool>>(true);
    logic::GameAction action(logic::game_action_campaign_button_usable, usable);
    if (desktop->game_packet_sender()) desktop->game_packet_sender()->send(action);
    if (!usable->value) leave_button.set_enabled(false);
  }

  // --- TaskListHost ---
  logic::Game& game() override { return desktop->game(); }
  logic::GamePacketSender* game_packet_sender() override { return desktop->game_packet_sender(); }
  lib::ImagesCache& resources() override { return desktop->resources(); }
  core::ObjsDataReader* objs_data_reader() override { return desktop->objs_data_reader(); }
  gleam::Control& control() override { return *desktop; }
  bool has_interface() const override { return true; }
  bool interface_shown() const override { return shown; }
  void show_tip(const std::vector<std::shared_ptr<logic::MaterialObj>>& objs) override { desktop->show_tip(objs); }
  math::Point2<int> cursor_position() override { return desktop->cursor_pos(); }
};

Interface::Interface(GameDesktop& desktop) : m(std::make_unique<Impl_>(this, desktop)) { m->load_resources(); }

// Defined here because the implementation type is incomplete in the header, and the unique pointer
// needs it complete to delete it.
Interface::~Interface() = default;

// While inactive, the ghosts and the clock stand still as well as the buttons being hidden.
// Afterwards the clock catches up at its limited speed.
void Interface::update(float dt) {
  if (!is_active()) {
    for (gleam::BasicButton* b : m->buttons(true)) b->hide();
    return;
  }
  for (gleam::BasicButton* b : m->buttons(false)) b->set_visible(true);
  if (m->tip_button) m->tip_button->follow_charge();
  m->fouls.update(dt);
  m->step_clock(dt);
  m->separate_window.update(m->desktop->game(), m->close_window_button);
  m->enable_buttons();
}

// Drawn from back to front, so the ghosts lie over the background and under the clock and the
// score. The buttons are not drawn here.
void Interface::draw(Gleam::Graphics& g, float /*dt*/, float /*step*/) {
  if (!is_active()) return;
  logic::Game& game = m->desktop->game();
  if (game.play_mode() == logic::PlayMode::search_differences && m->frame) g.DrawImage(m->frame.get(), 0, 0);
  if (m->background) g.DrawImage(m->background.get(), m->position.x, m->position.y);
  m->fouls.draw(g);
  m->draw_clock(g);
  m->draw_tip_progress(g);
  m->draw_score(g);
  m->separate_window.draw(g, game, m->images);
}

bool Interface::is_active() const {
  return m->shown && m->desktop->is_enabled() && m->desktop->game().edit_mode() == 0 &&
         m->desktop->is_playing_level();
}

bool Interface::shown() const { return m->shown; }
void Interface::set_shown(bool shown) { m->shown = shown; }

// Lasts only until the next update of an active display, which shows the buttons again.
void Interface::hide_buttons() {
  for (gleam::BasicButton* b : m->buttons(true)) b->hide();
}

void Interface::set_on_menu(std::function<void()> callback) { m->on_menu = std::move(callback); }
void Interface::set_on_leave(std::function<void()> callback) { m->on_leave = std::move(callback); }

void Interface::set_screen_hooks(std::function<bool()> can_act, std::function<void()> confirm_restart) {
  m->can_act = std::move(can_act);
  m->confirm_restart = std::move(confirm_restart);
}

bool Interface::hit_test(math::Point2<int> p) const {
  auto* image = dynamic_cast<Gleam::MemoryImage*>(m->background.get());
  if (!image) return false;
  // A point left of or above the picture gives a negative difference, which becomes a huge
  // unsigned number: 5 - 10 turns into 4294967291. One comparison with the size therefore covers
  // both sides.
  const auto dx = static_cast<unsigned>(p.x - m->position.x);
  const auto dy = static_cast<unsigned>(p.y - m->position.y);
  if (dx >= static_cast<unsigned>(image->Width()) || dy >= static_cast<unsigned>(image->Height())) return false;
  const uint32_t* bits = image->GetBits();
  if (!bits) {
    expect_failed("image.mBits");
    return false;
  }
  const uint32_t alpha = bits[dy * static_cast<unsigned>(image->Width()) + dx] >> 24;
  // The cap at 255 makes a fully opaque pixel count as hit however high the threshold is set.
  return static_cast<float>(alpha) >= std::min(255.0f, visible_pixel_alpha());
}

// The caller takes over the display's share of the ghost, with its picture and position as they
// are. An empty box is reported and gives null.
std::shared_ptr<Ghost> Interface::take_ghost() {
  if (m->fouls.ghosts.empty()) {
    expect_failed("!m_ghosts.empty()");
    return nullptr;
  }
  std::shared_ptr<Ghost> last = m->fouls.ghosts.back();
  m->fouls.ghosts.pop_back();
  return last;
}

void Interface::clear_panels() {
  m->task_list->clear_elements();
  if (m->bonus_task) m->bonus_task->reset();
}

void Interface::reset_panels() {
  m->task_list->reset();
  if (m->bonus_task) m->bonus_task->reset();
}

BonusTaskInterface* Interface::bonus_task() const { return m->bonus_task.get(); }
math::Rect2<int> Interface::bonus_task_rect() const { return m->bonus_task ? m->bonus_task->rect() : math::Rect2<int>{}; }
bool Interface::bonus_task_shown() const {
  return m->bonus_task && m->bonus_task->state() == BonusTaskInterface::shown;
}

TaskListInterface* Interface::task_list() const { return m->task_list.get(); }
size_t Interface::task_element_count() const { return m->task_list->elements_count(); }
int Interface::task_element_alpha(size_t i) const { return static_cast<int>(m->task_list->element_alpha(i)); }
gleam::BasicButton* Interface::tip_button() const { return m->tip_button.get(); }

math::Rect2<int> Interface::tip_button_rect() const {
  if (!m->tip_button) return {};
  const math::Dimensions2 size = m->tip_button->dimensions();
  return rect_offset_size(m->tip_button->position(), static_cast<int>(size.width), static_cast<int>(size.height));
}

namespace {
// Where the spot draws its text: a centred spot stands on its x with half its width on each side.
math::Rect2<int> drawn_rect(const gleam::StringSpot& spot) {
  const math::Dimensions2 size = spot.dimensions();
  const int width = static_cast<int>(size.width);
  math::Point2<int> at = spot.position();
  // A text 101 wide, centred at 200, covers 150 to 251, since the half is rounded down.
  if (spot.centered()) at.x -= width / 2;
  return rect_offset_size(at, width, static_cast<int>(size.height));
}
}  // namespace

math::Rect2<int> Interface::time_rect() const { return drawn_rect(m->time_text); }

math::Rect2<int> Interface::score_rect() const { return drawn_rect(m->score_text); }

math::Rect2<int> Interface::score_room() const {
  math::Rect2<int> room = score_rect();
  // The score grows from its middle as it counts up: two more digits on each side.
  Gleam::Font* font = m->score_text.font();
  // If two zeros are 18 wide, a score from 100 to 160 gets the room from 82 to 178. Without a font
  // no room is added.
  const int digits = font != nullptr ? font->StringWidth(u"00") : 0;
  room.left -= digits;
  room.right += digits;
  return room;
}

math::Rect2<int> Interface::fouls_rect() const {
  if (!m->fouls.enabled) return {};
  return rect_offset_size(m->fouls.box_position, static_cast<int>(m->fouls.box_size.width),
                          static_cast<int>(m->fouls.box_size.height));
}

// Without a background this is an empty rectangle at the display's position, not at the origin.
math::Rect2<int> Interface::background_rect() const {
  const int w = m->background ? m->background->Width() : 0;
  const int h = m->background ? m->background->Height() : 0;
  return rect_offset_size(m->position, w, h);
}

const lib::PlacementArea& Interface::coins_area() const { return m->coins_area; }

// The picture reaches from the window's origin to the background's lower right corner, so
// everything keeps its window coordinates: a background of 800 x 100 at (0, 500) gives 800 x 600.
// An inactive display adds nothing of its own, but its panels and buttons are still drawn.
std::shared_ptr<Gleam::MemoryImage> Interface::snapshot() {
  const math::Rect2<int> box = background_rect();
  auto image = std::make_shared<Gleam::MemoryImage>();
  const int width = std::max(1, box.right);
  const int height = std::max(1, box.bottom);
  image->CreateBlank(width, height);
  image->GetBits();
  Gleam::Graphics g(image.get());
  draw(g, 0, 0);
  std::vector<BasicRenderer*> panels;
  for (const std::shared_ptr<BasicGameRenderer>& r : m->desktop->renderers()) {
    if (dynamic_cast<InterfaceElementBasicRenderer*>(r.get())) panels.push_back(r.get());
  }
  // Higher planes are drawn first and so lie behind; within a plane the lower level comes first.
  // The stable sort leaves equal panels in the scene's order.
  std::stable_sort(panels.begin(), panels.end(), [](const BasicRenderer* a, const BasicRenderer* b) {
    return a->plane_index() != b->plane_index() ? a->plane_index() > b->plane_index() : a->level() < b->level();
  });
  for (BasicRenderer* r : panels) r->draw(g);
  // Only the buttons are shifted by the display's position, so this has to follow the panels. The
  // check below adds the same shift.
  g.Translate(m->position.x, m->position.y);
  for (gleam::BasicButton* b : m->buttons(false)) {
    const math::Point2<int> at = b->position();
    const math::Dimensions2 size = b->dimensions();
    const int x = at.x + m->position.x;
    const int y = at.y + m->position.y;
    // A button that sticks out of the picture is reported and drawn all the same.
    if (x < 0 || x + static_cast<int>(size.width) > width || y < 0 || y + static_cast<int>(size.height) > height) {
      expect_failed("image_dst_box.contains(button_box)");
    }
    g.ClearClipRect();
    b->draw_to(g, at.x, at.y);
  }
  return image;
}

// Works without asking may_act, unlike leaving and restarting, and does nothing when no callback
// is set.
void Interface::on_menu_button() {
  if (m->on_menu) m->on_menu();
}

void Interface::on_leave_button() {
  if (!m->may_act()) return;
  // Saved before the callback, so the running level is stored by the time the screen acts on the
  // leave.
  m->desktop->save_if_running();
  // The game screen always sets it; leaving without it is the program's fault, not the player's.
  if (!m->on_leave) throw std::bad_function_call();
  m->on_leave();
}

// Nothing restarts here; the screen's hook takes over from this point.
void Interface::on_restart_button() {
  if (!m->may_act()) return;
  if (m->confirm_restart) m->confirm_restart();
}

void Interface::on_tip_button() { m->show_tip(m->desktop->game().tip_objs_all()); }

void Interface::on_close_button() { SeparateWindowFrame::close(m->desktop->game()); }

// This text and the score's are set by drawing, so an update alone does not change them.
const std::u16string& Interface::time_text() const { return m->time_text.text(); }
const std::u16string& Interface::score_text() const { return m->score_text.text(); }
size_t Interface::ghost_count() const { return m->fouls.ghosts.size(); }
const gleam::a3d::AnimationRender& Interface::tip_progress_3d() const { return m->tip_progress_3d; }
gleam::ImageTextPushButton& Interface::menu_button() const { return m->menu_button; }
gleam::ImageTextPushButton& Interface::leave_button() const { return m->leave_button; }
gleam::ImageTextPushButton& Interface::restart_button() const { return m->restart_button; }
gleam::ImageTextPushButton& Interface::close_window_button() const { return m->close_window_button; }

}  // namespace varok::game::gui
