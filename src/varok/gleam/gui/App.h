#pragma once
// The core library's application, between the framework shell and the game: it loads the
// application and user configuration, runs the fixed-step tick that hands the queued window
// messages to the screen system as input events and steps the screens, fills that queue with the
// player's input that the framework hands on (live or from a demo) and with the other messages
// of the main window's procedure, which it hooks, keeps frame-rate figures and throttles an
// inactive program.
#include <cstdint>
#include <string>

#include "framework/app/GleamAppBase.h"

namespace varok::gleam {

class ScreenSystem;
class ResourceManager;
struct App_Impl_;

class App : public Gleam::GleamAppBase {
 public:
  App();
  ~App() override;

  bool RunUpdate() override;
  // The tick belongs to the update that goes ahead: a played demo holds an update back until its
  // records for it are in.
  void UpdateOnce() override;
  void CreateMainWindow() override;
  void Init() override;
  void RunMainLoop() override;
  bool UpdateApp() override;
  // Nothing due yet: the processor is given back for a millisecond instead of spinning.
  bool PaceFrame(bool allowSleep) override;
  // The player's input joins the queue that the tick hands the screens, live or from a demo.
  void OnInputMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool OnReplayedClose() override;

  // The application's answers to the tick and the window.
  virtual bool want_shutdown() = 0;
  virtual ScreenSystem* create_screen_system() = 0;
  virtual bool close_request() { return true; }

  ScreenSystem* screen_system() const;
  ResourceManager* resource_manager() const;

  void set_config_name(const std::string& name);
  void set_common_properties_file(const std::string& file);
  void set_lang_properties_file(const std::string& file);
  const std::string& config_name() const;
  const std::string& common_properties_file() const;
  const std::string& lang_properties_file() const;

  // The length of the step being run, in milliseconds.
  uint64_t update_step_ms() const;
  float fps() const;
  float frame_time() const;
  // Window messages waiting for the next tick.
  size_t queued_input_count() const;
  // The steps run so far (each hands the queue over and runs the screen system once).
  uint64_t steps_run() const;

  static intptr_t window_proc(Gleam::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  // The configuration files: the application's and the default user configuration beside the
  // program (in its data folder), the user's in the per-user folder.
  std::string app_config_path() const;
  std::string default_user_config_path() const;
  std::string user_config_path() const;
  // The user configuration written to its file now, atomically, as at exit, so that what the
  // player confirmed outlives a kill; an unchanged file is not rewritten. False (logged) when it
  // could not be written, and before the configurations are loaded, when there is nothing to write.
  bool save_user_config() const;

 private:
  friend struct App_Impl_;
  App_Impl_* m_impl;
};

// Which messages the input queue takes: mouse and key messages, the non-client mouse move, and
// application and registered messages.
bool is_input_queue_message(uint32_t message);

}  // namespace varok::gleam
