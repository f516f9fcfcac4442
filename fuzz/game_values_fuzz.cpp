// Numbers from outside, in the whole program. The input writes numbers into the demo skins, the
// application configuration, a level's save and the players' and results files: one inside its
// usual size, at an end (0, +-1, 4096, the ends of int), past one, NaN, an infinity, a huge or a
// negative one, at attributes and fields it chooses, or (lines "!<file> <attribute> <value>" at
// its start, as the seeds have them) at every attribute of a name. The game then starts headless
// on the software path from a copy of the data with those values and walks the campaign's
// screens with input the input chooses: the new player's question, the menu and its drawing board,
// the options, the best results, the credits, the gallery, the diary, the trophy room, the map, a
// comics page, a dialog, the garden played to its end with its results, or restored from a
// damaged save and lost, and a mini-game.
//
// What must hold: no sanitizer report; every frame within a second of the main thread's
// processor time; memory bounded (libFuzzer's own limits of a run's memory and of one
// allocation); either play or a clear error (an exception with a message), never a crash, an
// endless loop or a frozen frame; no screen that leaves by itself (the logos and the loading, a
// level's loading, its end) held past its bound; and the garden, started afresh, still won by
// clicking its objects, as a player would, whatever the skins and the configuration say.
//
// With VAROK_FUZZ_CLAIMS set (the test command's run), the run fails at its end unless every
// screen named above was shown and drawn by some input: the seeds and kept inputs reach them all.
// VAROK_FUZZ_TRACE=1 writes how far each run got.
#include <fuzzer/FuzzedDataProvider.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "Core/LevelStateIo.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/ComicsScreen.h"
#include "Gui/screens/CreditsScreen.h"
#include "Gui/screens/DiaryScreen.h"
#include "Gui/screens/GalleryScreen.h"
#include "Gui/screens/LevelCompleteScreen.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/OptionsScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/Mission.h"
#include "logic/ObjsMap.h"
#include "logic/Shape.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "main/CampaignScreen.h"
#include "main/DialogScreen.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScreenData.h"
#include "main/TrophyScreen.h"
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
namespace logic = varok::game::logic;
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

// The screens the walk claims to show and draw, and those some input has.
const char* const kClaimed[] = {"new player", "main menu",   "options",     "best results", "credits",
                                "gallery",    "diary",       "trophy room", "map",          "comics",
                                "dialog",     "level",       "level end",   "level records", "mission failed",
                                "mini-game"};
std::set<std::string>& reached() {
  // Kept past the statics' destruction: the check runs at the program's exit.
  static auto* names = new std::set<std::string>;
  return *names;
}

void check_claims() {
  std::string missing;
  for (const char* name : kClaimed)
    if (!reached().count(name)) missing += std::string(missing.empty() ? "" : ", ") + name;
  if (missing.empty()) return;
  std::fprintf(stderr, "game_values_fuzz: its inputs never showed: %s\n", missing.c_str());
  std::fflush(stderr);
  ::_exit(1);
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

// The numbers of the numeric attributes of an XML text ("12", "3;4", "0.5"): offset and length of
// each, and the attribute's name.
struct NumberAt {
  size_t at;
  size_t length;
  std::string attribute;
};
std::vector<NumberAt> numbers_of(const std::string& text) {
  static const std::regex attribute(R"re(([A-Za-z_][\w-]*)="(-?[0-9][0-9.eE+-]*(?:\s*[;,]\s*-?[0-9][0-9.eE+-]*)*)")re");
  static const std::regex number(R"(-?[0-9][0-9.eE+-]*)");
  std::vector<NumberAt> numbers;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), attribute); it != std::sregex_iterator(); ++it) {
    const size_t start = static_cast<size_t>(it->position(2));
    const std::string value = (*it)[2].str();
    for (auto n = std::sregex_iterator(value.begin(), value.end(), number); n != std::sregex_iterator(); ++n)
      numbers.push_back({start + static_cast<size_t>(n->position()), static_cast<size_t>(n->length()), (*it)[1].str()});
  }
  return numbers;
}

