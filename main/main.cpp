// The program entry. Until the game's own application object exists, the program runs the
// framework's shell: an empty 1024 x 768 screen that ends cleanly when its window is closed.
#include <exception>
#include <memory>

#include "framework/app/GleamAppBase.h"
#include "main/ShellApp.h"
#include "platform/CommandLine.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxSdl.h"
#include "platform/Paths.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"

namespace {

constexpr int kFailureExitCode = -1;

}  // namespace

int main(int argc, char** argv) {
  platform::set_command_line(argc, argv);
  platform::install_desktop_message_boxes([] {
    return Gleam::gApp != nullptr ? Gleam::gApp->GetMainWindow() : Gleam::kNoWindow;
  });
  // Only what the ".log.ini" beside the program switches on is logged.
  varok::log_set_global_levels(varok::log_all_levels, -2147483647);
  // Data, configuration and the pak file are found beside the program, wherever it was started.
  platform::set_current_folder(platform::executable_folder());

  std::unique_ptr<varok::game::ShellApp> app;
  try {
    app = std::make_unique<varok::game::ShellApp>();
    app->Init();
    app->Start();
  } catch (const std::exception& e) {
    platform::message_box(e.what(), varok::readable_type_name(e), platform::kMbOk | platform::kMbIconError);
    app.reset();
    return kFailureExitCode;
  }
  app.reset();
  return 0;
}
