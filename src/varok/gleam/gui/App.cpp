#include "src/varok/gleam/gui/App.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "framework/common/Common.h"
#include "framework/media/DSoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/DamagedFiles.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/GleamVisualHoldersManager.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/PropertyValueSelecters.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "src/varok/gleam/PropertyWndCallback.h"
#include "src/varok/gleam/ResourceManager.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/Stopwatch.h"
#include "src/varok/gleam/gui/PropertyPanel.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::gleam {

namespace {

LogCategory& app_log() {
  static LogCategory category("GleamWrapper.App", log_information_bit);
  return category;
}

// Where the program keeps its own configuration files: its data folder, in the program's folder,
// which the entry makes the working folder.
constexpr const char* kConfigFolder = "data/config/";
constexpr uint64_t kMaxBacklogSteps = 3;
constexpr uint64_t kInactiveThrottleMs = 5000;

}  // namespace

struct App_Impl_ {
  explicit App_Impl_(App& app) : owner(app), registry(init_property_manager_registry()) {
    set_property_managers(registry.get());
    frame_timer.restart_frame();
  }
  ~App_Impl_() {
    if (registry) {
      remove_property_manager(*registry, common_property_manager_id);
      remove_property_manager(*registry, lang_property_manager_id);
    }
    set_property_managers(nullptr);
    visual_holders_manager_set(nullptr);
    visual_holders.hide();
    visual_holders.release_impl();
  }

  void load_configs();
  void tick();
  // Queues a message for the next tick, unless the visual editor takes it.
  void queue_input(uint32_t message, uintptr_t wparam, intptr_t lparam);
  // Writes what was kept aside to the error log; with `box`, tells the player in one box.
  void tell_damaged_files(bool box);
  void process_input();
  // The property panel takes the message: a mouse message over it, or a key while one of its
  // fields has the focus.
  bool panel_takes(uint32_t message, intptr_t lparam) const;

  App& owner;
  ScreenSystem* screen_system = nullptr;
  ResourceManager* resources = nullptr;
  std::unique_ptr<PropertyManagerRegistry> registry;
  GleamVisualHoldersManager visual_holders;
  std::shared_ptr<PropertyPanelLibrary> panel_library = std::make_shared<PropertyPanelLibrary>();
  Stopwatch inactivity;
  Stopwatch tick_watch;
  uint64_t current_step = 10;
  uint64_t step = 10;
  uint64_t accumulator = 0;
  uint64_t last_tick_time = 0;
  uint64_t steps_run = 0;
  bool fixed_step = true;
  bool configs_loaded = false;
  Timer frame_timer;
  platform::WindowProc previous_proc = nullptr;
  Gleam::WindowHandle hooked_window = Gleam::kNoWindow;
  std::string config_name = "config";
  std::string common_properties_file = "xml/properties.xml";
  std::string lang_properties_file;
  std::deque<WindowMessage> input_queue;
  bool ctrl_held = false;
  // Made before the game's files are first read (the players' list is read as the game is made).
  DamagedFilesInbox damaged_files;
};

void App_Impl_::load_configs() {
  if (configs_loaded) return;
  configs_loaded = true;
  Config& app = app_config();
  if (!app.load(owner.app_config_path())) {
    if (!app.error().empty()) report_data_fault(app.error() + "; the defaults apply and the file is left as it is");
    (app_log().begin_line() << "Cannot load application configuration file").end();
  }
  // The application configuration lives beside the program, which the program never writes:
  // keys it lacks take their defaults in memory, and the log says which file to complete.
  if (app.sync_values())
    (app_log().begin_line() << "The application configuration lacks settings; their defaults apply: "
                            << owner.app_config_path()).end();

  Config& user = user_config();
  const std::string user_path = owner.user_config_path();
  bool loaded = user.load(user_path);
  if (!loaded && !user.error().empty()) {
    // The save below would overwrite it: the user's own file is kept for a look.
    const std::string aside = Config::keep_aside(user_path);
    tell_damaged_file({user_path, aside, user.error()});
    report_data_fault(user.error() + (aside.empty() ? "; it could not be kept aside" : "; it is kept as " + aside));
  }
  if (!loaded) {
    // The default that comes with the program is only read: a damaged one is left as it is.
    loaded = user.load(owner.default_user_config_path());
    if (!loaded && !user.error().empty()) report_data_fault(user.error() + "; the defaults apply");
  }
  if (!loaded) (app_log().begin_line() << "Cannot load user configuration file").end();
  user.sync_values();
  create_folder_chain(user_path);
  user.save(user_path);
}

