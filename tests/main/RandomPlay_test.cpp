// The whole real program played from its logos by random but plausible input, over many seeds:
// clicks on the top screen's controls and on the play field's objects (half of those on what the
// level asks for), clicks, right and double clicks and drags anywhere, keys (Escape, Enter, Space,
// the arrows, Tab, the F-keys that need no cheating, letters typed into a name field), the mouse
// wheel and the focus lost and gained. Each run of the program lives in a child process forked
// before the program object exists, and plays its share of the seed's kUpdatesPerSeed updates; in
// odd seeds the first run kills itself (SIGKILL, no cleanup) at a random update, between two
// updates as a kill from outside would find it (kills in the middle of a save are
// KilledWhileSaving_test's), and every later run starts the program again on the same folders.
// Besides the seeds that start from the logos, where random input seldom gets past the first level,
// seeds start their first run on the campaign map of a player whose open places stand at their
// first mini-game (the chapters before complete), and at each of the campaign's fourteen mini-game
// actions, reached straight through the menu, the player's progress and the map's campaign
// manager: random input then enters mini-games from the map as a player does, and plays every
// one. Their updates count from there.
// Every seed checks:
// - each run ends as planned: a run that dies of anything but the planned kill (a sanitizer's
//   abort, a crash, an exception), leaks or reports a failure fails the seed;
// - the program never looks frozen: after a click on a button of the top screen, within
//   kFrozenUpdates updates (about three seconds of game time) the frame, the stack of screens or
//   the level's clock differs from what it was before the button was pressed. A button whose click
//   shows nothing at all for that long, on a screen that has stopped moving, is what a player
//   takes for a hung program; input that keeps arriving and changes anything clears it. One click
//   is watched at a time, at most one every kWatchGapUpdates, its frames read every
//   kFrozenSampleUpdates: reading a frame back costs more than an update;
// - the program writes nothing outside its per-user folders: its own folder (the test binary's,
//   which it takes for its executable's; its log file aside), the folder it runs in (its copy of
//   the data) and the home folder are the same after the seed as before;
// - what a run had saved is there when the program starts again: the players, the levels complete
//   and the level actions done as they were at the last save of the players' file (or as they
//   were at a run's clean end). A player or a complete level that the killed run had held for
//   kAgedUpdates updates must be back too: only the last moments before a kill may be lost.
//
// One seed alone, with every step of its input (and the run's processor seconds) on standard
// error:
//   VAROK_RANDOM_PLAY_TRACE=1 main_test --gtest_filter='EachSeed/RandomPlayTest.FromTheLogos/Seed5'
// Other seeds (a range), and longer plays, through the disabled test:
//   VAROK_RANDOM_PLAY_SEEDS=100-140 VAROK_RANDOM_PLAY_UPDATES=3000 main_test \
//     --gtest_also_run_disabled_tests --gtest_filter='RandomPlaySeedsTest.*'
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cxxabi.h>

#include <cctype>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/LevelActions.h"
#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "Core/StreamFile.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/app/GleamAppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/Slider.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjsMap.h"
#include "logic/Shape.h"
#include "logic/TaskList.h"
#include "main/CampaignScreen.h"
#include "main/GameApp.h"
#include "main/MiniGameScreen.h"
#include "main/GameScreen.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/gui/BasicScreen.h"
#include "support/GameProgram.h"
#include "support/HeadlessRun.h"
#include "support/ManualClock.h"
#include "support/MiniGameActions.h"
#include "support/NoDirect3D.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VAROK_RANDOM_PLAY_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VAROK_RANDOM_PLAY_LEAK_CHECK 1
#endif
#ifdef VAROK_RANDOM_PLAY_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {
namespace random_play {

namespace fs = std::filesystem;
namespace gui = varok::game::gui;
namespace core = varok::game::core;
namespace logic = varok::game::logic;

// The updates a seed plays over all its runs (the eight seeds cost 75 to 90 processor seconds in
// the sanitizer build), and the runs at most.
constexpr int kUpdatesPerSeed = 500;
constexpr int kRunsPerSeed = 3;
// See the frozen-frame rule above: 96 updates of 32 ms.
constexpr int kFrozenUpdates = 96;
constexpr int kFrozenSampleUpdates = 8;
constexpr int kWatchGapUpdates = 32;
// See the saved-progress rule above: 150 updates of 32 ms, about five seconds.
constexpr int kAgedUpdates = 150;
// How often the facts' ages are brought up to date between saves.
constexpr int kFactSampleUpdates = 30;

// A child's exit code when the machine has no video driver: the seed is skipped.
constexpr int kNoVideo = 77;

// Where a seed's first run begins its random input: at the logos, on the map (map_start), or at one
// of the mini-game actions (kMiniGameActions[start - kAtAMiniGame]).
constexpr int kFromTheLogos = -2;
constexpr int kOnTheMap = -1;
constexpr int kAtAMiniGame = 0;

// The campaign's mini-game actions: a level and the index of its action.
struct MiniGameAction {
  const char* level;
  uint32_t index;
  const char* name;
};
constexpr MiniGameAction kMiniGameActions[] = {
    {"1;0", 1, "Puzzle"},        {"1;0", 2, "RestorePlaces"}, {"1;1", 2, "Radio"},    {"1;1", 3, "Associations"},
    {"1;2", 1, "MatchLines"},    {"1;2", 2, "Rotation"},      {"1;3", 1, "Pipes"},    {"1;3", 2, "PipeMove"},
    {"2;0", 1, "Gears"},         {"2;0", 2, "CombinationLock"}, {"2;1", 1, "PickLock"}, {"2;1", 2, "Carving"},
    {"2;2", 1, "Walk"},          {"2;2", 2, "BoardRecovery"},
};

// What a run plays: `updates` updates from its start, the first `kill_at` of them when that is not
// negative.
struct RunPlan {
  unsigned seed = 0;
  int run = 0;
  int updates = 0;
  int kill_at = -1;
  int start = kFromTheLogos;
};

// The generator the game's formulas assume (DESIGN.md: the C runtime's, as platform::rand has
// it), with a state of its own: the program seeds the shared one from its clock as it starts, and
// the input drawn from that one would be the same in every seed from then on.
class Dice {
 public:
  explicit Dice(uint32_t seed) : m_state(seed) {}
  int next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
  }

