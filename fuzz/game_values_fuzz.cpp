// Numbers from outside, in the whole program. The input chooses numeric attributes of the demo
// skins and fields of a level's save and writes a number into each: one inside its usual size, at
// an end (0, +-1, 4096, the ends of int), past one, NaN, an infinity, a huge or a negative one.
// The game then starts headless on the software path, from a copy of the data with those values,
// and plays a few hundred frames of random input (chosen by the input too) through the main menu,
// a demo level restored from the save, the level's end and a mini-game.
//
// What must hold: no sanitizer report; every frame within a second of the main thread's
// processor time; memory bounded (libFuzzer's own limits of a run's memory and of one
// allocation); and either play or a clear error (an exception with a message) - never a crash,
// an endless loop or a frozen frame.
#include <fuzzer/FuzzedDataProvider.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "Core/LevelStateIo.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/play/GameDesktop.h"
#include "logic/Game.h"
#include "logic/Mission.h"
#include "main/CampaignScreen.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "main/ScreenData.h"
#include "main/MiniGameScreen.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "support/CampaignLevels.h"
#include "support/GameProgram.h"
#include "support/HeadlessRun.h"
#include "support/ManualClock.h"
#include "support/NoDirect3D.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
namespace gui = varok::game::gui;
using testing_support::ProgramInItsFolder;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "game_values_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

// VAROK_FUZZ_TRACE=1 writes how far each run got.
void trace(const std::string& what) {
  static const bool on = std::getenv("VAROK_FUZZ_TRACE") != nullptr;
  if (on) std::fprintf(stderr, "game_values_fuzz: %s\n", what.c_str());
}

double thread_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A number's text of the kind the input asks for, in the neighbourhood of the one it replaces.
std::string chosen_number(FuzzedDataProvider& in, const std::string& old) {
  static const char* const ends[] = {"0", "1", "-1", "4096", "-4096", "60", "2147483647", "-2147483648", "255"};
  static const char* const past[] = {"4097", "-4097", "61", "256", "1e6", "2147483648", "-2147483649", "4294967295"};
  static const char* const special[] = {"nan", "inf", "-inf", "NaN", "1e30", "-1e30", "3e9", "16777217",
                                        "0.001", "1e-10", "-0.001", "-2000000000"};
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: {
      // Inside: the old number scaled a little, as an author's edit would be.
      const double value = std::strtod(old.c_str(), nullptr) * in.ConsumeFloatingPointInRange(0.25, 4.0);
      const bool whole = old.find_first_of(".eE") == std::string::npos;
      return whole ? std::to_string(static_cast<long long>(value)) : std::to_string(value);
    }
    case 1: return ends[in.ConsumeIntegralInRange<size_t>(0, std::size(ends) - 1)];
    case 2: return past[in.ConsumeIntegralInRange<size_t>(0, std::size(past) - 1)];
    default: return special[in.ConsumeIntegralInRange<size_t>(0, std::size(special) - 1)];
  }
}

// Writes a chosen number over one number of a chosen numeric attribute ("12", "3;4", "0.5").
std::string with_changed_numbers(const std::string& text, FuzzedDataProvider& in, int count) {
  static const std::regex attribute(R"re(([A-Za-z_][\w-]*)="(-?[0-9][0-9.eE+-]*(?:\s*[;,]\s*-?[0-9][0-9.eE+-]*)*)")re");
  std::vector<std::pair<size_t, size_t>> numbers;  // offset and length of each number
  for (auto it = std::sregex_iterator(text.begin(), text.end(), attribute); it != std::sregex_iterator(); ++it) {
    const size_t start = static_cast<size_t>(it->position(2));
    const std::string value = (*it)[2].str();
    static const std::regex number(R"(-?[0-9][0-9.eE+-]*)");
    for (auto n = std::sregex_iterator(value.begin(), value.end(), number); n != std::sregex_iterator(); ++n)
      numbers.emplace_back(start + static_cast<size_t>(n->position()), static_cast<size_t>(n->length()));
  }
  if (numbers.empty()) return text;
  std::vector<std::pair<size_t, std::string>> edits;
  for (int i = 0; i < count; ++i) {
    const auto [at, length] = numbers[in.ConsumeIntegralInRange<size_t>(0, numbers.size() - 1)];
    if (std::any_of(edits.begin(), edits.end(), [at = at](const auto& e) { return e.first == at; })) continue;
    edits.emplace_back(at, chosen_number(in, text.substr(at, length)));
  }
  // From the back, so that earlier offsets stay where they were.
  std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string out = text;
  for (const auto& [at, value] : edits) {
    const auto match = std::find_if(numbers.begin(), numbers.end(), [at = at](const auto& n) { return n.first == at; });
    out.replace(at, match->second, value);
  }
  return out;
}