void App_Impl_::tell_damaged_files(bool box) {
  const std::vector<DamagedFile> files = damaged_files.take();
  if (files.empty()) return;
  for (const DamagedFile& file : files) owner.AppendErrorLog(damaged_file_log_line(file));
  if (box) owner.ShowMessageBoxA(damaged_files_message(files), damaged_files_caption, platform::kMbOk | platform::kMbIconWarning);
}

void App_Impl_::tick() {
  ProfileBlock profile("App_Impl_::tick()");
  {
    ProfileBlock fps("fps update");
    frame_timer.update();
    frame_timer.restart_frame();
  }
  const uint64_t now = tick_watch.elapsed_ms();
  accumulator += now - last_tick_time;
  last_tick_time = now;
  if (fixed_step) {
    current_step = step;
    // After a stall the game catches up by at most three steps and forgets the rest.
    accumulator = std::min(accumulator, kMaxBacklogSteps * step);
    while (accumulator >= step) {
      accumulator -= step;
      ++steps_run;
      process_input();
      if (screen_system) screen_system->calculate();
    }
  } else if (accumulator >= step) {
    current_step = accumulator;
    accumulator = 0;
    ++steps_run;
    process_input();
    if (screen_system) screen_system->calculate();
  }
  if (owner.want_shutdown()) owner.Shutdown();
}

void App_Impl_::process_input() {
  ProfileBlock profile("App_Impl_::process_input()");
  // Handing a message over may queue more (a screen that posts); those wait for the next step.
  std::deque<WindowMessage> queued;
  queued.swap(input_queue);
  if (screen_system)
    for (const WindowMessage& m : queued) screen_system->translate_message(m.message(), m.wparam(), m.lparam());
}

namespace {

// The configured hover time; a negative one asks for the system's.
uint32_t hover_time() {
  const int configured = config_keys::app_mouse_hover_time.value();
  return configured < 0 ? platform::HOVER_DEFAULT : static_cast<uint32_t>(configured);
}

}  // namespace

bool is_input_queue_message(uint32_t message) {
  using namespace platform;
  if (message == WM_MOUSEHOVER || message == WM_MOUSELEAVE) return false;
  return (message >= 0x200 && message <= 0x20D) || (message >= 0x100 && message <= 0x108) ||
         message == WM_NCMOUSEMOVE || message >= 0x8000;
}

App::App() : m_impl(new App_Impl_(*this)) {
  // The core resource manager takes the framework's place.
  auto resources = std::make_unique<ResourceManager>(this);
  m_impl->resources = resources.get();
  SetResourceManager(std::move(resources));
}

namespace {

// A demo's time: the updates run so far, each as long as the framework's update.
uint64_t demo_time_ms(const void* context) {
  const auto* app = static_cast<const App*>(context);
  return static_cast<uint64_t>(app->GetUpdateCount()) * static_cast<uint64_t>(std::max(1, app->frameTime));
}

}  // namespace

App::~App() {
  if (IsDemoPlaying() || IsDemoRecording()) set_demo_time_source(nullptr, nullptr);
  // Clear the developer bridges first: nothing may reach them while the rest goes, and their
  // widgets leave the widget manager before it deletes what it still holds.
  m_impl->visual_holders.hide();
  release_property_window();
  set_property_window_library(nullptr);
  if (PropertyValueSelecters* selecters = property_value_selecters()) selecters->clear();
  if (m_impl->hooked_window != Gleam::kNoWindow && m_impl->previous_proc != nullptr &&
      platform::is_window(m_impl->hooked_window))
    platform::set_window_procedure(m_impl->hooked_window, m_impl->previous_proc);
  if (Gleam::WidgetManager* widgets = GetWidgetManager()) widgets->RemoveAllWidgets(true, true);
  save_user_config();
  // Found too late for a box (or the loop never ran): the error log still has it.
  m_impl->tell_damaged_files(false);
  delete m_impl;
}