 private:
  uint32_t m_state;
};

// A type's name as the source writes it.
std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : type.name();
  std::free(name);
  return text;
}

// The facts of the players' progress that a restart must find again.
struct Facts {
  std::set<std::string> players;
  // (player, level)
  std::set<std::pair<std::string, std::string>> complete;
  // (player, level) -> the index of the level action due next.
  std::map<std::pair<std::string, std::string>, int> actions;

  bool empty() const { return players.empty() && complete.empty() && actions.empty(); }
};

// Lines of the report file: "player\t<name>", "complete\t<name>\t<level>",
// "action\t<name>\t<level>\t<index>".
std::string FactLines(const Facts& facts) {
  std::string text;
  for (const std::string& name : facts.players) text += "player\t" + name + "\n";
  for (const auto& [name, level] : facts.complete) text += "complete\t" + name + "\t" + level + "\n";
  for (const auto& [key, index] : facts.actions)
    text += "action\t" + key.first + "\t" + key.second + "\t" + std::to_string(index) + "\n";
  return text;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = line.find('\t'); at != std::string::npos; at = line.find('\t', from)) {
    parts.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  parts.push_back(line.substr(from));
  return parts;
}

bool AddFactLine(Facts& facts, const std::string& line) {
  const std::vector<std::string> parts = SplitTabs(line);
  if (parts[0] == "player" && parts.size() == 2) {
    facts.players.insert(parts[1]);
  } else if (parts[0] == "complete" && parts.size() == 3) {
    facts.complete.insert({parts[1], parts[2]});
  } else if (parts[0] == "action" && parts.size() == 4) {
    facts.actions[{parts[1], parts[2]}] = std::atoi(parts[3].c_str());
  } else {
    return false;
  }
  return true;
}

// What a restart must find, from the report of the runs before it: the facts of the last block
// written at a save or at a clean end, with the aged facts of a kill after it.
Facts ExpectedFacts(const std::string& report) {
  Facts expected;
  std::istringstream lines(report);
  std::string line;
  Facts* block = nullptr;
  Facts reading;
  while (std::getline(lines, line)) {
    if (line.rfind("saved\t", 0) == 0 || line.rfind("final\t", 0) == 0) {
      expected = Facts{};
      block = &expected;
    } else if (line.rfind("aged\t", 0) == 0) {
      block = &expected;
    } else if (line == "end") {
      block = nullptr;
    } else if (block != nullptr) {
      AddFactLine(*block, line);
    }
  }
  return expected;
}

// What the given facts lack of the expected ones, one line each.
std::string Missing(const Facts& expected, const Facts& found) {
  std::string missing;
  for (const std::string& name : expected.players)
    if (!found.players.count(name)) missing += "  the player \"" + name + "\"\n";
  for (const auto& key : expected.complete)
    if (!found.complete.count(key)) missing += "  \"" + key.first + "\" has level " + key.second + " complete\n";
  for (const auto& [key, index] : expected.actions) {
    const auto it = found.actions.find(key);
    const int now = it == found.actions.end() ? 0 : it->second;
    if (now < index && !found.complete.count(key))
      missing += "  \"" + key.first + "\" is at action " + std::to_string(index) + " of level " + key.second +
                 " (found " + std::to_string(now) + ")\n";
  }
  return missing;
}

// A file's size and time of change, by its path under the folder (recursively or not).
std::map<std::string, std::pair<uintmax_t, int64_t>> Snapshot(const fs::path& folder, bool recursive) {
  std::map<std::string, std::pair<uintmax_t, int64_t>> files;
  std::error_code ec;
  auto add = [&](const fs::directory_entry& entry) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0) return;
    const int64_t changed = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    files[fs::relative(entry.path(), folder, ec).string()] = {S_ISDIR(info.st_mode) ? 0 : static_cast<uintmax_t>(info.st_size),
                                                                S_ISDIR(info.st_mode) ? 0 : changed};
  };
  if (recursive) {
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) add(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(folder, ec)) add(entry);
  }
  return files;
}

std::string SnapshotChanges(const std::map<std::string, std::pair<uintmax_t, int64_t>>& before,
                            const std::map<std::string, std::pair<uintmax_t, int64_t>>& after) {
  std::string changes;
  for (const auto& [path, info] : after) {
    const auto it = before.find(path);
    if (it == before.end())
      changes += "  new: " + path + "\n";
    else if (it->second != info)
      changes += "  changed: " + path + "\n";
  }
  for (const auto& [path, info] : before)
    if (!after.count(path)) changes += "  gone: " + path + "\n";
  return changes;
}

// The map seeds' player: the levels played before the map takes the random input, each with the
// action it stops before (-1: played through, complete). The chapters before the seed's chapter
// are complete (the last chapter for odd seeds, the one before it for even ones); of the seed's
// chapter the first level is complete, which opens the others, and the others are played up to
// their first mini-game, which a click on their place on the map then starts.
std::vector<std::pair<varok::StrDup, int32_t>> map_start(const core::CampaignBase& campaign, unsigned seed) {
  const std::vector<varok::StrDup> levels = campaign.all_levels();
  const auto chapter_of = [](const varok::StrDup& level) { return std::atoi(level.c_str()); };
  const int last = levels.empty() ? 0 : chapter_of(levels.back());
  const int chapter = seed % 2 == 1 ? last : std::max(0, last - 1);
  std::vector<std::pair<varok::StrDup, int32_t>> played;
  bool first = true;
  for (const varok::StrDup& level : levels) {
    if (chapter_of(level) < chapter) played.emplace_back(level, -1);
    if (chapter_of(level) != chapter) continue;
    if (std::exchange(first, false)) {
      played.emplace_back(level, -1);
      continue;
    }
    const core::LevelActions& actions = campaign.level_actions(level);
    for (size_t i = 0; i < actions.size(); ++i)
      if (actions[i].type == core::level_action_mini_game) {
        played.emplace_back(level, static_cast<int32_t>(i));
        break;
      }
  }
  return played;
}

