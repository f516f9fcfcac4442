/*
 * Plays queued logos one at a time over a black background, with state kept in a LogoFaderSequence
 * that the screen owns. Each update lowers a timer by a fixed step and then advance() moves the
 * front logo through fade in, hold and fade out before dropping it. Drawing only reads that state
 * and turns the timer into a visibility for the front logo. A select or key press reaches cancel()
 * through a child control, which empties the queue and reports the end at once.
 */
#include "src/varok/gleam/gui/LogoFaderScreen.h"

#include <deque>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/AppAccess.h"

namespace varok::gleam {

namespace {

// Gives a zero size when there is no application, so callers need no null check.
math::Dimensions2 app_size() {
  const AppAccess* app = find_app_access();
  return app != nullptr ? app->size() : math::Dimensions2{};
}

// Takes select presses and key presses and reports them as not consumed, so the screen's own
// handling still sees them.
class CancelControl : public Control {
 public:
  CancelControl(Control& parent, std::function<void()> action) : Control(parent, std::string()), m_action(std::move(action)) {}
  void accept_event(CaptureResult& result, const events::Event& event) override {
    result.set(dynamic_cast<const SelectPressEvent*>(&event) != nullptr ||
               dynamic_cast<const KeyPressEvent*>(&event) != nullptr);
  }
  void process_event(ProcessResult& result, const events::Event& /*event*/) override {
    // The action runs first and can end the whole sequence; the result is set afterwards through a
    // reference the caller owns.
    m_action();
    result.set(false);
  }

 private:
  std::function<void()> m_action;
};

}  // namespace

struct LogoFaderSequence {
  std::deque<std::shared_ptr<LogoFaderObject>> logos;
  Gleam::MemoryImage background;
  float hold_time = 2.0f;
  float fade_time = 2.0f;
  float timer = 0.0f;
  int phase = 0;
  float time_step = 0.032f;
  std::function<void()> finished;
  Control* control = nullptr;
  std::unique_ptr<CancelControl> cancel_control;
};

// The stretched copy is kept between frames and made again only when the application's size no
// longer matches it. A logo that already has the right size is drawn directly.
void ImageLogoFaderObject::draw(Gleam::Graphics& g, float visibility) {
  if (!m_image) return;
  const math::Dimensions2 size = app_size();
  const Gleam::Rect whole(0, 0, size.width, size.height);
  // The stretch to the application's size is made once, untinted: the software display's
  // stretches leave the tint (and so the fade) out, while its tinted blit keeps it.
  if (m_image->width != size.width || m_image->height != size.height) {
    if (!m_stretched || m_stretched->width != size.width || m_stretched->height != size.height) {
      m_stretched = std::make_unique<Gleam::MemoryImage>();
      m_stretched->CreateBlank(size.width, size.height);
      m_stretched->ClearAll();
      Gleam::Graphics stretch(m_stretched.get());
      stretch.SetNearestStretch(true);
      stretch.DrawImageStretched(m_image.get(), whole, Gleam::Rect(0, 0, m_image->width, m_image->height));
    }
  }
  Gleam::MemoryImage* picture = m_stretched ? m_stretched.get() : m_image.get();
  g.PushState();
  g.ClipRect(whole);
  // White leaves the logo's own colours alone, so only the alpha acts. Adding 0.5 rounds to
  // nearest: a visibility of 0.5 gives 128.
  g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(visibility * 255.0f + 0.5f)));
  g.SetTintImages(true);
  g.SetDrawMode(0);
  g.DrawImage(picture, 0, 0);
  g.PopState();
}

LogoFaderScreen::LogoFaderScreen(ScreenSystem& system) : BasicScreen(system, std::string()), m_sequence(new LogoFaderSequence) {
  const math::Dimensions2 size = app_size();
  m_sequence->background.CreateBlank(size.width, size.height);
  m_sequence->background.ClearAll();
  m_sequence->background.FillRect(Gleam::Rect(0, 0, size.width, size.height), Gleam::Color(0, 0, 0, 255), 0);
  m_sequence->control = &control();
  m_sequence->cancel_control = std::make_unique<CancelControl>(control(), [this] { cancel(); });
  control().set_position({0, 0});
  control().set_dimensions(size);
}