void App::Init() {
  m_impl->load_configs();
  const double dt = static_cast<double>(config_keys::app_dt.value());
  const double ms = dt * 1000.0 + 0.5;
  m_impl->step = ms >= 1.0 ? static_cast<uint64_t>(ms) : 1;
  m_impl->current_step = m_impl->step;
  m_impl->fixed_step = config_keys::app_dt_fixed.value();
  GleamAppBase::Init();
  if (IsDemoPlaying() || IsDemoRecording()) {
    // The wall clock would step the screens, slice the loading and run the animations differently
    // on every run; a demo's time repeats. The clocks started so far measured the wall clock.
    set_demo_time_source(&demo_time_ms, this);
    m_impl->tick_watch.restart();
    m_impl->inactivity = Stopwatch();
    m_impl->frame_timer = Timer();
    m_impl->frame_timer.restart_frame();
  }
  m_impl->screen_system = create_screen_system();
  visual_holders_manager_set(config_keys::app_use_visual_property_holders.value() ? &m_impl->visual_holders
                                                                                  : nullptr);
  // The property window is the program's own panel, present (as its library would be) only in
  // a developer's setup: a player's F9 opens nothing and writes nothing into the data folder.
  // Its value lists exist from the start.
  if (config_keys::app_use_visual_property_holders.value()) set_property_window_library(m_impl->panel_library);
  create_property_value_selecters();
  create_property_manager(*m_impl->registry, common_property_manager_id, m_impl->common_properties_file);
  create_property_manager(*m_impl->registry, lang_property_manager_id, m_impl->lang_properties_file);
  if (Gleam::DSoundManager* sounds = GetSoundManager()) sounds->SetCacheFolder(user_data_path("cached"));
  // The time spent starting is not to be caught up.
  m_impl->last_tick_time = m_impl->tick_watch.elapsed_ms();
  m_impl->accumulator = 0;
}

bool App::RunUpdate() {
  // Between steps, with the window up: a box from inside a screen's step would stop it halfway.
  m_impl->tell_damaged_files(true);
  // Asked to end while the box showed: the end goes first.
  if (IsShuttingDown()) return false;
  return GleamAppBase::RunUpdate();
}

void App::UpdateOnce() {
  m_impl->tick();
  GleamAppBase::UpdateOnce();
}

void App::CreateMainWindow() {
  GleamAppBase::CreateMainWindow();
  const Gleam::WindowHandle window = GetMainWindow();
  if (window == Gleam::kNoWindow) return;
  platform::WindowProc previous = platform::set_window_procedure(window, &App::window_proc);
  if (previous != &App::window_proc) m_impl->previous_proc = previous;
  m_impl->hooked_window = window;
  platform::track_mouse_event(window, platform::TME_HOVER | platform::TME_LEAVE, platform::HOVER_DEFAULT);
  if (!IsWindowedNow()) return;
  // A window larger than the desktop's work area shrinks in proportion and is centred.
  const platform::WindowRect area = platform::work_area();
  const platform::WindowRect outer = platform::window_rect(window);
  const platform::WindowRect client = platform::client_rect(window);
  if (area.width <= 0 || area.height <= 0 || client.width <= 0 || client.height <= 0) return;
  const int fw = outer.width - client.width;
  const int fh = outer.height - client.height;
  int w = outer.width;
  int h = outer.height;
  if (w > area.width) {
    w = area.width;
    h = (w - fw) * client.height / client.width + fh;
  }
  if (h > area.height) {
    h = area.height;
    w = (h - fh) * client.width / client.height + fw;
  }
  if (w == outer.width && h == outer.height) return;
  platform::resize_window(window, w - fw, h - fh);
  platform::move_window(window, area.x + (area.width - w) / 2, area.y + (area.height - h) / 2);
}

void App::RunMainLoop() { GleamAppBase::RunMainLoop(); }

bool App::UpdateApp() {
  GleamAppBase::UpdateApp();
  const bool active = HasFocus();
  Stopwatch& inactive = m_impl->inactivity;
  if (!active && inactive.paused()) {
    inactive.start_with_elapsed(0);
    inactive.resume();
  } else if (active && !inactive.paused()) {
    inactive.pause();
  }
  if (!active && !inactive.paused() && inactive.elapsed_ms() > kInactiveThrottleMs) platform::sleep_ms(10);
  return true;
}

bool App::PaceFrame(bool allowSleep) {
  const bool paced = GleamAppBase::PaceFrame(allowSleep);
  if (!paced) platform::sleep_ms(1);
  return paced;
}