// One run of the program in a child process: the application, the input and the checks. Ends
// the process; never returns.
class RandomRun {
 public:
  RandomRun(const RunPlan& plan, std::string report_path, testing_support::ManualClock& clock)
      : m_plan(plan),
        m_report_path(std::move(report_path)),
        m_clock(clock),
        m_dice(plan.seed * 0x9E3779B9u + static_cast<uint32_t>(plan.run)) {
    m_trace = std::getenv("VAROK_RANDOM_PLAY_TRACE") != nullptr;
  }

  [[noreturn]] void play() {
    // A child left behind by a parent that a time-out killed goes with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    m_report = ::open(m_report_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (!platform::video_available()) finish(kNoVideo);
    // The publisher's button and its kin would start the desktop's web browser.
    platform::set_web_opener("/bin/true");
    // The program seeds the shared generator from its clock as it starts: a clock of the seed's
    // own gives its levels draws of their own.
    m_clock.ms = 1000 + 7919 * (m_plan.seed % 4096) + 100 * static_cast<uint32_t>(m_plan.run);
    write_line("run\t" + std::to_string(m_plan.run));
    m_app = std::make_unique<testing_support::ProgramInItsFolder>();
    m_app->Init();
    trace("initialised");
    m_players_path = Gleam::GetAppDataFolder() + "saves/profiles.dat";
    m_players_file = players_file();
    varok::gleam::app_config().set<bool>("debug/@fast_level_loading", true);
    if (m_plan.run > 0) check_restart();
    if (m_plan.run == 0 && m_plan.start != kFromTheLogos) go_to_the_start();
    while (!done()) act();
    trace("played");
    write_line("used\t" + std::to_string(m_updates - m_start));
    // The program ends as at a close: its last saves are what the next run must find.
    if (!m_failed) write_block("final", facts());
    m_app.reset();
    platform::clear_messages();
#ifdef VAROK_RANDOM_PLAY_LEAK_CHECK
    if (__lsan_do_recoverable_leak_check() != 0) fail("memory leaked (LeakSanitizer's report above)");
#endif
    finish(m_failed ? 1 : 0);
  }

 private:
  using Window = platform::WindowId;

  // --- Updates and the checks made after each ---

  // One update of 32 ms, and a frame after every second one (every fourth while the player only
  // watches), as the paced loop draws when drawing falls behind, so that a seed's updates fit its
  // time; `draw` draws this one.
  void update(bool draw = false) {
    m_clock.ms += 32;
    // The input the window took since the last update reaches the widgets first, as in the
    // program's loop.
    m_app->HandleQueuedMessage(false);
    m_app->RunUpdate();
    ++m_updates;
    const bool sample = m_watching && (m_updates - m_released_at) % kFrozenSampleUpdates == 0;
    if (draw || sample || m_updates % (m_watching_only ? 4 : 2) == 0) m_app->DrawFrame();
    if (sample) watch_frozen();
    watch_saves();
    watch_mini_games();
    if (m_updates % kFactSampleUpdates == 0) age_facts(facts());
    if (m_plan.kill_at >= 0 && !m_on_the_way && m_updates == m_start + m_plan.kill_at) kill();
  }
  void wait(int count) {
    for (int i = 0; i < count && !done(); ++i) update();
  }
  bool done() const { return m_updates - m_start >= m_plan.updates || m_app->exiting() || m_failed; }

  [[noreturn]] void kill() {
    Facts aged;
    for (const auto& [fact, since] : m_first_seen)
      if (m_updates - since >= kAgedUpdates) AddFactLine(aged, fact);
    write_block("aged", aged);
    write_line("killed\t" + std::to_string(m_updates));
    trace("killed");
    ::raise(SIGKILL);
    std::_Exit(3);
  }

  // The facts of every player, read from a copy of the players so that asking about a level the
  // player never met adds nothing to the program's own progress.
  Facts facts() {
    Facts found;
    gui::ScreenSystem* screens = m_app->game_screen_system();
    core::Session* session = screens && screens->session_controller() ? screens->session_controller()->session() : nullptr;
    const core::CampaignBase* campaign = session ? session->campaign() : nullptr;
    const std::string bytes = core::stream_bytes([this](varok::io::OStream& out) { m_app->profiles().write(out); });
    core::ProfilesList copy;
    std::string error;
    if (!core::read_stream_bytes(bytes, [&copy](varok::io::IStream& in) { copy.read(in); }, error)) {
      fail("the players do not read back from their own bytes: " + error);
      return found;
    }
    for (const auto& profile : copy.profiles()) {
      found.players.insert(profile->name());
      const auto player = profile->campaign_player();
      const auto progress = player ? player->campaign_progress() : nullptr;
      if (!progress || campaign == nullptr || !progress->attach(*campaign, nullptr)) continue;
      for (const varok::StrDup& level : campaign->all_levels()) {
        const core::CampaignLevelInfo& info = progress->level_info(level);
        if (info.complete) found.complete.insert({profile->name(), level.str()});
        if (info.action_index > 0) found.actions[{profile->name(), level.str()}] = info.action_index;
      }
    }
    return found;
  }
  // Remembers since when each player and each complete level has been there without a break.
  void age_facts(const Facts& now) {
    std::set<std::string> lines;
    for (const std::string& name : now.players) lines.insert("player\t" + name);
    for (const auto& [name, level] : now.complete) lines.insert("complete\t" + name + "\t" + level);
    for (auto it = m_first_seen.begin(); it != m_first_seen.end();)
      it = lines.count(it->first) ? std::next(it) : m_first_seen.erase(it);
    for (const std::string& line : lines) m_first_seen.emplace(line, m_updates);
  }

