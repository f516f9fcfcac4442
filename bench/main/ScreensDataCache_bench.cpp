// The main thread's wait in the screen-data cache's take for the dialog that follows a game: with
// the dialog requested when the game started (its data loads on the idle loader thread while the
// game is played), without a request (the take loads it), and the same data loaded directly. The
// goal for the requested take is near 0.
//
//   build/bench/bench/ScreensDataCache_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "framework/app/GleamAppBase.h"
#include "main/DialogScreen.h"
#include "main/GameApp.h"
#include "main/ScreenData.h"
#include "main/StartFiles.h"
#include "platform/Paths.h"
#include "src/varok/gleam/ResourcePaths.h"

namespace {

namespace fs = std::filesystem;
namespace gui = varok::game::gui;

class CacheProgramInItsFolder : public varok::game::GameApp {
 public:
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
};

// The program started headless in a fresh copy of data/, for the whole run.
class Program {
 public:
  Program() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::create_directories(m_folder / "user");
    fs::copy(std::string(VAROK_SOURCE_DIR) + "/data", m_folder / "data", fs::copy_options::recursive);
    ::setenv("XDG_CONFIG_HOME", (m_folder / "user/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_folder / "user/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (m_folder / "user").c_str(), 1);
    platform::set_current_folder(m_folder.string());
    varok::game::forget_start_files();
    Gleam::SetAppDataFolder("");
    varok::gleam::reset_paths();
    m_app = std::make_unique<CacheProgramInItsFolder>();
    m_app->Init();
    for (int i = 0; i < 3; ++i) m_app->RunUpdate();
  }
  ~Program() {
    m_app.reset();
    platform::set_current_folder(m_origin);
    fs::remove_all(m_folder);
  }
  std::shared_ptr<gui::DialogScreenData> Dialog() {
    return std::make_shared<gui::DialogScreenData>(*m_app->game_screen_system(), gui::string_from_default(), "intro");
  }

 private:
  std::string m_origin = platform::current_folder();
  fs::path m_folder = fs::temp_directory_path() / ("cache-bench-" + std::to_string(::getpid()));
  std::unique_ptr<CacheProgramInItsFolder> m_app;
};

Program& program() {
  static Program started;
  return started;
}

void BM_TakeRequestedDialogAfterTheGame(benchmark::State& state) {
  gui::ScreensDataCache cache;
  std::shared_ptr<gui::ScreenDataBasic> taken;
  for (auto _ : state) {
    state.PauseTiming();
    cache.request(program().Dialog());
    cache.loader().pump();
    // The game is played meanwhile, minutes long: the idle thread has finished and ended.
    while (cache.loader().loading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto wanted = program().Dialog();
    state.ResumeTiming();
    taken = cache.take_data(wanted);
    // Letting the data go gives its groups back: that is not the take's wait.
    state.PauseTiming();
    taken.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TakeRequestedDialogAfterTheGame)->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_TakeUnrequestedDialogAfterTheGame(benchmark::State& state) {
  gui::ScreensDataCache cache;
  std::shared_ptr<gui::ScreenDataBasic> taken;
  for (auto _ : state) {
    state.PauseTiming();
    auto wanted = program().Dialog();
    state.ResumeTiming();
    taken = cache.take_data(wanted);
    state.PauseTiming();
    taken.reset();
    wanted.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TakeUnrequestedDialogAfterTheGame)->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_LoadTheDialogDirectly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto data = program().Dialog();
    state.ResumeTiming();
    data->load();
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadTheDialogDirectly)->Unit(benchmark::kMicrosecond)->Iterations(30);

}  // namespace