// Writes the chosen texts over numbers, from the back so that earlier offsets stay where they were.
std::string with_replaced(const std::string& text, const std::vector<NumberAt>& numbers,
                          std::vector<std::pair<size_t, std::string>> edits) {
  std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string out = text;
  for (const auto& [index, value] : edits) out.replace(numbers[index].at, numbers[index].length, value);
  return out;
}

// A chosen number over `count` numbers of chosen numeric attributes.
std::string with_changed_numbers(const std::string& text, FuzzedDataProvider& in, int count) {
  const std::vector<NumberAt> numbers = numbers_of(text);
  if (numbers.empty()) return text;
  std::vector<std::pair<size_t, std::string>> edits;
  for (int i = 0; i < count; ++i) {
    const size_t index = in.ConsumeIntegralInRange<size_t>(0, numbers.size() - 1);
    if (std::any_of(edits.begin(), edits.end(), [index](const auto& e) { return e.first == index; })) continue;
    edits.emplace_back(index, chosen_number(in, text.substr(numbers[index].at, numbers[index].length)));
  }
  return with_replaced(text, numbers, std::move(edits));
}

// Every number of every attribute of the name ("*": of every numeric attribute) becomes `value`.
std::string with_every_number(const std::string& text, const std::string& name, const std::string& value) {
  const std::vector<NumberAt> numbers = numbers_of(text);
  std::vector<std::pair<size_t, std::string>> edits;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (name == "*" || numbers[i].attribute == name) edits.emplace_back(i, value);
  return with_replaced(text, numbers, std::move(edits));
}

// Overwrites whole 4-byte fields of a binary file with chosen numbers, as damage at a field would.
std::string with_changed_fields(std::string bytes, FuzzedDataProvider& in, int count) {
  if (bytes.size() < 8) return bytes;
  static const uint32_t words[] = {0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x4F32D05Eu /* 3e9 */, 0x7149F2CAu /* 1e30 */,
                                   0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x00000000u, 0x45800800u /* 4097 */,
                                   0xC5800800u /* -4097 */, 0x3A83126Fu /* 0.001 */, 101u, 1000000001u};
  for (int i = 0; i < count; ++i) {
    const size_t at = in.ConsumeIntegralInRange<size_t>(0, bytes.size() - 4);
    const uint32_t word = in.ConsumeBool() ? words[in.ConsumeIntegralInRange<size_t>(0, std::size(words) - 1)]
                                           : in.ConsumeIntegral<uint32_t>();
    for (int b = 0; b < 4; ++b) bytes[at + static_cast<size_t>(b)] = static_cast<char>(word >> (8 * b));
  }
  return bytes;
}

// The lines "!<file> <attribute> <value>" at the input's start ("skins", "config"); the rest of the
// input is for the provider.
struct Directive {
  std::string file;
  std::string attribute;
  std::string value;
};
std::vector<Directive> take_directives(const uint8_t*& data, size_t& size) {
  std::vector<Directive> directives;
  while (size > 0 && data[0] == '!') {
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    const size_t length = end ? static_cast<size_t>(end - data) : size;
    const std::string line(reinterpret_cast<const char*>(data) + 1, length - 1);
    const size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b != std::string::npos) directives.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    const size_t taken = std::min(size, length + 1);
    data += taken;
    size -= taken;
  }
  return directives;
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

// A file of the per-user folder by its name; empty when the program has not written it.
std::string user_file(const fs::path& folder, const std::string& name) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->path().filename() == name) return it->path().string();
  return {};
}