  // The players' file by its inode and time of change: a save replaces it.
  std::pair<int64_t, int64_t> players_file() const {
    struct stat info {};
    if (::stat(m_players_path.c_str(), &info) != 0) return {-1, -1};
    return {static_cast<int64_t>(info.st_ino), int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
  }
  // The players' file replaced since the last update: what the program held then is what it saved.
  void watch_saves() {
    const std::pair<int64_t, int64_t> now = players_file();
    if (now == m_players_file || now.first < 0) return;
    m_players_file = now;
    const Facts held = facts();
    age_facts(held);
    write_block("saved", held);
    trace("the players' file saved");
  }

  // A mini-game the seed's input entered, once a run: the map seeds must reach some.
  void watch_mini_games() {
    gui::ScreenSystem* screens = m_app->game_screen_system();
    if (m_on_the_way || screens == nullptr || !screens->session_controller()) return;
    for (const auto& screen : screens->session_controller()->screens()) {
      const auto* shown = dynamic_cast<const gui::MiniGameScreen*>(screen.get());
      const varok::gleam::MiniGameBase* game = shown != nullptr ? shown->mini_game() : nullptr;
      if (game == nullptr) continue;
      const std::string name = TypeName(typeid(*game));
      if (!m_mini_games.insert(name).second) continue;
      write_line("mini-game\t" + name);
      trace("entered the mini-game " + name);
    }
  }

  // The frame, the screens and the level's clock, to tell whether anything moved.
  struct Look {
    size_t frame = 0;
    std::vector<const void*> screens;
    float level_time = -1;
    bool operator==(const Look&) const = default;
  };
  Look look() {
    Look now;
    gui::ScreenSystem* screens = m_app->game_screen_system();
    if (screens != nullptr) {
      now.screens.push_back(screens->top_screen());
      if (screens->session_controller())
        for (const auto& screen : screens->session_controller()->screens()) now.screens.push_back(screen.get());
      if (auto* game = dynamic_cast<gui::GameScreen*>(screens->top_screen()); game != nullptr && game->started())
        now.level_time = game->desktop().game().play_time();
    }
    int width = 0;
    int height = 0;
    Gleam::DDInterface* display = m_app->GetDisplayDevice();
    if (display != nullptr && Gleam::ReadPresentedFrame(display->directDraw, m_frame, width, height))
      now.frame = std::hash<std::string_view>{}(
          std::string_view(reinterpret_cast<const char*>(m_frame.data()), m_frame.size() * sizeof(uint32_t)));
    return now;
  }
  // Reading the frame back costs more than an update: every few updates is enough to see one that
  // moves.
  void watch_frozen() {
    if (look() != m_before_press) {
      m_watching = false;
      return;
    }
    if (m_updates - m_released_at < kFrozenUpdates) return;
    m_watching = false;
    fail("frozen: " + std::to_string(kFrozenUpdates) + " updates after a click on " + m_pressed + " (update " +
         std::to_string(m_released_at) + ") the frame, the screens and the level's clock are as before");
  }

  // --- What a restarted program must show ---

  void check_restart() {
    const Facts expected = ExpectedFacts(ReadFile(m_report_path));
    // Past the logos and the loading, without random input, to the menu or the new player's
    // question: the players and their progress are read by then.
    update();
    update();
    click(300, 200);
    for (int i = 0; i < 400 && !menu_or_question(); ++i) update();
    if (!menu_or_question()) return fail("the restarted program never reached the menu: " + top_name());
    const Facts found = facts();
    trace("restarted; expected:\n" + FactLines(expected) + "found:\n" + FactLines(found));
    const std::string missing = Missing(expected, found);
    if (!missing.empty())
      fail("the restarted program lacks what the runs before it had saved:\n" + missing + "it holds:\n" + FactLines(found));
    write_block("saved", found);
    age_facts(found);
  }
  // --- The starts of the first run ---

  template <class T>
  T* top() {
    gui::ScreenSystem* screens = m_app->game_screen_system();
    return screens ? dynamic_cast<T*>(screens->top_screen()) : nullptr;
  }
  template <class T>
  bool wait_for(int limit) {
    for (int i = 0; i < limit && top<T>() == nullptr && !m_failed; ++i) update();
    return top<T>() != nullptr;
  }

  // Straight to the start: past the logos, a player made, the levels before the start played
  // through the player's progress and saved as a level's end saves them, Play to the map, and the
  // mini-game action opened through the map's campaign manager. The seed's updates and its kill
  // count from there.
  void go_to_the_start() {
    trace("to the start");
    m_on_the_way = true;
    update();
    update();
    click(300, 200);
    for (int i = 0; i < 400 && !menu_or_question(); ++i) update();
    if (top<gui::NewPlayerScreen>() != nullptr) {
      for (int i = 0; i < 20; ++i) update();
      for (const char c : std::string("Rowan"))
        type(static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(c))), static_cast<char16_t>(c));
      press(platform::VK_RETURN);
    }
    if (!wait_for<gui::MainMenuScreen>(400)) return fail("the start never reached the main menu");
    gui::ScreenSystem& screens = *m_app->game_screen_system();
    core::Session* session = screens.session_controller()->session();
    core::CampaignProgressBase* progress = session ? session->progress() : nullptr;
    if (progress == nullptr || session->campaign() == nullptr) return fail("the start found no player's progress");
    // A level played through its actions before `stop` (all of them with a negative one).
    const auto play = [progress](const varok::StrDup& level, int32_t stop) {
      if (progress->level_info(level).complete) return;
      progress->start_level(level);
      for (int i = 0; i < 100 && !progress->level_info(level).complete &&
                      (stop < 0 || progress->level_action_curr_index(level) < stop);
           ++i)
        progress->on_level_action_done(level, progress->level_action_curr_index(level));
      progress->finish_level(level);
    };
    if (m_plan.start == kOnTheMap) {
      for (const auto& [level, stop] : map_start(*session->campaign(), m_plan.seed)) play(level, stop);
    } else {
      play(varok::StrDup("0;0"), -1);
    }
    if (!m_app->profiles().save()) return fail("the start's players could not be saved");
    // The start comics are passed over as for a player who has seen them.
    varok::gleam::app_config().set<bool>("debug/@skip_comics", true);
    click(512, 320);
    varok::gleam::app_config().set<bool>("debug/@skip_comics", false);
    for (int i = 0; i < 20 && top<gui::ContinueSavedGameScreen>() == nullptr && top<gui::CampaignScreen>() == nullptr; ++i)
      update();
    if (auto* ask = top<gui::ContinueSavedGameScreen>()) {
      for (int i = 0; i < 20; ++i) update();
      ask->answer(1);
    }
    if (!wait_for<gui::CampaignScreen>(400)) return fail("the start never reached the map");
    for (int i = 0; i < 32; ++i) update();
    if (m_plan.start >= kAtAMiniGame) {
      const MiniGameAction& action = kMiniGameActions[m_plan.start - kAtAMiniGame];
      auto& map = *top<gui::CampaignScreen>();
      auto screen = gui::open_mini_game_action(screens, map.campaign_manager(), action.level, action.index);
      if (screen) screens.session_controller()->push_modal_screen(screen);
      bool shown = false;
      for (int i = 0; i < 60 && !shown; ++i) {
        update();
        for (const auto& held : screens.session_controller()->screens())
          shown = shown || dynamic_cast<gui::MiniGameScreen*>(held.get()) != nullptr;
      }
      if (!shown) return fail(std::string("the start never reached the mini-game ") + action.name);
    }
    m_start = m_updates;
    m_on_the_way = false;
    trace("started");
  }

  // The menu, or a question that asks who plays (a new name, or one of the players when the run
  // before was killed before the last player was kept in the settings).
  bool menu_or_question() {
    const std::string name = top_name();
    return name.find("MainMenuScreen") != std::string::npos || name.find("NewPlayerScreen") != std::string::npos ||
           name.find("SelectPlayerScreen") != std::string::npos;
  }

  // --- Input ---

  Window window() const { return m_app->GetMainWindow(); }
  void send(uint32_t message, uintptr_t wparam, int x, int y) {
    platform::send_message(window(), message, wparam, static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)));
  }
  void send_key(uint32_t message, uintptr_t key) {
    platform::send_message(window(), message, key, message == platform::WM_KEYUP ? static_cast<intptr_t>(0xC0000000u) : 0);
  }

  int random(int below) { return below <= 1 ? 0 : m_dice.next() % below; }
  bool chance(int percent) { return random(100) < percent; }

  // A control worth clicking: a button, a field, a list, a slider or anything that shows the hand.
  struct Target {
    int x, y, width, height;
    bool button;
    std::string name;
  };
  // The controls of the top screen that take input, in window coordinates.
  std::vector<Target> controls() {
    std::vector<Target> found;
    gui::ScreenSystem* screens = m_app->game_screen_system();
    auto* top = screens ? dynamic_cast<varok::gleam::BasicScreen*>(screens->top_screen()) : nullptr;
    if (top == nullptr) return found;
    std::function<void(Gleam::Widget&)> walk = [&](Gleam::Widget& widget) {
      if (!widget.visible) return;
      varok::gleam::Control* control = varok::gleam::control_of(&widget);
      const bool button = dynamic_cast<varok::gleam::BasicButton*>(control) != nullptr ||
                          dynamic_cast<Gleam::ButtonWidget*>(&widget) != nullptr;
      const bool takes = button || widget.wantsHandCursor || dynamic_cast<Gleam::EditWidget*>(&widget) ||
                         dynamic_cast<Gleam::ListWidget*>(&widget) || dynamic_cast<Gleam::Slider*>(&widget) ||
                         dynamic_cast<Gleam::ScrollbarWidget*>(&widget);
      if (takes && !widget.disabled && widget.width > 0 && widget.height > 0) {
        const Gleam::Point at = widget.GetManagerPosition();
        const std::string skin = control ? control->skin_path() : std::string();
        found.push_back({at.x, at.y, widget.width, widget.height, button,
                         (skin.empty() ? TypeName(typeid(widget)) : skin)});
      }
      for (Gleam::Widget* child : widget.children)
        if (child) walk(*child);
    };
    walk(top->control().impl());
    return found;
  }
  bool name_field_shown() {
    gui::ScreenSystem* screens = m_app->game_screen_system();
    auto* top = screens ? dynamic_cast<varok::gleam::BasicScreen*>(screens->top_screen()) : nullptr;
    if (top == nullptr) return false;
    std::function<bool(Gleam::Widget&)> walk = [&](Gleam::Widget& widget) {
      if (!widget.visible) return false;
      if (dynamic_cast<Gleam::EditWidget*>(&widget) && !widget.disabled) return true;
      for (Gleam::Widget* child : widget.children)
        if (child && walk(*child)) return true;
      return false;
    };
    return walk(top->control().impl());
  }
  // The level on top, started, or null.
  logic::Game* level_on_top() {
    gui::ScreenSystem* screens = m_app->game_screen_system();
    auto* game = screens ? dynamic_cast<gui::GameScreen*>(screens->top_screen()) : nullptr;
    return game != nullptr && game->started() ? &game->desktop().game() : nullptr;
  }
  // A point of the window where a click reaches one of the play field's objects, tried at random
  // points of random objects' boxes; `sought` takes only what the task list shows and is not found
  // yet, as a player looks for the listed things.
  bool object_point(logic::Game& level, bool sought, int& x, int& y) {
    const std::shared_ptr<logic::TaskList> list = level.task_list();
    std::vector<std::shared_ptr<logic::MaterialObj>> objs;
    for (const auto& o : level.objs()) {
      auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
      if (!obj || !obj->shape()) continue;
      if (sought) {
        const int i = list ? list->element_index(*obj) : -1;
        if (i < 0 || !list->is_shown(static_cast<uint32_t>(i)) || list->is_element_done(static_cast<uint32_t>(i))) continue;
      }
      objs.push_back(obj);
    }
    for (int tries = 0; tries < 8 && !objs.empty(); ++tries) {
      const auto& obj = objs[static_cast<size_t>(random(static_cast<int>(objs.size())))];
      const logic::RectF box = obj->shape()->visible_box();
      const int left = std::max(2, static_cast<int>(box.left) + 1);
      const int right = std::min(1022, static_cast<int>(box.right));
      const int top = std::max(2, static_cast<int>(box.top) + 1);
      const int bottom = std::min(766, static_cast<int>(box.bottom));
      if (right <= left || bottom <= top) continue;
      for (int spot = 0; spot < 6; ++spot) {
        const int px = left + random(right - left);
        const int py = top + random(bottom - top);
        if (level.objs_map().find_obj(level, {static_cast<float>(px), static_cast<float>(py)}).lock() == obj) {
          x = px;
          y = py;
          return true;
        }
      }
    }
    return false;
  }

  // The pointer moved there, pressed and released, an update after each; the right button or a
  // double click now and then.
  void click(int x, int y, bool right = false, bool twice = false) {
    send(platform::WM_MOUSEMOVE, 0, x, y);
    update();
    send(right ? platform::WM_RBUTTONDOWN : platform::WM_LBUTTONDOWN, right ? 2 : 1, x, y);
    update();
    send(right ? platform::WM_RBUTTONUP : platform::WM_LBUTTONUP, 0, x, y);
    update();
    if (twice) {
      send(platform::WM_LBUTTONDBLCLK, 1, x, y);
      update();
      send(platform::WM_LBUTTONUP, 0, x, y);
      update();
    }
  }
  // A button clicked, watched for the frozen-frame rule when no other click is watched and the
  // last watch began kWatchGapUpdates ago or more (reading the frame back is costly): the look
  // before the press is what something must differ from after the release.
  void click_button(const Target& target, int x, int y) {
    send(platform::WM_MOUSEMOVE, 0, x, y);
    const bool watch = !m_watching && m_updates - m_released_at >= kWatchGapUpdates;
    update(watch);
    const Look before = watch ? look() : Look{};
    send(platform::WM_LBUTTONDOWN, 1, x, y);
    update();
    send(platform::WM_LBUTTONUP, 0, x, y);
    if (watch) {
      m_watching = true;
      m_before_press = before;
      m_pressed = target.name + " on " + top_name();
      m_released_at = m_updates + 1;
    }
    update();
  }
  void drag(int x0, int y0, int x1, int y1) {
    send(platform::WM_MOUSEMOVE, 0, x0, y0);
    update();
    send(platform::WM_LBUTTONDOWN, 1, x0, y0);
    update();
    const int steps = 2 + random(6);
    for (int i = 1; i <= steps && !done(); ++i) {
      send(platform::WM_MOUSEMOVE, 1, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
      update();
    }
    send(platform::WM_LBUTTONUP, 0, x1, y1);
    update();
  }
  void press(uint32_t key, int held = 1) {
    send_key(platform::WM_KEYDOWN, key);
    wait(held);
    send_key(platform::WM_KEYUP, key);
    update();
  }
  // A key typed as a keyboard types it: down, its character, up.
  void type(uint32_t key, char16_t character) {
    send_key(platform::WM_KEYDOWN, key);
    platform::send_message(window(), platform::WM_CHAR, character, 0);
    send_key(platform::WM_KEYUP, key);
    update();
  }

  void act() {
    const bool naming = name_field_shown();
    const int kind = random(100);
    if (naming && kind < 45) {
      // Mostly letters, now and then a space, a digit or a correction.
      const int what = random(20);
      if (what == 0) {
        trace("type backspace");
        return type(platform::VK_BACK, u'\b');
      }
      if (what == 1) {
        trace("type space");
        return type(platform::VK_SPACE, u' ');
      }
      if (what == 2) {
        const int digit = random(10);
        trace("type digit");
        return type('0' + static_cast<uint32_t>(digit), static_cast<char16_t>(u'0' + digit));
      }
      const int letter = random(26);
      const bool upper = chance(30);
      trace("type a letter");
      return type('A' + static_cast<uint32_t>(letter), static_cast<char16_t>((upper ? u'A' : u'a') + letter));
    }
    if (naming && kind < 55) {
      trace("Enter in a name field");
      return press(platform::VK_RETURN);
    }
    if (kind < 45) {
      int x = 0;
      int y = 0;
      // On a level most of these clicks go to its objects, half of those to what it asks for.
      logic::Game* level = level_on_top();
      if (level != nullptr && chance(70) && object_point(*level, chance(50), x, y)) {
        trace("click an object at " + std::to_string(x) + "," + std::to_string(y));
        return click(x, y, false, chance(5));
      }
      const std::vector<Target> targets = controls();
      if (!targets.empty()) {
        const Target& target = targets[static_cast<size_t>(random(static_cast<int>(targets.size())))];
        x = target.x + target.width / 4 + random(target.width / 2 + 1);
        y = target.y + target.height / 4 + random(target.height / 2 + 1);
        trace("click " + target.name + " at " + std::to_string(x) + "," + std::to_string(y));
        if (target.button) return click_button(target, x, y);
        return click(x, y);
      }
    }
    if (kind < 58) {
      const int x = random(1024);
      const int y = random(768);
      const bool right = chance(15);
      const bool twice = !right && chance(10);
      trace(std::string(right ? "right-click" : twice ? "double-click" : "click") + " at " + std::to_string(x) + "," +
            std::to_string(y));
      return click(x, y, right, twice);
    }
    if (kind < 63) {
      const int x0 = random(1024);
      const int y0 = random(768);
      const int x1 = random(1024);
      const int y1 = random(768);
      trace("drag " + std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," + std::to_string(y1));
      return drag(x0, y0, x1, y1);
    }
    if (kind < 77) {
      // F2 and F3 save and restore a level only while cheating; the framework's own F-keys wait
      // for the developer keys, which no player switches on.
      static const uint32_t keys[] = {platform::VK_ESCAPE, platform::VK_RETURN, platform::VK_SPACE, platform::VK_LEFT,
                                      platform::VK_RIGHT,  platform::VK_UP,     platform::VK_DOWN,  platform::VK_TAB,
                                      platform::VK_F1,     platform::VK_F4,     platform::VK_F5,    platform::VK_F6,
                                      platform::VK_F7,     platform::VK_F8,     platform::VK_F9,    platform::VK_F10,
                                      platform::VK_F11,    platform::VK_F12};
      // Escape, Enter and Space are what a player presses most.
      const size_t pick = chance(50) ? static_cast<size_t>(random(3)) : static_cast<size_t>(random(std::size(keys)));
      const uint32_t key = keys[pick];
      // The arrows scroll a level while held.
      const int held = key == platform::VK_LEFT || key == platform::VK_RIGHT ? 1 + random(20) : 1;
      trace("key " + std::to_string(key));
      return press(key, held);
    }
    if (kind < 80) {
      const int x = random(1024);
      const int y = random(768);
      trace("wheel at " + std::to_string(x) + "," + std::to_string(y));
      send(platform::WM_MOUSEMOVE, 0, x, y);
      update();
      platform::send_message(window(), platform::WM_MOUSEWHEEL, static_cast<uintptr_t>((chance(50) ? 120 : -120) << 16),
                             static_cast<intptr_t>((y << 16) | x));
      return update();
    }
    if (kind < 82) {
      const int away = 1 + random(60);
      trace("focus lost for " + std::to_string(away) + " updates");
      platform::send_message(window(), platform::WM_ACTIVATEAPP, 0, 0);
      wait(away);
      platform::send_message(window(), platform::WM_ACTIVATEAPP, 1, 0);
      return update();
    }
    // A player watches as often as acting: transitions, dialogs and levels run on.
    const int watch = 1 + random(24);
    trace("wait " + std::to_string(watch));
    m_watching_only = true;
    wait(watch);
    m_watching_only = false;
  }

  // --- Reporting ---

  std::string top_name() {
    gui::ScreenSystem* screens = m_app ? m_app->game_screen_system() : nullptr;
    varok::screens::Screen* top = screens ? screens->top_screen() : nullptr;
    return top == nullptr ? std::string("no screen") : TypeName(typeid(*top));
  }
  void trace(const std::string& what) {
    if (m_trace)
      std::fprintf(stderr, "seed %u run %d update %d, %.2f s [%s]: %s\n", m_plan.seed, m_plan.run, m_updates,
                   static_cast<double>(std::clock()) / CLOCKS_PER_SEC, top_name().c_str(), what.c_str());
  }
  // Lines after the first begin with a tab in the report.
  void fail(const std::string& what) {
    m_failed = true;
    std::string text = "fail\tupdate " + std::to_string(m_updates) + " on " + top_name() + ": " + what;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at + 1, "\t");
    write_line(text);
  }
  void write_line(const std::string& line) {
    const std::string text = line + "\n";
    if (m_report >= 0 && ::write(m_report, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      std::fprintf(stderr, "the report could not be written\n");
  }
  void write_block(const char* kind, const Facts& facts) {
    write_line(std::string(kind) + "\t" + std::to_string(m_updates) + "\n" + FactLines(facts) + "end");
  }
  [[noreturn]] void finish(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_report >= 0) ::close(m_report);
    std::_Exit(code);
  }

 public:
  static std::string ReadFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
  }

 private:
  RunPlan m_plan;
  std::string m_report_path;
  std::string m_players_path;
  testing_support::ManualClock& m_clock;
  Dice m_dice;
  int m_report = -1;
  bool m_trace = false;
  std::unique_ptr<testing_support::ProgramInItsFolder> m_app;
  int m_updates = 0;
  // The update at which the seed's own updates begin: after the way to a start.
  int m_start = 0;
  bool m_on_the_way = false;
  bool m_failed = false;
  std::pair<int64_t, int64_t> m_players_file{-1, -1};
  std::map<std::string, int> m_first_seen;
  std::set<std::string> m_mini_games;
  bool m_watching = false;
  bool m_watching_only = false;
  Look m_before_press;
  std::string m_pressed;
  int m_released_at = -kWatchGapUpdates;
  std::vector<uint32_t> m_frame;
};

