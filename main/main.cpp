// The program: the process set-up, then the game's entry.
#include <memory>

#include "framework/app/GleamAppBase.h"
#include "main/GameApp.h"
#include "main/ProgramEntry.h"
#include "platform/CommandLine.h"
#include "platform/MessageBoxSdl.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
  platform::set_command_line(argc, argv);
  platform::install_desktop_message_boxes([] {
    return Gleam::gApp != nullptr ? Gleam::gApp->GetMainWindow() : Gleam::kNoWindow;
  });
  // Data, configuration and the pak file are found beside the program, wherever it was started.
  platform::set_current_folder(platform::executable_folder());
  return varok::game::RunProgram([] { return std::make_unique<varok::game::GameApp>(); });
}