// The program and what it runs in, made once: the folders, a copy of the data, and the pristine
// texts of the skins and the configuration.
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
    // The demo's configuration with every key the program declares, each missing one at its
    // default: the runs write their numbers into this text.
    config_file = program / "data/config/config.cfg.xml";
    varok::gleam::app_config().load(config_file);
    varok::gleam::app_config().sync_values();
    pristine_config = varok::gleam::app_config().to_text();
    if (std::getenv("VAROK_FUZZ_CLAIMS") != nullptr) std::atexit(check_claims);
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
  std::string config_file;
  std::string pristine_config;
  // A save of the garden in progress, made by the first run; empty before it.
  std::string pristine_save;
  std::string save_path;
  // The players' and results files as the first run left them.
  std::vector<std::pair<std::string, std::string>> pristine_player_files;
};

class Run {
 public:
  Run(World& world, FuzzedDataProvider& in) : m_world(world), m_in(in) {}

  // One frame of the program, drawn or not; what is on top is noted as shown.
  void frame(bool draw = true) {
    if (m_app->IsShutdownRequested()) throw Ended();
    input();
    m_world.clock.ms += 32;
    const double before = thread_seconds();
    m_world.watchdog.frame_started();
    m_app->HandleQueuedMessage(false);
    m_app->RunUpdate();
    if (draw) m_app->DrawFrame();
    m_world.watchdog.frame_ended();
    const double spent = thread_seconds() - before;
    if (spent > 1.0) fail("a frame took " + std::to_string(spent) + " s of processor time under " + top_name());
    if (draw) note_shown();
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
    set_flag("debug/@fast_level_loading", true);
    set_flag("debug/@fast_game_loading", true);
    to_the_menu();
    trace("menu: " + top_name());
    random_frames(m_in.ConsumeIntegralInRange(4, 24));
    menu_screens();
    if (!to_the_map()) return;
    trace("map");
    comics();
    dialog();
    if (!save_bytes.empty() && !m_world.save_path.empty()) {
      lost_level(save_bytes);
    } else {
      won_level();
    }
    back_to(&Run::on_map, 8);
    mini_game();
    frames(4);
    trace("mini-game: " + top_name());
    random_frames(m_in.ConsumeIntegralInRange(8, 40));
    trace("done after " + std::to_string(m_frames) + " frames: " + top_name());
  }

  ~Run() {
    m_world.watchdog.frame_ended();
    m_app.reset();
    for (const char* key : {"debug/@fast_level_loading", "debug/@fast_game_loading", "debug/@skip_comics",
                            "debug/@tutor_disable"})
      set_flag(key, false);
    platform::clear_messages();
  }

  struct Ended {};

 private:
  static void set_flag(const char* key, bool on) { varok::gleam::app_config().set<bool>(key, on); }

  varok::screens::Screen* top_screen() const {
    gui::ScreenSystem* screens = m_app->game_screen_system();
    return screens != nullptr ? screens->top_screen() : nullptr;
  }
  template <class T>
  T* top() const {
    return dynamic_cast<T*>(top_screen());
  }
  std::string top_name() const {
    varok::screens::Screen* shown = top_screen();
    return shown == nullptr ? std::string("no screen") : typeid(*shown).name();
  }
  bool on_menu() const { return top<gui::MainMenuScreen>() != nullptr; }
  bool on_map() const { return top<gui::CampaignScreen>() != nullptr; }