// The folders of one seed: the program's copy of the data (the folder it runs in), the user
// folders, a home folder that must stay empty, and the runs' report.
struct SeedFolders {
  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::TempFolder home;
  testing_support::TempFolder scratch;
  testing_support::HeadlessRun headless{user};
  testing_support::ScopedEnv home_folder{"HOME", home.path()};
};

// What a run reported: its lines from its "run" line on, continuation lines joined.
std::vector<std::string> RunLines(const std::string& report, int run) {
  std::vector<std::string> lines;
  const size_t from = report.rfind("run\t" + std::to_string(run) + "\n");
  if (from == std::string::npos) return lines;
  std::istringstream in(report.substr(from));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '\t' && !lines.empty())
      lines.back() += "\n" + line.substr(1);
    else
      lines.push_back(line);
  }
  return lines;
}

// The failures of the running test so far.
int FailedParts() {
  const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

// A run's time on the wall clock at most: a loaded machine takes a minute.
constexpr std::chrono::seconds kRunLimit{300};

// Waits for the child's end; false when it ran past kRunLimit, and was killed then.
bool WaitForRun(pid_t child, int& status) {
  const auto end = std::chrono::steady_clock::now() + kRunLimit;
  while (std::chrono::steady_clock::now() < end) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return true;
    if (ended < 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

// The parent: folders, plans, the children and what they reported. It never makes the program
// object itself, so that every child starts from the same untouched process.
class RandomPlayBase : public testing::Test {
 protected:
  void SetUp() override { platform::set_clock(&clock); }
  void TearDown() override {
    platform::set_clock(nullptr);
    platform::set_current_folder(folder);
  }

  // The runs of one seed on fresh folders; a failure names the seed. `entered` receives the
  // mini-games its input entered.
  void PlaySeed(unsigned seed, int updates = kUpdatesPerSeed, int start = kFromTheLogos,
                std::set<std::string>* entered = nullptr) {
    SCOPED_TRACE("seed " + std::to_string(seed) + "; again alone: VAROK_RANDOM_PLAY_SEEDS=" + std::to_string(seed) +
                 (start == kFromTheLogos ? std::string() : " VAROK_RANDOM_PLAY_START=" + std::to_string(start)) +
                 " VAROK_RANDOM_PLAY_TRACE=1 main_test --gtest_also_run_disabled_tests "
                 "--gtest_filter=RandomPlaySeedsTest.*");
    SeedFolders folders;
    testing_support::MakeProgramFolder(folders.program);
    const std::string report = folders.scratch / "report.txt";
    const fs::path own = fs::path(platform::executable_path()).parent_path();
    const auto program_before = Snapshot(folders.program.path(), true);
    auto own_before = Snapshot(own, false);

    // Odd seeds are killed in their first run, after the logos have had their time and early
    // enough that the next run has time to play. (Seeds side by side would give kills side by
    // side: the generator's first number follows its seed closely.)
    Dice dice(seed * 0x9E3779B9u);
    const int kill_at = seed % 2 == 1 ? 100 + dice.next() % std::max(1, updates - 250) : -1;
    int left = updates;
    std::set<std::string> mini_games;
    // A seed stops at its own first failure; the seeds after a failed one in a search still play.
    const int failed_before = FailedParts();
    for (int run = 0; run < kRunsPerSeed && left > 0 && FailedParts() == failed_before; ++run) {
      const RunPlan plan{seed, run, left, run == 0 ? kill_at : -1, start};
      std::fflush(stdout);
      std::fflush(stderr);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0) << "fork";
      if (child == 0) RandomRun(plan, report, clock).play();
      int status = 0;
      ASSERT_TRUE(WaitForRun(child, status)) << "run " << run << " still running after " << kRunLimit.count()
                                             << " s: killed (hung?)";
      if (WIFEXITED(status) && WEXITSTATUS(status) == kNoVideo) GTEST_SKIP() << "no video driver";
      bool killed = false;
      bool reported = false;
      int used = 0;
      for (const std::string& line : RunLines(RandomRun::ReadFile(report), run)) {
        if (line.rfind("fail\t", 0) == 0) {
          ADD_FAILURE() << "run " << run << ", " << line.substr(5);
          reported = true;
        }
        if (line.rfind("killed\t", 0) == 0) killed = true;
        if (line.rfind("used\t", 0) == 0) used = std::atoi(line.c_str() + 5);
        if (line.rfind("mini-game\t", 0) == 0) mini_games.insert(line.substr(10));
      }
      const std::string ended = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                    : "exit code " + std::to_string(WEXITSTATUS(status));
      if (killed) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "run " << run << " was to be killed: " << ended;
        left -= plan.kill_at;
      } else if (!reported) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << " ended with " << ended
                                                                   << " (its output above)";
      }
      if (!killed) left -= std::max(1, used);
    }
    EXPECT_EQ(SnapshotChanges(program_before, Snapshot(folders.program.path(), true)), "")
        << "the program wrote into the folder it runs in";
    // The log is the one file the program keeps beside its executable (the user folder is its
    // fallback): every run starts it afresh, the last one kept as ".prev", and a program whose
    // log another one holds open writes a numbered one ("main_test_1.log"), as the test
    // binaries beside this one do.
    const std::string log = varok::log_file_name();
    const std::string stem = log.substr(0, log.rfind('.'));
    auto is_log = [&stem](const std::string& name) {
      return name.rfind(stem, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0;
    };
    auto own_after = Snapshot(own, false);
    std::erase_if(own_before, [&](const auto& file) { return is_log(file.first); });
    std::erase_if(own_after, [&](const auto& file) { return is_log(file.first); });
    EXPECT_EQ(SnapshotChanges(own_before, own_after), "") << "the program wrote into its own folder " << own;
    EXPECT_EQ(SnapshotChanges({}, Snapshot(folders.home.path(), true)), "") << "the program wrote into the home folder";
    platform::set_current_folder(folder);
    if (entered != nullptr) *entered = mini_games;
  }

  std::string folder = platform::current_folder();
  testing_support::ManualClock clock{1000, testing_support::ManualClock::Sleep::StandsStill};
  testing_support::NoDirect3D no_direct3d;
};

class RandomPlayTest : public RandomPlayBase, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomPlayTest, FromTheLogos) { PlaySeed(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EachSeed, RandomPlayTest, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u),
                         [](const testing::TestParamInfo<unsigned>& info) { return "Seed" + std::to_string(info.param); });

