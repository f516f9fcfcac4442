#pragma once
// The start-up logo sequence: each logo fades in from black, holds and fades out, one after the
// other; a click or a key press skips the rest. The timers run by a fixed step per update, not by
// real time nor by the frames drawn: drawing moves nothing, so that the sequence ends at the same
// update however often and whenever its frames are drawn (a played demo draws at other moments
// than its recording did). When the sequence is over the finished callback runs, and again at every
// later update while the screen stays on the stack, so it must tolerate repeated calls.
#include <functional>
#include <memory>

#include "framework/graphics/MemoryImage.h"

#include "src/varok/gleam/gui/BasicScreen.h"

namespace Gleam {
class Graphics;
}  // namespace Gleam

namespace varok::gleam {

class LogoFaderObject {
 public:
  LogoFaderObject() = default;
  LogoFaderObject(const LogoFaderObject&) = delete;
  LogoFaderObject& operator=(const LogoFaderObject&) = delete;
  virtual ~LogoFaderObject() = default;
  // visibility from 0 (invisible) to 1 (opaque).
  virtual void draw(Gleam::Graphics& g, float visibility) = 0;
};

class ImageLogoFaderObject : public LogoFaderObject {
 public:
  explicit ImageLogoFaderObject(std::shared_ptr<Gleam::MemoryImage> image) : m_image(std::move(image)) {}
  // Stretched over the whole application area, white with alpha visibility x 255.
  void draw(Gleam::Graphics& g, float visibility) override;

 private:
  std::shared_ptr<Gleam::MemoryImage> m_image;
  std::unique_ptr<Gleam::MemoryImage> m_stretched;
};

struct LogoFaderSequence;

class LogoFaderScreen : public BasicScreen {
 public:
  explicit LogoFaderScreen(ScreenSystem& system);
  ~LogoFaderScreen() override;

  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;

  void add_image_logo(std::shared_ptr<Gleam::MemoryImage> image);
  void add_logo(std::shared_ptr<LogoFaderObject> logo);
  void set_time_step(float seconds);
  void on_finished(std::function<void()> callback);
  void advance();
  void cancel();

  // 0 idle, 1 fading in, 2 holding, 3 fading out.
  int phase() const;
  float timer() const;
  size_t logo_count() const;

 private:
  LogoFaderSequence* m_sequence;
};

}  // namespace varok::gleam
