#pragma once
// The start-up loading screen: it loads the resource group "Common" in slices of
// `loading_screen/@loading_tick` milliseconds per update behind its loading animation, and leaves
// once everything is loaded and the animation's minimum time has passed: by itself, or after the
// continue button when `loading_screen/@close_auto` is off. The first completion of a run logs
// the load statistics.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Gui/play/BasicScreen.h"

namespace varok::gleam {
class ImagePushButton;
class ResourceManager;
class StaticImage;
}  // namespace varok::gleam

namespace varok::game::gui {

class LoadingAnimation;

// What the screen asks of the resource manager; tests put their own in.
class LoadingResources {
 public:
  virtual ~LoadingResources() = default;
  virtual void start_loading(const std::string& group) = 0;
  // False once the group has nothing left, whatever the counts say; throws when a resource fails.
  virtual bool load_next() = 0;
  virtual unsigned loaded_count() const = 0;
  virtual unsigned total_count() const = 0;
  // What the last failure said.
  virtual std::string error_text() const = 0;
};

// The statistics of the loading, kept for the whole process.
struct LoadingStatistics {
  uint64_t time_total = 0;
  uint64_t ticks_num = 0;
  uint64_t tick_max = 0;
  bool logged = false;
};

class LoadingScreen : public BasicScreen {
 public:
  LoadingScreen(gleam::ScreenSystem& system, const std::string& skin_path);
  ~LoadingScreen() override;
  static std::shared_ptr<BasicScreen> create(gleam::ScreenSystem& system, const std::string& skin_path);

  void set_on_close(std::function<void()> on_close) { m_on_close = std::move(on_close); }
  void on_activated() override;
  void on_deactivated() override;
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_continue();

  // Null: the application's resource manager.
  void set_resources(std::unique_ptr<LoadingResources> resources);
  // Loaded over total; a group with nothing in it counts as complete.
  float progress() const;
  bool finished() const { return m_finished; }
  bool continue_pressed() const { return m_continue_pressed; }
  LoadingAnimation* animation() const { return m_animation.get(); }
  gleam::ImagePushButton& continue_button() const { return *m_continue; }
  gleam::StaticImage& progress_image() const { return *m_progress; }
  static LoadingStatistics& statistics();

 private:
  LoadingResources& resources();
  void load_slice();
  void complete();

  std::function<void()> m_on_close;
  bool m_continue_pressed = false;
  std::unique_ptr<gleam::StaticImage> m_progress;
  bool m_finished = false;
  std::unique_ptr<gleam::ImagePushButton> m_continue;
  std::shared_ptr<LoadingAnimation> m_animation;
  std::unique_ptr<LoadingResources> m_resources;
  bool m_wait_cursor = false;
  // Coming back to this screen must not start the group again.
  bool m_loading_started = false;
  // The manager said nothing is left; the counts may still disagree.
  bool m_group_done = false;
  // Settings asked with every update, read once: the configuration stays as it is meanwhile.
  uint64_t m_tick_budget_ms = 10;
  bool m_fast = false;
  bool m_close_auto = true;
};

// The game resource manager as the loading screen uses it.
std::unique_ptr<LoadingResources> loading_resources_of(gleam::ResourceManager& manager);

}  // namespace varok::game::gui