// The sequence, and with it the cancel control hung under the screen's control, goes before the
// base class is torn down.
LogoFaderScreen::~LogoFaderScreen() { delete m_sequence; }

void LogoFaderScreen::add_image_logo(std::shared_ptr<Gleam::MemoryImage> image) {
  add_logo(std::make_shared<ImageLogoFaderObject>(std::move(image)));
}

void LogoFaderScreen::add_logo(std::shared_ptr<LogoFaderObject> logo) { m_sequence->logos.push_back(std::move(logo)); }
void LogoFaderScreen::set_time_step(float seconds) { m_sequence->time_step = seconds; }
void LogoFaderScreen::on_finished(std::function<void()> callback) { m_sequence->finished = std::move(callback); }
int LogoFaderScreen::phase() const { return m_sequence->phase; }
float LogoFaderScreen::timer() const { return m_sequence->timer; }
size_t LogoFaderScreen::logo_count() const { return m_sequence->logos.size(); }

// The first update with a logo queued starts the fade in and already takes one step off it. With
// an empty queue each update only calls the finished callback.
void LogoFaderScreen::on_calculate() {
  LogoFaderSequence& s = *m_sequence;
  if (s.logos.empty()) {
    // The callback may pop and destroy this screen; nothing is touched after it.
    if (s.finished) {
      // The callback is copied because destroying the screen would also destroy the stored
      // function while it runs.
      std::function<void()> finished = s.finished;
      finished();
    }
    return;
  }
  if (s.phase == 0) {
    s.phase = 1;
    s.timer = s.fade_time;
  }
  s.timer -= s.time_step;
  s.control->mark_dirty();
  // Last: the callback at the end of the sequence may pop and destroy this screen.
  advance();
}

void LogoFaderScreen::on_draw(Gleam::Graphics& g) {
  LogoFaderSequence& s = *m_sequence;
  g.DrawImage(&s.background, 0, 0);
  if (s.phase == 0 || s.logos.empty()) return;
  float visibility = 1.0f;
  // Counts up from 0 as the timer falls. With a fade time of 2.0 and a timer of 1.5 it is 0.5, so
  // visibility is 0.25 fading in and 0.75 fading out. Holding ignores it and stays at 1.
  const float elapsed = s.fade_time - s.timer;
  if (s.phase == 1)
    visibility = elapsed / s.fade_time;
  else if (s.phase == 3)
    visibility = 1.0f - elapsed / s.fade_time;
  if (visibility > 1.0f) visibility = 1.0f;
  if (visibility > 0.0f) s.logos.front()->draw(g, visibility);
}

// Changes phase at most once per call. The new phase starts with its full time, so whatever the
// timer ran below zero is dropped and not carried over.
void LogoFaderScreen::advance() {
  LogoFaderSequence& s = *m_sequence;
  if (s.logos.empty() || s.timer > 0.0f) return;
  switch (s.phase) {
    case 1:
      s.phase = 2;
      s.timer = s.hold_time;
      break;
    case 2:
      s.phase = 3;
      s.timer = s.fade_time;
      break;
    case 3:
      s.logos.pop_front();
      if (s.logos.empty()) {
        s.phase = 0;
        if (s.finished) {
          std::function<void()> finished = s.finished;
          finished();
        }
      } else {
        s.phase = 1;
        s.timer = s.fade_time;
      }
      break;
    default:
      break;
  }
}

// The phase is left as it was; on_draw checks for an empty queue as well, so only the black
// background is drawn from here on.
void LogoFaderScreen::cancel() {
  m_sequence->logos.clear();
  if (m_sequence->finished) {
    std::function<void()> finished = m_sequence->finished;
    finished();
  }
}

}  // namespace varok::gleam
