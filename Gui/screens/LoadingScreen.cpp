/*
 * Loading is spread over the screen's updates, so that the animation keeps moving while resources
 * come in. Activation starts the group; on_calculate then runs load_slice, passes progress() to
 * the animation and calls complete once nothing is left to load. complete does not leave by
 * itself: it sets m_continue_pressed or shows the button, and a later on_calculate pops the screen
 * and runs the close callback. The resource source is chosen on first use, and the statistics are
 * shared by all instances of the screen.
 */
#include "Gui/screens/LoadingScreen.h"

#include <algorithm>
#include <exception>

#include "Gui/scene/GameAppAccess.h"
#include "Gui/screens/LoadingAnimation.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/Image.h"
#include "platform/Clock.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ResourceManager.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/gui/App.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

// Milliseconds of loading per update (0: one resource each): the animation moves between them, so a
// slice is short.
gleam::ConfigValueReadOnly<unsigned> loading_tick("loading_screen/@loading_tick", 10u, Range<unsigned>{0u, 200u});

constexpr const char* kGroup = "Common";
// Slept after the slice has been measured, so this pause is not part of time_total or tick_max.
constexpr uint32_t kSleepMs = 5;

LogCategory& loading_log() {
  static LogCategory category("Game.LoadingScreen", log_information_bit);
  return category;
}

// Forwards to a manager it does not own, so the manager must outlive the screen that holds this
// object.
class ManagerResources : public LoadingResources {
 public:
  explicit ManagerResources(gleam::ResourceManager& manager) : m_manager(manager) {}
  void start_loading(const std::string& group) override { m_manager.start_loading(group); }
  bool load_next() override { return m_manager.load_next(); }
  unsigned loaded_count() const override { return m_manager.loaded_count(); }
  unsigned total_count() const override { return m_manager.total_count(); }
  std::string error_text() const override { return m_manager.GetErrorText(); }

 private:
  gleam::ResourceManager& m_manager;
};

// Without an application nothing is there to load.
class NoResources : public LoadingResources {
 public:
  void start_loading(const std::string& /*group*/) override {}
  bool load_next() override { return false; }
  unsigned loaded_count() const override { return 0; }
  unsigned total_count() const override { return 0; }
  std::string error_text() const override { return {}; }
};

void apply_user_settings() {
  if (GameAppAccess* app = find_game_app_access()) app->apply_settings();
}

}  // namespace

std::unique_ptr<LoadingResources> loading_resources_of(gleam::ResourceManager& manager) {
  return std::make_unique<ManagerResources>(manager);
}

LoadingStatistics& LoadingScreen::statistics() {
  static LoadingStatistics kept;
  return kept;
}

LoadingScreen::LoadingScreen(gleam::ScreenSystem& system, const std::string& skin_path)
    : BasicScreen(system, skin_path),
      m_tick_budget_ms(loading_tick.value()),
      m_fast(gleam::app_config().get<bool>("debug/@fast_game_loading", false)),
      m_close_auto(gleam::app_config().get<bool>("loading_screen/@close_auto", true)) {
  m_progress = std::make_unique<gleam::StaticImage>(control(), skin_path + "/progress");
  m_continue = std::make_unique<gleam::ImagePushButton>(control(), skin_path + "/continue");
  m_continue->set_on_click([this] { on_continue(); });
  m_continue->hide();
  m_animation = make_loading_animation(skin_path);
}

LoadingScreen::~LoadingScreen() {
  m_animation.reset();
  m_continue.reset();
  m_progress.reset();
}

std::shared_ptr<BasicScreen> LoadingScreen::create(gleam::ScreenSystem& system, const std::string& skin_path) {
  return std::make_shared<LoadingScreen>(system, skin_path);
}

void LoadingScreen::set_resources(std::unique_ptr<LoadingResources> resources) { m_resources = std::move(resources); }

// Chosen at the first call, which leaves room for set_resources before activation. With another
// kind of screen system, or an application without a manager, NoResources stands in: its total of
// 0 makes progress() 1 and lets the first update complete.
LoadingResources& LoadingScreen::resources() {
  if (!m_resources) {
    auto* game_system = dynamic_cast<ScreenSystem*>(&system());
    gleam::ResourceManager* manager = game_system != nullptr ? game_system->app().resource_manager() : nullptr;
    if (manager != nullptr)
      m_resources = loading_resources_of(*manager);
    else
      m_resources = std::make_unique<NoResources>();
  }
  return *m_resources;
}

// m_wait_cursor keeps the cursor calls paired. However often activation comes, one
// hide_cursor(false) is made, and whichever of complete and on_deactivated comes first answers it
// with hide_cursor(true) and clears the flag.
void LoadingScreen::on_activated() {
  BasicScreen::on_activated();
  if (!m_wait_cursor) {
    system().hide_cursor(false);
    m_wait_cursor = true;
  }
  if (!m_loading_started) {
    m_loading_started = true;
    resources().start_loading(kGroup);
  }
}

