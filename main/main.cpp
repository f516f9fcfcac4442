// The program: the process set-up, then the game's entry.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "framework/app/GleamAppBase.h"
#include "main/GameApp.h"
#include "main/ProgramEntry.h"
#include "platform/CommandLine.h"
#include "platform/MessageBoxSdl.h"
#include "platform/Paths.h"
#include "platform/QuitSignals.h"

namespace {

// For the start-up timing (bench/main/startup.sh): VAROK_EXIT_AFTER_FIRST_LOGO_FRAME=1 makes the
// program print "first logo frame <nanoseconds since the epoch>" once the first frame that shows
// its logos is presented, and end.
bool exit_after_first_logo_frame() {
  const char* value = std::getenv("VAROK_EXIT_AFTER_FIRST_LOGO_FRAME");
  return value != nullptr && *value != 0 && std::string_view(value) != "0";
}

// VAROK_QUIT_GRACE_MS: how long the program asked to end by SIGTERM or SIGINT may take to end in
// order before it is ended by force (100 to 600000; the tests of the sanitizer build, whose
// program ends slowly, lengthen it where they need what it saves as it ends).
uint32_t quit_grace_ms() {
  const char* value = std::getenv("VAROK_QUIT_GRACE_MS");
  if (value == nullptr || *value == 0) return platform::kQuitGraceMs;
  char* end = nullptr;
  const long long ms = std::strtoll(value, &end, 10);
  if (end == value || *end != 0) return platform::kQuitGraceMs;
  return static_cast<uint32_t>(std::clamp<long long>(ms, 100, 600000));
}

}  // namespace

int main(int argc, char** argv) {
  platform::set_command_line(argc, argv);
  // Before the window system starts, which would otherwise take the two signals for itself.
  platform::install_quit_signals(quit_grace_ms());
  platform::install_desktop_message_boxes([] {
    return Gleam::gApp != nullptr ? Gleam::gApp->GetMainWindow() : Gleam::kNoWindow;
  });
  // Data, configuration and the pak file are found beside the program, wherever it was started.
  platform::set_current_folder(platform::executable_folder());
  const int result = varok::game::RunProgram([] {
    auto app = std::make_unique<varok::game::GameApp>();
    if (exit_after_first_logo_frame()) {
      varok::game::GameApp* game = app.get();
      app->set_first_logo_frame_hook([game] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("first logo frame %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        game->Shutdown();
      });
    }
    return app;
  });
  // What the program saves as it ends is written: what is left is no reason to end it by force.
  platform::quit_finished();
  return result;
}
