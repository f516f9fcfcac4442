#pragma once
// The session controller owns the player session and drives the start: the logos, then the
// loading screen, then the main menu. Every screen pushes the next one through it; it keeps each
// pushed screen alive until the calculate in which that screen's pop ran.
#include <cstdint>
#include <memory>
#include <vector>

namespace varok::game::core {
class ProfilesList;
class Session;
}  // namespace varok::game::core

namespace varok::game::gui {

class BasicScreen;
class ScreenSystem;
struct SessionControllerBase_Impl_;

class SessionControllerBase {
 public:
  using Screens = std::vector<std::shared_ptr<BasicScreen>>;

  SessionControllerBase(const SessionControllerBase&) = delete;
  SessionControllerBase& operator=(const SessionControllerBase&) = delete;
  virtual ~SessionControllerBase();

  void start() { do_start(); }
  // Lets go of the screens that have left the stack, then the session's per-frame hook.
  void update(int64_t elapsed_us);
  // A screen pushed twice is kept twice.
  void push_screen(std::shared_ptr<BasicScreen> screen);
  void push_modal_screen(std::shared_ptr<BasicScreen> screen);
  // Queues the pop of the top screen; it is let go once the pop ran.
  void pop_screen();

  ScreenSystem& screen_system() const;
  core::Session* session() const;
  void set_session(core::Session* session);
  const Screens& screens() const;
  // The screen system's last act before it goes: the screens only kept here go first.
  void release_screens();

 protected:
  explicit SessionControllerBase(std::unique_ptr<SessionControllerBase_Impl_> impl);
  SessionControllerBase_Impl_& impl() const { return *m_impl; }

 private:
  virtual void do_start() = 0;
  virtual void on_update() {}

  std::unique_ptr<SessionControllerBase_Impl_> m_impl;
};

// The controller of the single-player game, with its session over the application's profiles.
class SingleSessionController : public SessionControllerBase {
 public:
  SingleSessionController(ScreenSystem& system, core::ProfilesList& profiles);
  ~SingleSessionController() override;

  void show_loading_screen();
  void show_main_menu();

 private:
  struct Impl_;
  void do_start() override;
  void on_update() override;
};

}  // namespace varok::game::gui
