#include "main/ProgramEntry.h"

#include <exception>
#include <vector>

#include "Core/TextConversions.h"
#include "framework/common/Common.h"
#include "framework/media/ImageLib.h"
#include "main/StartFiles.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game {

namespace {

constexpr const char* kPlayUrlFile = "play.url";
constexpr const char* kPublisherProgram = "fscommand\\wgame.exe";
constexpr const char* kIconFile = "icon.png";

LogCategory& entry_log() {
  static LogCategory category("Game.ProgramEntry", log_information_bit);
  return category;
}

// The main window's icon, from the data folder (a program here carries no icon of its own).
// Without it the windows simply have none.
void set_program_icon() {
  std::string path = gleam::config_keys::data_path.value();
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += kIconFile;
  std::unique_ptr<ImageLib::Image> icon(ImageLib::ReadImageFile(path, false));
  if (!icon) {
    report_data_fault("The window icon " + path + " was not read: " + ImageLib::GetLastError() +
                      "; the windows have no icon");
    return;
  }
  platform::set_class_icon(Gleam::kMainWindowClass, icon->GetWidth(), icon->GetHeight(), icon->GetBits());
}

// What the program does after its loop, before the application goes.
void finish_run() {
  gleam::release_property_window();
  if (gleam::skin_exists()) gleam::skin().save_texts();
  gleam::GleamPropertyManager* lang = gleam::lang_property_manager();
  if (lang != nullptr && gleam::common_skin_exists()) {
    // The task list publishes its entries' path in the common store, ahead of the skin's own.
    std::string prefix = gleam::common_skin().raw_string("menu/textspotprop_path", "value", std::string());
    if (gleam::GleamPropertyManager* common = gleam::common_property_manager())
      if (auto group = common->find_properties("menu/textspotprop_path"))
        if (auto property = group->find("value")) prefix = property->value();
    if (!prefix.empty()) {
      std::vector<std::string> names;
      for (const auto& [name, group] : lang->groups())
        if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
      // Taking the developer's groups out is no change of the look values: a store that nobody
      // changed must not be written back into the data folder with every value merely read.
      const bool changed = lang->modified();
      for (const std::string& name : names) lang->remove_properties(name);
      lang->set_modified(changed);
    }
  }
}

}  // namespace

int RunApplication(const ApplicationMaker& make) {
  log_set_global_levels(log_all_levels, -2147483647);
  ProfileBlock root("Main");

  std::unique_ptr<Gleam::GleamAppBase> app;
  try {
    app = make();
    // The icon is given to the window class before the first main window is made, so that the
    // display is set up once. An application whose start made its window some other way gets
    // the window made again, now with the icon.
    app->SetBeforeFirstMainWindow(set_program_icon);
    app->Init();
    if (app->GetMainWindow() != Gleam::kNoWindow && !app->IsShuttingDown() && !app->RanBeforeFirstMainWindow()) {
      set_program_icon();
      app->CreateMainWindow();
    }
    if (gleam::skin_exists() && app->GetMainWindow() != Gleam::kNoWindow)
      platform::set_window_title(app->GetMainWindow(), gleam::skin().text("menu/window_name"));
    app->Start();
  } catch (const std::exception& e) {
    report_exception(e, report_ok, nullptr, nullptr);
    app.reset();
    return kFailureExitCode;
  }
  finish_run();
  app.reset();
  return 0;
}

std::string shortcut_address(const std::string& text) { return platform::shortcut_address(text); }

void run_publisher_exit_actions(const std::string& publisher) {
  if (publisher != "tessary" && publisher != "brightwell") return;
  if (Gleam::FileExists(kPlayUrlFile)) {
    const std::string address = shortcut_address(platform::read_whole_file(kPlayUrlFile).value_or(std::string()));
    if (platform::is_web_address(address))
      platform::open_web_address(address);
    else
      (entry_log().begin_line() << kPlayUrlFile << " holds no web address; nothing is opened").end();
  }
  if (publisher == "brightwell" && Gleam::FileExists(kPublisherProgram))
    (entry_log().begin_line() << "The data asks to start " << kPublisherProgram
                              << "; programs named by data are never started").end();
}

int RunProgram(const ApplicationMaker& make) {
  const std::string publisher = gui::publisher_folder();
  if (publisher == "tessary" && !Gleam::FileExists(kPlayUrlFile)) {
    platform::message_box("Some files are corrupt. The game may not run. Please reinstall the game", "Error",
                          platform::kMbOk);
    return kFailureExitCode;
  }
  const int result = RunApplication(make);
  if (result == 0) run_publisher_exit_actions(publisher);
  return result;
}

}  // namespace varok::game