// Overwrites whole 4-byte fields of a save with chosen numbers, as damage at a field would.
std::string with_changed_fields(std::string bytes, FuzzedDataProvider& in, int count) {
  if (bytes.size() < 8) return bytes;
  static const uint32_t words[] = {0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x4F32D05Eu /* 3e9 */, 0x7149F2CAu /* 1e30 */,
                                   0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x00000000u, 0x45800800u /* 4097 */,
                                   0xC5800800u /* -4097 */, 0x3A83126Fu /* 0.001 */};
  for (int i = 0; i < count; ++i) {
    const size_t at = in.ConsumeIntegralInRange<size_t>(0, bytes.size() - 4);
    const uint32_t word = in.ConsumeBool() ? words[in.ConsumeIntegralInRange<size_t>(0, std::size(words) - 1)]
                                           : in.ConsumeIntegral<uint32_t>();
    for (int b = 0; b < 4; ++b) bytes[at + static_cast<size_t>(b)] = static_cast<char>(word >> (8 * b));
  }
  return bytes;
}

// A frame that never returns (an endless loop on a bad value) is caught here, long before
// libFuzzer's own time-out of twenty minutes: half a minute of wall time for one frame is far past
// any loaded machine's slowest.
class Watchdog {
 public:
  Watchdog() : m_thread([this] { watch(); }) {}
  ~Watchdog() {
    m_stop = true;
    m_thread.join();
  }
  void frame_started(int64_t limit_ms = 30000) {
    m_limit_ms = limit_ms;
    m_started_ms = now_ms();
  }
  void frame_ended() { m_started_ms = 0; }

 private:
  static int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void watch() {
    while (!m_stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      const int64_t started = m_started_ms;
      if (started != 0 && now_ms() - started > m_limit_ms)
        fail("a frame (or the start) has not ended after " + std::to_string(m_limit_ms / 1000) + " s");
    }
  }
  std::atomic<int64_t> m_started_ms{0};
  std::atomic<int64_t> m_limit_ms{30000};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// The program and what it runs in, made once: the folders, a copy of the data, and the pristine
// texts of the skins.
struct World {
  World() {
    // The repository's data by its full path: ctest runs the target from a folder of its own.
    ::setenv("VAROK_TEST_DATA", VAROK_TEST_DATA_FOLDER, 0);
    testing_support::MakeProgramFolder(program);
    // The fuzzer's own paths (given relative on a command line) stay valid between runs.
    platform::set_current_folder(original_folder);
    platform::set_clock(&clock);
    skin_files = {program / "data/skin_en.xml", program / "data/common_skin.xml"};
    for (const std::string& file : skin_files) pristine_skins.push_back(read_text(file));
  }

  std::string original_folder = platform::current_folder();
  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
  testing_support::ManualClock clock{1000, testing_support::ManualClock::Sleep::StandsStill};
  testing_support::NoDirect3D no_direct3d;
  Watchdog watchdog;
  std::vector<std::string> skin_files;
  std::vector<std::string> pristine_skins;
  // A save of the pier in progress, made by the first run; empty before it.
  std::string pristine_save;
  std::string save_path;
};

class Run {
 public:
  Run(World& world, FuzzedDataProvider& in) : m_world(world), m_in(in) {}

  void frame() {
    if (m_app->IsShutdownRequested()) throw Ended();
    input();
    m_world.clock.ms += 32;
    const double before = thread_seconds();
    m_world.watchdog.frame_started();
    m_app->HandleQueuedMessage(false);
    m_app->RunUpdate();
    m_app->DrawFrame();
    m_world.watchdog.frame_ended();
    const double spent = thread_seconds() - before;
    if (spent > 1.0) fail("a frame took " + std::to_string(spent) + " s of processor time under " + top_name());
    ++m_frames;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }

  // The whole run; an exception that names what went wrong is the clear error a bad value may give.
  void play(const std::string& save_bytes) {
    m_app = std::make_unique<ProgramInItsFolder>();
    // The start reads every skin and loads the first resources: longer than a frame, but bounded.
    m_world.watchdog.frame_started(120000);
    m_app->Init();
    m_world.watchdog.frame_ended();
    varok::gleam::app_config().set<bool>("debug/@fast_level_loading", true);
    varok::gleam::app_config().set<bool>("debug/@fast_game_loading", true);
    to_the_menu();
    trace("menu: " + top_name());
    random_frames(30);
    if (!to_the_map()) return;
    trace("map");
    if (!save_bytes.empty() && !m_world.save_path.empty()) {
      fs::create_directories(fs::path(m_world.save_path).parent_path());
      write_text(m_world.save_path, save_bytes);
    }
    gui::GameScreen* level = open_level();
    if (level == nullptr) return;
    trace(std::string("level") + (save_bytes.empty() ? "" : " from a damaged save"));
    if (m_world.pristine_save.empty()) keep_the_save(*level);
    random_frames(70);
    // The level's end: failed at once when it still runs, then played on through its screens.
    if (auto* game = top<gui::GameScreen>(); game != nullptr && game->desktop().game().mission())
      game->desktop().game().mission()->fail();
    random_frames(50);
    trace("end: " + top_name());
    mini_game();
    frames(4);
    trace("mini-game: " + top_name());
    random_frames(50);
    trace("done after " + std::to_string(m_frames) + " frames: " + top_name());
  }