// Two seeds on the map with its open places at their mini-games, in the last chapter and the one
// before, one of them killed; a seed at each mini-game action, every other one killed, with fewer
// updates: a mini-game is small.
constexpr int kUpdatesAtAMiniGame = 300;

class RandomPlayFromTheMapTest : public RandomPlayBase, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomPlayFromTheMapTest, OpenPlacesAtTheirMiniGames) {
  std::set<std::string> entered;
  PlaySeed(GetParam(), kUpdatesPerSeed, kOnTheMap, &entered);
  if (!HasFailure() && !IsSkipped()) EXPECT_FALSE(entered.empty()) << "the input on the map entered no mini-game";
}

INSTANTIATE_TEST_SUITE_P(EachSeed, RandomPlayFromTheMapTest, testing::Values(21u, 22u),
                         [](const testing::TestParamInfo<unsigned>& info) { return "Seed" + std::to_string(info.param); });

class RandomPlayAtAMiniGameTest : public RandomPlayBase, public testing::WithParamInterface<int> {};

TEST_P(RandomPlayAtAMiniGameTest, FromItsStart) {
  PlaySeed(31u + static_cast<unsigned>(GetParam()), kUpdatesAtAMiniGame, kAtAMiniGame + GetParam());
}

INSTANTIATE_TEST_SUITE_P(EachAction, RandomPlayAtAMiniGameTest,
                         testing::Range(0, static_cast<int>(std::size(kMiniGameActions))),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kMiniGameActions[info.param].name);
                         });

