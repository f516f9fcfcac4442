#pragma once
// Screen decorations: effects that a screen plays while input is blocked (a push effect when it
// arrives), the control that draws the running effect over the screen, and inactive-screen
// drawers, which draw a screen differently while a modal screen lies on it; the black-and-white
// drawer fades in a grey copy of the screen.
#include <memory>
#include <string>

#include "src/varok/gleam/Control.h"

namespace Gleam {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {

class BasicScreen;
class ScreenEffectControl;

class ScreenEffect {
 public:
  explicit ScreenEffect(BasicScreen& screen) : m_screen(&screen) {}
  ScreenEffect(const ScreenEffect&) = delete;
  ScreenEffect& operator=(const ScreenEffect&) = delete;
  virtual ~ScreenEffect() = default;

  virtual void finish() {}
  virtual void start() {}
  // False once the effect has ended; a plain effect ends on its first update.
  virtual bool update() { return false; }
  virtual void draw(Gleam::Graphics& /*g*/) {}

  BasicScreen& screen() const { return *m_screen; }
  ScreenEffectControl* control() const { return m_control; }
  void set_control(ScreenEffectControl* control) { m_control = control; }
  void set_running(bool running) { m_running = running; }
  bool is_running() const { return m_running; }

 private:
  BasicScreen* m_screen;
  ScreenEffectControl* m_control = nullptr;
  bool m_running = false;
};

class PushScreenEffect : public ScreenEffect {
 public:
  using ScreenEffect::ScreenEffect;
};

// Takes and consumes every input event, so nothing under a running effect gets any.
class ScreenEffectControl : public Control {
 public:
  explicit ScreenEffectControl(ScreenEffect* effect = nullptr) : m_effect(effect) {}
  void set_effect(ScreenEffect* effect) { m_effect = effect; }
  void accept_event(CaptureResult& result, const events::Event& event) override;
  void process_event(ProcessResult& result, const events::Event& event) override;
  void on_draw(Gleam::Graphics& g) override;

 private:
  ScreenEffect* m_effect;
};

class InactiveScreenDrawer : public Control {
 public:
  explicit InactiveScreenDrawer(BasicScreen& screen);
  ~InactiveScreenDrawer() override;
  BasicScreen& screen() const { return *m_screen; }

 private:
  BasicScreen* m_screen;
};

class InactiveScreenDrawer_BlackAndWhite : public InactiveScreenDrawer {
 public:
  InactiveScreenDrawer_BlackAndWhite(BasicScreen& screen, const std::string& skin_path);

  void on_update(float seconds) override;
  void on_draw(Gleam::Graphics& g) override;
  virtual void update_grey(float seconds);
  virtual void draw_grey(Gleam::Graphics& g);

  // Each pixel becomes the mean of its red, green and blue (remainder dropped), alpha kept.
  static void convert_to_grey(Gleam::MemoryImage& image);

  float alpha() const { return m_alpha; }
  float alpha_increase_time() const { return m_alpha_increase_time; }
  const std::shared_ptr<Gleam::MemoryImage>& grey_image() const { return m_grey; }

 private:
  std::shared_ptr<Gleam::MemoryImage> m_grey;
  float m_alpha = 0;
  float m_alpha_increase_time = 1.0f;
};

// Empty unless the common skin enables the black-and-white drawer under the screen's skin path.
std::shared_ptr<InactiveScreenDrawer> create_inactive_screen_drawer(BasicScreen& screen);

// Draws the image tinted white with the alpha (truncated), restoring the context's colour and tint.
void draw_image_with_alpha(Gleam::Graphics& g, Gleam::Image& image, math::Point2<int> point, float alpha);

}  // namespace varok::gleam