  ~Run() {
    m_world.watchdog.frame_ended();
    m_app.reset();
    varok::gleam::app_config().set<bool>("debug/@fast_level_loading", false);
    varok::gleam::app_config().set<bool>("debug/@fast_game_loading", false);
    varok::gleam::app_config().set<bool>("debug/@skip_comics", false);
    platform::clear_messages();
  }

  struct Ended {};

 private:
  template <class T>
  T* top() const {
    gui::ScreenSystem* screens = m_app->game_screen_system();
    return screens != nullptr ? dynamic_cast<T*>(screens->top_screen()) : nullptr;
  }
  std::string top_name() const {
    gui::ScreenSystem* screens = m_app->game_screen_system();
    varok::screens::Screen* shown = screens != nullptr ? screens->top_screen() : nullptr;
    return shown == nullptr ? std::string("no screen") : typeid(*shown).name();
  }

  void send(uint32_t message, uint32_t w, int x, int y) {
    platform::send_message(m_app->GetMainWindow(), message, w, static_cast<uint32_t>((y << 16) | x));
  }

  // One frame's input: mostly a move, sometimes a click, now and then a key.
  void input() {
    if (m_random_input == 0) return;
    --m_random_input;
    const int x = m_in.ConsumeIntegralInRange(0, 1023), y = m_in.ConsumeIntegralInRange(0, 767);
    switch (m_in.ConsumeIntegralInRange(0, 9)) {
      case 0:
      case 1:
        send(platform::WM_LBUTTONDOWN, 1, x, y);
        send(platform::WM_LBUTTONUP, 0, x, y);
        break;
      case 2: {
        static const uint32_t keys[] = {platform::VK_ESCAPE, platform::VK_RETURN, platform::VK_SPACE, 'A', 'P'};
        const uint32_t key = keys[m_in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)];
        platform::send_message(m_app->GetMainWindow(), platform::WM_KEYDOWN, key, 0);
        platform::send_message(m_app->GetMainWindow(), platform::WM_KEYUP, key, 0xC0000000u);
        break;
      }
      case 3: send(platform::WM_RBUTTONDOWN, 2, x, y); send(platform::WM_RBUTTONUP, 0, x, y); break;
      default: send(platform::WM_MOUSEMOVE, 0, x, y); break;
    }
  }
  void random_frames(int count) {
    m_random_input = count;
    frames(count);
    m_random_input = 0;
  }
  void click(int x, int y) {
    send(platform::WM_MOUSEMOVE, 0, x, y);
    frame();
    send(platform::WM_LBUTTONDOWN, 1, x, y);
    send(platform::WM_LBUTTONUP, 0, x, y);
    frames(2);
  }

  // Past the logos and the loading to the menu; a first run's question gets a name.
  void to_the_menu() {
    frames(2);
    click(300, 200);
    for (int i = 0; i < 200 && top<gui::MainMenuScreen>() == nullptr && top<gui::NewPlayerScreen>() == nullptr; ++i)
      frame();
    frames(20);
    if (top<gui::NewPlayerScreen>() != nullptr) {
      for (char16_t c : std::u16string(u"Fuzz")) platform::send_message(m_app->GetMainWindow(), platform::WM_CHAR, c, 0);
      frame();
      platform::send_message(m_app->GetMainWindow(), platform::WM_KEYDOWN, platform::VK_RETURN, 0);
      platform::send_message(m_app->GetMainWindow(), platform::WM_KEYUP, platform::VK_RETURN, 0xC0000000u);
      frames(4);
    }
  }

  varok::game::core::Session* session() const {
    gui::ScreenSystem* screens = m_app->game_screen_system();
    auto controller = screens != nullptr ? screens->session_controller() : nullptr;
    return controller != nullptr ? controller->session() : nullptr;
  }