// Seeds beyond the suite's, for a search: VAROK_RANDOM_PLAY_SEEDS="first-last" or one seed, and
// VAROK_RANDOM_PLAY_UPDATES for longer plays.
class RandomPlaySeedsTest : public RandomPlayBase {};

TEST_F(RandomPlaySeedsTest, DISABLED_SeedsFromTheEnvironment) {
  const char* range = std::getenv("VAROK_RANDOM_PLAY_SEEDS");
  ASSERT_NE(range, nullptr) << "set VAROK_RANDOM_PLAY_SEEDS to a seed or a range first-last";
  const unsigned first = static_cast<unsigned>(std::strtoul(range, nullptr, 10));
  const char* dash = std::strchr(range, '-');
  const unsigned last = dash ? static_cast<unsigned>(std::strtoul(dash + 1, nullptr, 10)) : first;
  const char* updates = std::getenv("VAROK_RANDOM_PLAY_UPDATES");
  // VAROK_RANDOM_PLAY_START: -1 the map, 0 to 13 a mini-game action; the logos without it.
  const char* start = std::getenv("VAROK_RANDOM_PLAY_START");
  const int from = start ? std::clamp(std::atoi(start), kOnTheMap, static_cast<int>(std::size(kMiniGameActions)) - 1)
                         : kFromTheLogos;
  for (unsigned seed = first; seed <= last; ++seed)
    PlaySeed(seed, updates ? std::atoi(updates) : kUpdatesPerSeed, from);
}

}  // namespace random_play
}  // namespace