  // The claimed screen on top, shown and drawn.
  void note_shown() {
    varok::screens::Screen* shown = top_screen();
    if (shown == nullptr) return;
    const std::pair<const char*, bool> kinds[] = {
        {"new player", dynamic_cast<gui::NewPlayerScreen*>(shown) != nullptr},
        {"main menu", dynamic_cast<gui::MainMenuScreen*>(shown) != nullptr},
        {"options", dynamic_cast<gui::OptionsScreen*>(shown) != nullptr},
        {"best results", dynamic_cast<gui::BestResultsScreen*>(shown) != nullptr},
        {"credits", dynamic_cast<gui::CreditsScreen*>(shown) != nullptr},
        {"gallery", dynamic_cast<gui::GalleryScreen*>(shown) != nullptr ||
                        dynamic_cast<gui::GalleriesManagerScreen*>(shown) != nullptr},
        {"diary", dynamic_cast<gui::DiaryScreen*>(shown) != nullptr},
        {"trophy room", dynamic_cast<gui::TrophyScreen*>(shown) != nullptr},
        {"map", dynamic_cast<gui::CampaignScreen*>(shown) != nullptr},
        {"comics", dynamic_cast<gui::ComicsScreen*>(shown) != nullptr},
        {"dialog", dynamic_cast<gui::DialogScreen*>(shown) != nullptr},
        {"level", dynamic_cast<gui::GameScreen*>(shown) != nullptr},
        {"level end", dynamic_cast<gui::LevelCompleteScreen*>(shown) != nullptr},
        {"level records", dynamic_cast<gui::LevelRecordsScreen*>(shown) != nullptr},
        {"mission failed", dynamic_cast<gui::MissionFailedScreen*>(shown) != nullptr},
        {"mini-game", dynamic_cast<gui::MiniGameScreen*>(shown) != nullptr},
    };
    for (const auto& [name, is] : kinds)
      if (is) reached().insert(name);
  }

  // A screen that leaves by itself leaves within its bound: the longest effect a value may ask
  // for (a minute) at the slowest pace of play, and a margin. The updates run without their
  // frames but one in eight, as a machine that cannot keep up would run them.
  void wait_for(bool (Run::*arrived)() const, const std::string& what) {
    const double pace = varok::gleam::app_config().get<float>("debug/@game_time_k", 1.0f, varok::Range<float>{0.1f, 10.0f});
    const double bound = 90.0 / std::min(1.0, pace);
    for (double waited = 0; !(this->*arrived)(); waited += 0.032) {
      if (waited > bound) fail(what + " held the screen past its bound: " + top_name());
      frame(m_frames % 8 == 0);
    }
  }