  // From wherever the random input left it, back to the menu and on to the map, the first level
  // taken as played so that the map does not start it by itself.
  bool to_the_map() {
    for (int i = 0; i < 6 && top<gui::MainMenuScreen>() == nullptr; ++i) {
      platform::send_message(m_app->GetMainWindow(), platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
      platform::send_message(m_app->GetMainWindow(), platform::WM_KEYUP, platform::VK_ESCAPE, 0xC0000000u);
      frames(10);
    }
    varok::game::core::Session* current = session();
    if (top<gui::MainMenuScreen>() == nullptr || current == nullptr || current->progress() == nullptr) return false;
    varok::game::core::CampaignProgressBase& progress = *current->progress();
    const varok::StrDup pier("0;0");
    if (!progress.level_info(pier).complete) {
      progress.start_level(pier);
      for (int i = 0; i < 64 && !progress.level_info(pier).complete; ++i)
        progress.on_level_action_done(pier, progress.level_action_curr_index(pier));
      progress.finish_level(pier);
    }
    varok::gleam::app_config().set<bool>("debug/@skip_comics", true);
    click(512, 320);
    varok::gleam::app_config().set<bool>("debug/@skip_comics", false);
    for (int i = 0; i < 40 && top<gui::CampaignScreen>() == nullptr; ++i) {
      if (auto* ask = top<gui::ContinueSavedGameScreen>()) ask->answer(1);
      frame();
    }
    return top<gui::CampaignScreen>() != nullptr;
  }

  gui::GameScreen* open_level() {
    auto* map = top<gui::CampaignScreen>();
    if (map == nullptr) return nullptr;
    platform::srand(m_in.ConsumeIntegral<uint32_t>());
    std::shared_ptr<gui::GameScreen> screen =
        gui::open_campaign_level(*m_app->game_screen_system(), map->campaign_manager(), "garden");
    if (screen) m_app->game_screen_system()->session_controller()->push_screen(screen);
    frames(3);
    return top<gui::GameScreen>();
  }

  // The first run keeps a save of the level as it starts, for later runs to damage.
  void keep_the_save(gui::GameScreen& level) {
    gui::GameDesktop& desktop = level.desktop();
    varok::game::core::Session* current = session();
    if (current == nullptr) return;
    const std::string path = current->saved_game_path(desktop.level_info().level_action_id.level_id.str());
    if (path.empty() || !desktop.save_level()) return;
    m_world.save_path = path;
    m_world.pristine_save = read_text(path);
    fs::remove(path);
  }

  void mini_game() {
    gui::ScreenSystem* screens = m_app->game_screen_system();
    if (screens == nullptr || screens->session_controller() == nullptr) return;
    static const std::pair<int, const char*> kinds[] = {
        {gui::mini_game_puzzle, "pantry_puzzle"},     {gui::mini_game_gears, "attic_gears"},
        {gui::mini_game_match_lines, "orchard_match_lines"}, {gui::mini_game_pipe, "cellar_pipes"},
        {gui::mini_game_radio, "study_radio"},        {gui::mini_game_walk, "loft_walk"},
        {gui::mini_game_puzzle_rotation, "orchard_rotation"}, {gui::mini_game_pick_lock, "twins_pick_lock"},
    };
    const auto& [type, key] = kinds[m_in.ConsumeIntegralInRange<size_t>(0, std::size(kinds) - 1)];
    std::shared_ptr<gui::MiniGameScreen> screen = gui::make_mini_game_screen(gui::make_mini_game_screen_data(type, key));
    if (screen) screens->session_controller()->push_modal_screen(screen);
  }

  World& m_world;
  FuzzedDataProvider& m_in;
  std::unique_ptr<ProgramInItsFolder> m_app;
  int m_random_input = 0;
  int m_frames = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libFuzzer's first, empty input would cost a whole run of the game for nothing the seeds do
  // not cover: the test command's short run affords its seeds and kept inputs and little else.
  if (size == 0) return 0;
  static World world;
  FuzzedDataProvider in(data, size);
  // The skins: a few numbers changed in each, the rest as the demo has them.
  for (size_t i = 0; i < world.skin_files.size(); ++i)
    write_text(world.skin_files[i], with_changed_numbers(world.pristine_skins[i], in, in.ConsumeIntegralInRange(0, 6)));
  const std::string save = with_changed_fields(world.pristine_save, in, in.ConsumeIntegralInRange(0, 4));
  // The program runs in its own folder, as from its executable's; the fuzzer's is given back after.
  struct InProgramFolder {
    explicit InProgramFolder(const World& w) : world(w) { platform::set_current_folder(world.program.path()); }
    ~InProgramFolder() { platform::set_current_folder(world.original_folder); }
    const World& world;
  } in_program_folder(world);
  try {
    Run run(world, in);
    run.play(save);
  } catch (const Run::Ended&) {
    // The random input closed the program: play that ended as a player may end it.
  } catch (const std::exception& e) {
    trace(std::string("clear error: ") + e.what());
    if (std::string(e.what()).empty()) fail("an error without a message");
  }
  return 0;
}