intptr_t App::window_proc(Gleam::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  using namespace platform;
  auto* base = static_cast<Gleam::GleamAppBase*>(window_user_data(window));
  App* app = dynamic_cast<App*>(base);
  if (app == nullptr || app->m_impl->previous_proc == nullptr)
    return default_window_proc(window, message, wparam, lparam);
  App_Impl_& impl = *app->m_impl;
  // A played demo takes no answer from the player: a close of its window ends it at once.
  if (message == WM_CLOSE && wparam == 0 && !app->IsDemoPlaying() && !app->close_request()) {
    // Recorded all the same: played back, the same question comes at the same update.
    app->RecordCloseTakenUp();
    return 0;
  }
  const intptr_t result = impl.previous_proc(window, message, wparam, lparam);

  if (message == WM_KEYDOWN || message == WM_KEYUP) {
    if (wparam == VK_CONTROL) impl.ctrl_held = message == WM_KEYDOWN;
  }
  if (message == WM_MOUSEMOVE || message == WM_MOUSELEAVE) {
    // Every notice ends its request: each move and each leave asks for the next hover.
    track_mouse_event(window, TME_HOVER, hover_time());
  } else if (message == WM_MOUSEHOVER) {
    if (impl.screen_system && !visual_holders_shown())
      impl.screen_system->translate_message(message, static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam));
  } else if (message == WM_KEYDOWN && wparam == VK_F9) {
    PropertyWindow& properties = property_window();
    if (properties.is_shown()) {
      properties.hide();
      properties.callback().save_all();
    } else {
      properties.show();
    }
  } else if (message == WM_KEYDOWN && wparam == 'H' && impl.ctrl_held) {
    if (GleamVisualHoldersManager* holders = visual_holders_manager()) {
      if (holders->is_shown())
        holders->hide();
      else
        holders->show();
    }
  }
  // The player's input comes through the framework (OnInputMessage), which records it in a demo
  // and brings it back from one; the rest of what the screens take comes from here.
  if (!Gleam::IsPlayerInputMessage(message)) impl.queue_input(message, wparam, lparam);
  return result;
}

bool App::OnReplayedClose() { return close_request(); }

void App::OnInputMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  m_impl->queue_input(message, wParam, lParam);
}

void App_Impl_::queue_input(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  using namespace platform;
  // While the visual editor is shown, its widget has the mouse and the keys (through the
  // framework) and the screens get nothing; the property panel keeps what it takes.
  if (screen_system && !visual_holders_shown() && !panel_takes(message, lparam) && is_input_queue_message(message))
    input_queue.push_back(WindowMessage{message, static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam)});
}

bool App_Impl_::panel_takes(uint32_t message, intptr_t lparam) const {
  using namespace platform;
  const PropertyPanel* panel = panel_library->panel();
  if (panel == nullptr || !panel->is_shown()) return false;
  if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) {
    // The wheel's point is on the screen, the buttons' in the client area.
    int px = static_cast<int16_t>(lparam & 0xFFFF);
    int py = static_cast<int16_t>((lparam >> 16) & 0xFFFF);
    if (message == WM_MOUSEWHEEL && hooked_window != Gleam::kNoWindow) screen_to_client(hooked_window, px, py);
    return px >= panel->x && px < panel->x + panel->width && py >= panel->y && py < panel->y + panel->height;
  }
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) {
    const Gleam::WidgetManager* widgets = owner.GetWidgetManager();
    for (const Gleam::WidgetContainer* w = widgets != nullptr ? widgets->focusWidget : nullptr; w != nullptr; w = w->parent)
      if (w == panel) return true;
  }
  return false;
}

ScreenSystem* App::screen_system() const { return m_impl->screen_system; }
ResourceManager* App::resource_manager() const { return m_impl->resources; }
void App::set_config_name(const std::string& name) { m_impl->config_name = name; }
void App::set_common_properties_file(const std::string& file) { m_impl->common_properties_file = file; }
void App::set_lang_properties_file(const std::string& file) { m_impl->lang_properties_file = file; }
const std::string& App::config_name() const { return m_impl->config_name; }
const std::string& App::common_properties_file() const { return m_impl->common_properties_file; }
const std::string& App::lang_properties_file() const { return m_impl->lang_properties_file; }
uint64_t App::update_step_ms() const { return m_impl->current_step; }
float App::fps() const { return m_impl->frame_timer.fps(); }
float App::frame_time() const { return m_impl->frame_timer.frame_time(); }
size_t App::queued_input_count() const { return m_impl->input_queue.size(); }
uint64_t App::steps_run() const { return m_impl->steps_run; }

std::string App::app_config_path() const { return kConfigFolder + m_impl->config_name + ".cfg.xml"; }

std::string App::default_user_config_path() const {
  return kConfigFolder + m_impl->config_name + "_user.cfg.xml";
}

bool App::save_user_config() const {
  return m_impl->configs_loaded && user_config().save(user_config_path());
}

std::string App::user_config_path() const {
  std::string name = m_impl->config_name;
  if (name.empty()) name = Gleam::GetFileName(platform::executable_path(), true);
  if (name.empty()) name = "config";
  return user_data_path("config/" + name + "_user.cfg.xml");
}

}  // namespace varok::gleam