  void send(uint32_t message, uint32_t w, int x, int y) {
    platform::send_message(m_app->GetMainWindow(), message, w, static_cast<uint32_t>((y << 16) | x));
  }
  void key(uint32_t code) {
    platform::send_message(m_app->GetMainWindow(), platform::WM_KEYDOWN, code, 0);
    platform::send_message(m_app->GetMainWindow(), platform::WM_KEYUP, code, 0xC0000000u);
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
        key(keys[m_in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)]);
        break;
      }
      case 3: send(platform::WM_RBUTTONDOWN, 2, x, y); send(platform::WM_RBUTTONUP, 0, x, y); break;
      case 4:
        // A drag, as on the drawing board.
        send(platform::WM_LBUTTONDOWN, 1, x, y);
        send(platform::WM_MOUSEMOVE, 1, m_in.ConsumeIntegralInRange(0, 1023), m_in.ConsumeIntegralInRange(0, 767));
        send(platform::WM_LBUTTONUP, 0, x, y);
        break;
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

  gui::ScreenSystem& screens() const { return *m_app->game_screen_system(); }
  gui::SessionControllerBase* controller() const {
    gui::ScreenSystem* system = m_app->game_screen_system();
    return system != nullptr ? system->session_controller().get() : nullptr;
  }
  varok::game::core::Session* session() const {
    gui::SessionControllerBase* c = controller();
    return c != nullptr ? c->session() : nullptr;
  }

  // Takes off what lies over the screen wanted; false when it is not reached. A level's pause and
  // break screens are answered, as their player would (a pop would leave the level paused).
  bool back_to(bool (Run::*arrived)() const, int most) {
    for (int i = 0; i < most && !(this->*arrived)(); ++i) {
      if (top_screen() == nullptr) return false;
      if (top<gui::GamePauseScreen>() != nullptr) {
        key(platform::VK_SPACE);
      } else if (auto* pause = top<gui::GameBreakScreen>()) {
        pause->on_cancel();
      } else {
        screens().pop();
      }
      frames(3);
    }
    return (this->*arrived)();
  }

  // Past the logos and the loading to the menu; a first run's question, or a players' file that
  // could not be read, gets a name.
  void to_the_menu() {
    frames(2);
    click(300, 200);
    wait_for(&Run::menu_or_question, "the logos and the loading");
    frames(4);
    if (top<gui::NewPlayerScreen>() != nullptr) {
      for (char16_t c : std::u16string(u"Fuzz")) platform::send_message(m_app->GetMainWindow(), platform::WM_CHAR, c, 0);
      frame();
      key(platform::VK_RETURN);
      frames(4);
    }
  }
  bool menu_or_question() const { return on_menu() || top<gui::NewPlayerScreen>() != nullptr; }

  // Each screen the menu opens, a few frames of input in it, and back.
  void menu_screens() {
    const std::pair<const char*, std::function<void(gui::MainMenuScreen&)>> walks[] = {
        {"options", [](gui::MainMenuScreen& menu) { menu.on_options(); }},
        {"best results", [](gui::MainMenuScreen& menu) { menu.on_results(); }},
        {"credits",
         [this](gui::MainMenuScreen&) { controller()->push_screen(gui::CreditsScreen::create(screens())); }},
        {"gallery", [](gui::MainMenuScreen& menu) { menu.on_gallery(); }},
        {"diary", [this](gui::MainMenuScreen&) { controller()->push_modal_screen(gui::DiaryScreen::create(screens())); }},
        {"trophy room", [](gui::MainMenuScreen& menu) { menu.on_trophy_room(); }},
    };
    for (const auto& [name, open] : walks) {
      if (!back_to(&Run::on_menu, 6) || controller() == nullptr) return;
      open(*top<gui::MainMenuScreen>());
      frames(3);
      trace(std::string(name) + ": " + top_name());
      random_frames(m_in.ConsumeIntegralInRange(2, 12));
    }
    back_to(&Run::on_menu, 6);
  }

  // From wherever the walk left it, back to the menu and on to the map, the first level taken as
  // played so that the map does not start it by itself.
  bool to_the_map() {
    varok::game::core::Session* current = session();
    if (!back_to(&Run::on_menu, 6) || current == nullptr || current->progress() == nullptr) {
      trace("no way to the map from " + top_name());
      return false;
    }
    varok::game::core::CampaignProgressBase& progress = *current->progress();
    const varok::StrDup pier("0;0");
    if (!progress.level_info(pier).complete) {
      progress.start_level(pier);
      for (int i = 0; i < 64 && !progress.level_info(pier).complete; ++i)
        progress.on_level_action_done(pier, progress.level_action_curr_index(pier));
      progress.finish_level(pier);
    }
    // The campaign's own comics on the way are skipped: the walk shows a comics page of its own.
    set_flag("debug/@skip_comics", true);
    top<gui::MainMenuScreen>()->on_play();
    for (int i = 0; i < 40 && !on_map(); ++i) {
      if (auto* ask = top<gui::ContinueSavedGameScreen>()) ask->answer(1);
      frame();
    }
    set_flag("debug/@skip_comics", false);
    if (!on_map()) trace("the map does not open: " + top_name());
    return on_map();
  }

  void comics() {
    if (controller() == nullptr) return;
    controller()->push_screen(gui::ComicsScreen::create(screens(), "data/gui/comics/study", "menu/comics/study", [] {}));
    frames(3);
    trace("comics: " + top_name());
    random_frames(m_in.ConsumeIntegralInRange(2, 12));
    back_to(&Run::on_map, 4);
  }

  void dialog() {
    if (controller() == nullptr || m_app->screens_data_cache() == nullptr) return;
    auto data = std::make_shared<gui::DialogScreenData>(screens(), gui::string_from_default(), "intro");
    m_app->screens_data_cache()->request(data);
    std::shared_ptr<gui::BasicScreen> screen = m_app->screens_data_cache()->take_screen(data);
    if (screen) controller()->push_modal_screen(screen);
    frames(3);
    trace("dialog: " + top_name());
    random_frames(m_in.ConsumeIntegralInRange(2, 12));
    back_to(&Run::on_map, 4);
  }

  gui::GameScreen* open_garden() {
    auto* map = top<gui::CampaignScreen>();
    if (map == nullptr) return nullptr;
    platform::srand(m_in.ConsumeIntegral<uint32_t>());
    std::shared_ptr<gui::GameScreen> screen = gui::open_campaign_level(screens(), map->campaign_manager(), "garden");
    if (screen) controller()->push_screen(screen);
    frames(3);
    return top<gui::GameScreen>();
  }

  // The garden afresh, played as a player would: each object the panel asks for clicked where it
  // shows. Whatever the skins and the configuration say, the garden is won, and its end and its
  // results follow.
  void won_level() {
    // The lessons would stop the clicks for their hints: they are no part of what is proved here.
    set_flag("debug/@tutor_disable", true);
    gui::GameScreen* level = open_garden();
    if (level == nullptr) {
      // A players' file damaged where the campaign reads it may take the map another way.
      trace("no level: " + top_name());
      return;
    }
    trace("level");
    if (m_world.pristine_save.empty()) keep_the_save(*level);
    gui::GameDesktop& desktop = level->desktop();
    logic::Game& game = desktop.game();
    const std::shared_ptr<logic::TaskList> list = game.task_list();
    if (!list || !game.mission()) fail("the garden has no task list or mission");
    for (int round = 0; round < 12 && list->elements_left() > 0; ++round) {
      for (uint32_t i = 0; i < list->size(); ++i) {
        if (!list->is_shown(i) || list->is_element_done(i)) continue;
        const std::vector<logic::TaskElementVariant> variants = logic::task_element_objs_variants(game, *list, i);
        if (variants.empty()) fail("element " + std::to_string(i) + " of the garden has no object");
        for (const logic::TaskElementObj& entry : variants.front()) take(desktop, *entry.obj, i);
      }
      frames(4);
    }
    if (game.mission()->status() != logic::Mission::completed)
      fail("the garden is not won with every object it asks for taken");
    set_flag("debug/@tutor_disable", false);
    wait_for(&Run::level_ended, "the garden's end");
    trace("level end: " + top_name());
    random_frames(m_in.ConsumeIntegralInRange(2, 8));
    if (auto* complete = top<gui::LevelCompleteScreen>(); complete != nullptr && controller() != nullptr) {
      controller()->push_modal_screen(gui::LevelRecordsScreen::create(screens(), varok::StrDup("0;1")));
      frames(3);
      trace("level records: " + top_name());
      random_frames(m_in.ConsumeIntegralInRange(2, 8));
    }
  }
  bool level_ended() const { return top<gui::LevelCompleteScreen>() != nullptr || on_map(); }

  // A click where the object is the top one, through the play field, as the player's would be.
  void take(gui::GameDesktop& desktop, logic::MaterialObj& obj, uint32_t element) {
    logic::Game& game = desktop.game();
    if (!obj.shape()) frames(2);
    if (!obj.shape()) fail("an object of element " + std::to_string(element) + " has no picture");
    const logic::RectF box = obj.shape()->box();
    for (float y = box.top; y < box.bottom; y += 2) {
      for (float x = box.left; x < box.right; x += 2) {
        if (game.objs_map().find_obj(game, {x, y}).lock().get() != &obj) continue;
        desktop.set_cursor_pos({static_cast<int>(x), static_cast<int>(y)});
        frame();
        desktop.on_select_press();
        frames(2);
        return;
      }
    }
    fail("no point of an object of element " + std::to_string(element) + " takes it");
  }

  // The first run keeps a save of the garden as it starts, for later runs to damage.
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

  // The garden from a damaged save: played a while, then lost.
  void lost_level(const std::string& save_bytes) {
    fs::create_directories(fs::path(m_world.save_path).parent_path());
    write_text(m_world.save_path, save_bytes);
    gui::GameScreen* level = open_garden();
    if (level == nullptr) return;
    trace("level from a damaged save");
    random_frames(m_in.ConsumeIntegralInRange(10, 60));
    // What the random input opened over the level goes; the level, still running, is lost.
    if (!back_to(&Run::on_level, 4)) return;
    logic::Game& game = top<gui::GameScreen>()->desktop().game();
    if (game.mission() && game.mission()->status() == logic::Mission::in_progress) {
      game.mission()->fail();
      wait_for(&Run::level_lost, "the lost garden's end");
    }
    random_frames(m_in.ConsumeIntegralInRange(4, 30));
    trace("end: " + top_name());
  }
  bool on_level() const { return top<gui::GameScreen>() != nullptr; }
  bool level_lost() const { return top<gui::MissionFailedScreen>() != nullptr || level_ended(); }

  void mini_game() {
    if (controller() == nullptr) return;
    static const std::pair<int, const char*> kinds[] = {
        {gui::mini_game_puzzle, "pantry_puzzle"},     {gui::mini_game_gears, "attic_gears"},
        {gui::mini_game_match_lines, "orchard_match_lines"}, {gui::mini_game_pipe, "cellar_pipes"},
        {gui::mini_game_radio, "study_radio"},        {gui::mini_game_walk, "loft_walk"},
        {gui::mini_game_puzzle_rotation, "orchard_rotation"}, {gui::mini_game_pick_lock, "twins_pick_lock"},
    };
    const auto& [type, key] = kinds[m_in.ConsumeIntegralInRange<size_t>(0, std::size(kinds) - 1)];
    std::shared_ptr<gui::MiniGameScreen> screen = gui::make_mini_game_screen(gui::make_mini_game_screen_data(type, key));
    if (screen) controller()->push_modal_screen(screen);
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
  const std::vector<Directive> directives = take_directives(data, size);
  FuzzedDataProvider in(data, size);
  // The skins and the configuration: a few numbers changed in each, the rest as the demo has them.
  for (size_t i = 0; i < world.skin_files.size(); ++i) {
    std::string text = with_changed_numbers(world.pristine_skins[i], in, in.ConsumeIntegralInRange(0, 6));
    for (const Directive& d : directives)
      if (d.file == "skins") text = with_every_number(text, d.attribute, d.value);
    write_text(world.skin_files[i], text);
  }
  std::string config = with_changed_numbers(world.pristine_config, in, in.ConsumeIntegralInRange(0, 6));
  for (const Directive& d : directives)
    if (d.file == "config") config = with_every_number(config, d.attribute, d.value);
  write_text(world.config_file, config);
  // The players' and results files, from the second run on: a few fields damaged. What earlier
  // runs kept aside goes, or the names a file is kept aside under would pile up.
  std::vector<fs::path> kept_aside;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(world.user.path(), error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    if (it->path().filename().string().find(".damaged") != std::string::npos) kept_aside.push_back(it->path());
  for (const fs::path& path : kept_aside) fs::remove_all(path, error);
  for (const auto& [path, bytes] : world.pristine_player_files)
    write_text(path, with_changed_fields(bytes, in, in.ConsumeIntegralInRange(0, 3)));
  const std::string save = in.ConsumeBool() ? with_changed_fields(world.pristine_save, in, in.ConsumeIntegralInRange(0, 4))
                                            : std::string();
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
  if (world.pristine_player_files.empty()) {
    for (const char* name : {"profiles.dat", "results.bin", "stats.dat"}) {
      const std::string path = user_file(world.user.path(), name);
      if (!path.empty()) world.pristine_player_files.emplace_back(path, read_text(path));
    }
  }
  return 0;
}