void LoadingScreen::on_deactivated() {
  gleam::BasicScreen::on_deactivated();
  if (m_wait_cursor) {
    system().hide_cursor(true);
    m_wait_cursor = false;
  }
}

// Leaves a mark and applies the settings; the pop waits for on_calculate, which checks that this
// screen is on top.
void LoadingScreen::on_continue() {
  m_continue_pressed = true;
  apply_user_settings();
}

// With 3 of 4 loaded this gives 0.75, and a count above the total is held at 1. A finished group
// answers 1 even when the counts disagree, and so does a screen whose resources have not been
// asked for yet.
float LoadingScreen::progress() const {
  if (!m_resources || m_resources->total_count() == 0 || m_group_done) return 1.0f;
  return std::min(1.0f, static_cast<float>(m_resources->loaded_count()) / static_cast<float>(m_resources->total_count()));
}

// The time is checked after a resource, never within one, so a slice can run over. With a budget
// of 10 and resources of 4 ms, the checks see 4, 8 and 12, and the slice ends after the third.
void LoadingScreen::load_slice() {
  LoadingResources& loader = resources();
  LoadingStatistics& stats = statistics();
  const uint64_t budget = m_tick_budget_ms;
  LoadingTimer timer;
  timer.start();
  try {
    // At least one resource per update, however small the budget.
    while (!m_group_done && loader.loaded_count() < loader.total_count()) {
      if (!loader.load_next()) {
        m_group_done = true;
        break;
      }
      if (timer.elapsed_ms() >= budget) break;
    }
    // The step that answers false ends the group and marks it loaded, so that a later load of
    // the group has nothing left to do.
    if (!m_group_done && loader.loaded_count() >= loader.total_count()) m_group_done = !loader.load_next();
  } catch (const std::exception&) {
    // The message is taken from the loader's error_text; the text of the caught exception is not
    // used.
    throw_runtime_error(SourcePlace{".\\Gui\\LoadingScreen", 110, "varok::game::gui::LoadingScreen::on_calculate"},
                        loader.error_text());
  }
  // Read after the closing load_next, so that the time of that step counts as well.
  const uint64_t spent = timer.elapsed_ms();
  stats.tick_max = std::max(stats.tick_max, spent);
  stats.time_total += spent;
}

// Runs with every update from the end of loading until the screen leaves. m_finished keeps the
// ending to one time, while the log is written at the first call, even if the animation still
// holds the screen back.
void LoadingScreen::complete() {
  if ((m_fast || !m_animation || m_animation->done()) && !m_finished) {
    m_finished = true;
    if (m_wait_cursor) {
      system().hide_cursor(true);
      m_wait_cursor = false;
    }
    if (m_close_auto) {
      // Takes the same way out as a click: the next on_calculate that finds this screen on top
      // pops it.
      m_continue_pressed = true;
      apply_user_settings();
    } else {
      m_continue->set_visible(true);
    }
  }
  LoadingStatistics& stats = statistics();
  if (stats.logged) return;
  stats.logged = true;
  (loading_log().begin_line() << "LoadingScreen::time_total = " << stats.time_total).end();
  (loading_log().begin_line() << "LoadingScreen::ticks_num = " << stats.ticks_num).end();
  (loading_log().begin_line() << "LoadingScreen::tick_max = " << stats.tick_max).end();
  (loading_log().begin_line() << "LoadingScreen::resources_num = " << resources().total_count()).end();
}

void LoadingScreen::on_calculate() {
  BasicScreen::on_calculate();
  if (m_continue_pressed && system().top_screen() == this) {
    // The logos hid the pointer; the menu after this screen wants it back.
    show_pointer(system(), true);
    system().pop();
    // Once: the next updates of this screen, until the pop runs, must not lead on again.
    m_continue_pressed = false;
    if (m_on_close) {
      // The callback is moved to a local and m_on_close emptied before the call, so it runs once
      // and may set a new callback without replacing the one being executed.
      std::function<void()> on_close = std::move(m_on_close);
      m_on_close = nullptr;
      on_close();
    }
    return;
  }
  ++statistics().ticks_num;
  load_slice();
  LoadingResources& loader = resources();
  // Read after the slice, so an update that loads the last resource can complete at once. An empty
  // group passes too, as 0 >= 0.
  const unsigned loaded = loader.loaded_count();
  const unsigned total = loader.total_count();
  if (m_animation) {
    m_animation->update(progress());
  } else if (Gleam::Image* image = m_progress->image()) {
    // Without an animation the picture's width is the progress bar: 200 pixels at 0.75 become 150,
    // with the height kept.
    const int width = static_cast<int>(progress() * static_cast<float>(image->Width()));
    m_progress->set_dimensions({width, m_progress->dimensions().height});
  }
  if (loaded >= total || m_group_done) complete();
  platform::sleep_ms(kSleepMs);
}

void LoadingScreen::on_draw(Gleam::Graphics& g) {
  gleam::BasicScreen::on_draw(g);
  if (m_animation) m_animation->draw(g);
}

}  // namespace varok::game::gui
