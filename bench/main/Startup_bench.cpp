// Start-up time of the game: from the application object's construction to the first presented
// frame of the logo sequence, on SDL's offscreen driver (Mesa's software GL), from a fresh copy
// of data/ with fresh user folders each time. The goal is under a second. The first run is the
// one a player sees (the video and GL libraries start cold); the later ones show the program's
// own share.
//
//   build/bench/bench/Startup_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Gui/screens/LogoScreen.h"
#include "framework/app/GleamAppBase.h"
#include "main/GameApp.h"
#include "main/StartFiles.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "src/varok/gleam/ResourcePaths.h"

namespace {

namespace fs = std::filesystem;

std::string RepositoryData() { return std::string(VAROK_SOURCE_DIR) + "/data"; }

class ProgramInItsFolder : public varok::game::GameApp {
 public:
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
};

void BM_StartToFirstLogoFrame(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string origin = platform::current_folder();
  const fs::path root = fs::temp_directory_path() / ("startup-bench-" + std::to_string(::getpid()));
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = root / std::to_string(run++);
    fs::create_directories(folder / "user");
    fs::copy(RepositoryData(), folder / "data", fs::copy_options::recursive);
    ::setenv("XDG_CONFIG_HOME", (folder / "user/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "user/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder / "user").c_str(), 1);
    platform::set_current_folder(folder.string());
    varok::game::forget_start_files();
    Gleam::SetAppDataFolder("");
    varok::gleam::reset_paths();
    state.ResumeTiming();
    {
      ProgramInItsFolder app;
      app.Init();
      app.RunUpdate();
      app.DrawFrame();
      if (!varok::game::gui::logo_screen_drawn()) state.SkipWithError("no logo frame");
      state.PauseTiming();
    }
    platform::set_current_folder(origin);
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  fs::remove_all(root);
}
BENCHMARK(BM_StartToFirstLogoFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
