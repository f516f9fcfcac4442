/*
 * Holds up a screen with three widgets: its control, a dimmer for modal screens and a control that
 * plays the push effect. The constructor loads the skin's resources, then makes or takes the
 * control, and the destructor undoes this in reverse. Activation and deactivation switch the
 * control's widget flags and the dimmer; on_calculate polls a running push effect and puts the
 * hidden controls back when it ends. ScreenControl picks a background from the skin, draws it
 * beneath the screen's own drawing, and passes unclaimed input on to the hooks of the screen on
 * top.
 */
#include "src/varok/gleam/gui/BasicScreen.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/ScreenEffect.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/utils.h"

namespace varok::gleam {

namespace {

constexpr int kAllWidgetFlags = 0x3F;
constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;

// Without an application the default size comes back, so callers need no null check.
math::Dimensions2 app_screen_size() {
  const AppAccess* app = find_app_access();
  return app != nullptr ? app->size() : math::Dimensions2{};
}

// The rectangle that darkens what lies under a modal screen.
class Dimmer : public Control {
 public:
  Dimmer() : Control(std::string()) {}
  void set_colour(const Gleam::Color& colour) {
    m_colour = colour;
    mark_dirty();
  }
  const Gleam::Color& colour() const { return m_colour; }
  void on_draw(Gleam::Graphics& g) override {
    const math::Dimensions2 size = dimensions();
    g.SetColor(m_colour);
    g.FillRect(0, 0, size.width, size.height);
  }

 private:
  Gleam::Color m_colour{0, 0, 0, 128};
};

}  // namespace

struct BasicScreen_Impl_ {
  BasicScreen* screen = nullptr;
  std::string skin_path;
  Dimmer dimmer;
  std::unique_ptr<Control> screen_control;
  float dim_alpha = 128.0f / 255.0f;
  std::unique_ptr<ScreenEffect> push_effect;
  ScreenEffectControl effect_control;
  std::unique_ptr<ScreenEffect> closing_effect;
};

BasicScreen::BasicScreen(ScreenSystem& system, const std::string& skin_path)
    : BasicScreen(system, skin_path, nullptr) {}

BasicScreen::BasicScreen(ScreenSystem& system, const std::string& skin_path, std::unique_ptr<Control> control)
    : Screen(system), m_impl(nullptr) {
  // Loading comes first because the ScreenControl made below looks up its background under this
  // path. A control passed in was built before this point and cannot count on these resources.
  if (!skin_path.empty()) {
    ProfileBlock profile("BasicScreen_Impl_() skin().load_resources(screen_skin_path)");
    skin_access().load_resources(skin_path);
  }
  m_impl = new BasicScreen_Impl_;
  m_impl->screen = this;
  m_impl->skin_path = skin_path;
  // While the ScreenControl is being constructed it is not installed yet, so its constructor must
  // not reach for the screen's control(), which would throw.
  m_impl->screen_control = control ? std::move(control) : std::make_unique<ScreenControl>(skin_path, *this);
  const math::Dimensions2 size = app_screen_size();
  m_impl->dimmer.set_dimensions(size);
  // A modal screen over another modal screen dims half as much.
  const int dim = 128 / (system.modal_count() + 1);
  // A modal count of 0 gives an alpha of 128, 1 gives 64 and 2 gives 42 by integer division;
  // dim_alpha keeps the same value as a fraction, 42 / 255 being about 0.165.
  m_impl->dimmer.set_colour(Gleam::Color(0, 0, 0, dim));
  m_impl->dim_alpha = static_cast<float>(dim) / 255.0f;
  m_impl->dimmer.hide();
  m_impl->effect_control.set_position({0, 0});
  m_impl->effect_control.set_dimensions(size);
}

BasicScreen::~BasicScreen() {
  ProfileBlock profile("BasicScreen_Impl_::~BasicScreen_Impl_()");
  Gleam::WidgetManager& widgets = screen_system().widget_manager();
  widgets.RemoveWidget(&m_impl->effect_control.impl());
  if (widgets.HasWidget(&m_impl->dimmer.impl())) widgets.RemoveWidget(&m_impl->dimmer.impl());
  // The control goes while the screen and m_impl still exist, since ScreenControl's destructor
  // asks the screen for its widget manager, and before the unloading below, since it may still
  // point at the skin's images.
  m_impl->screen_control.reset();
  m_impl->push_effect.reset();
  if (!m_impl->skin_path.empty()) skin_access().unload_resources(m_impl->skin_path);
  delete m_impl;
}

void BasicScreen::activate() {
  // During a push effect the dimmer stays hidden; end_push_effect shows it together with the
  // control.
  if (is_modal() && !m_impl->push_effect) m_impl->dimmer.set_visible(true);
  control().impl().flagModifier = Gleam::WidgetFlagModifier{kAllWidgetFlags, 0};
}

void BasicScreen::deactivate() {
  // An effect cut short here does not call on_push_effect_finished. This must come before the
  // dimmer is hidden, because ending the effect makes a modal screen's dimmer visible again.
  if (m_impl->push_effect) end_push_effect(false);
  if (is_modal()) m_impl->dimmer.set_visible(false);
  // A covered screen is neither updated, drawn nor given the mouse or focus.
  control().impl().flagModifier = Gleam::WidgetFlagModifier{0, kAllWidgetFlags};
}

void BasicScreen::on_activated() {
  screen_system().set_cursor(0);
  if (!is_modal()) return;
  if (auto* own = dynamic_cast<ScreenControl*>(m_impl->screen_control.get())) {
    own->set_centred(true);
  } else {
    // Another kind of control is centred by the same sum as ScreenControl: a width of 301 on a
    // screen of 800 gives 400 - 150 = 250.
    const math::Dimensions2 size = app_screen_size();
    const math::Dimensions2 mine = control().dimensions();
    control().set_position({size.width / 2 - mine.width / 2, size.height / 2 - mine.height / 2});
  }
}

void BasicScreen::on_calculate() {
  // A false from update() means the effect is over. It is torn down before the hook runs, so the
  // hook finds the controls visible and push_effect() null.
  if (m_impl->push_effect && !m_impl->push_effect->update()) {
    end_push_effect(true);
    on_push_effect_finished();
  }
}

// Needs a running effect, as the pointer is used unchecked. The effect is detached from its
// control and moved out of m_impl before finish(), so push_effect() is already null by then; it is
// deleted on return.
void BasicScreen::end_push_effect(bool /*finished*/) {
  screen_system().widget_manager().RemoveWidget(&m_impl->effect_control.impl());
  m_impl->effect_control.set_effect(nullptr);
  std::unique_ptr<ScreenEffect> effect = std::move(m_impl->push_effect);
  effect->set_running(false);
  effect->finish();
  set_controls_visible(true);
}

void BasicScreen::attach_auxiliary_controls() { screen_system().widget_manager().AddWidget(&m_impl->dimmer.impl()); }

void BasicScreen::detach_auxiliary_controls() {
  screen_system().widget_manager().RemoveWidget(&m_impl->dimmer.impl());
}

// With no effect the controls stay as they are. Otherwise the effect control takes their place,
// and it is in the tree and linked both ways before start() runs; push_effect() reports the effect
// only after that.
void BasicScreen::start_push_effect() {
  std::unique_ptr<ScreenEffect> effect = create_push_effect();
  if (!effect) return;
  screen_system().widget_manager().AddWidget(&m_impl->effect_control.impl());
  m_impl->effect_control.set_effect(effect.get());
  effect->set_control(&m_impl->effect_control);
  hide_controls();
  effect->start();
  effect->set_running(true);
  m_impl->push_effect = std::move(effect);
}

std::unique_ptr<ScreenEffect> BasicScreen::create_push_effect() { return nullptr; }
std::unique_ptr<ScreenEffect> BasicScreen::create_closing_effect() { return nullptr; }

ScreenSystem& BasicScreen::screen_system() const {
  // The cast holds because both constructors accept only a gleam ScreenSystem.
  return static_cast<ScreenSystem&>(screens::Screen::screen_system());
}

Control& BasicScreen::control() const {
  // Covers construction before the control is installed, and also destruction, where the pointer
  // is already null while the control's own destructor runs.
  if (m_impl == nullptr || !m_impl->screen_control)
    throw_logic_error(SourcePlace{"src/varok/gleam/gui/BasicScreen", 169, "varok::gleam::BasicScreen::control"},
                      "There is no control installed.");
  return *m_impl->screen_control;
}

const std::string& BasicScreen::skin_path() const { return m_impl->skin_path; }

math::Point2<int> BasicScreen::size() const {
  const math::Dimensions2 d = control().dimensions();
  return {d.width, d.height};
}

void BasicScreen::set_alpha(float alpha) {
  // Rounds to the nearest step: 0.5 becomes 128, and alpha() then returns about 0.502. Nothing is
  // clamped, so the caller keeps alpha between 0 and 1.
  const int value = static_cast<int>(alpha * 255.0f + 0.5f);
  m_impl->dimmer.set_colour(Gleam::Color(0, 0, 0, value));
  m_impl->dim_alpha = static_cast<float>(value) / 255.0f;
}

float BasicScreen::alpha() const { return m_impl->dim_alpha; }

void BasicScreen::set_controls_visible(bool visible) {
  if (is_modal()) m_impl->dimmer.set_visible(visible);
  control().set_visible(visible);
}

ScreenEffect* BasicScreen::push_effect() const { return m_impl->push_effect.get(); }
uint32_t BasicScreen::dimmer_colour() const { return m_impl->dimmer.colour().ToArgb(); }
bool BasicScreen::dimmer_visible() const { return m_impl->dimmer.is_visible(); }

// --- ScreenControl ---

ScreenControl::ScreenControl(const std::string& skin_path, BasicScreen& screen) : Control(skin_path), m_screen(&screen) {
  // An empty path leaves m_render null, which is why on_update and on_draw test it.
  if (skin_path.empty()) return;
  SkinAccess& common = common_skin_access();
  SkinAccess& language = skin_access();
  const std::string a3d_key = skin_path + "/backgroundA3D-image";
  m_render = animation_render_of(common, a3d_key);
  const std::string p = common.value_exist(a3d_key, "path") ? common.string(a3d_key, "path", "") : std::string();
  if (m_render->has_animation()) {
    // Played; no picture behind it.
  } else if (!p.empty()) {
    const bool exists = file_exists(p);
    // An existing file ending in exactly ".a3d" is played; a path that does not exist is tried
    // again with ".a3d" added; anything else is loaded as a picture.
    if (exists && p.size() >= 4 && p.compare(p.size() - 4, 4, ".a3d") == 0) {
      m_render->set_animation(a3d::load_animation(p, 1));
    } else if (!exists && file_exists(p + ".a3d")) {
      m_render->set_animation(a3d::load_animation(p + ".a3d", 1));
    } else {
      m_background_holder = common.get_image_ptr(p, false);
      m_background = m_background_holder.get();
    }
  } else {
    const std::string image_key = skin_path + "/background-image";
    if (language.value_exist(image_key, "path")) {
      m_background_holder = language.image_at(image_key);
      m_background = m_background_holder.get();
    } else {
      // This pointer has no holder, so the control does not keep the image alive itself.
      m_background = language.find_image(skin_path + "/background");
    }
  }
  // The picture's size is only a fallback for a control that has none; a background animation
  // supplies no size.
  if (dimensions() == math::Dimensions2{} && m_background != nullptr)
    set_dimensions({m_background->width, m_background->height});
}

ScreenControl::~ScreenControl() {
  // The drawer is a child: it goes first, while this control can still detach it.
  m_drawer.reset();
  m_screen->screen_system().widget_manager().RemoveWidget(&impl());
}

screens::Screen* ScreenControl::represented_screen() const { return m_screen; }

// The position is worked out once, so a later change of size needs another call. Passing false
// leaves the control where it is.
void ScreenControl::set_centred(bool centred) {
  m_centred = centred;
  if (!centred) return;
  const math::Dimensions2 size = app_screen_size();
  const math::Dimensions2 mine = dimensions();
  set_position({size.width / 2 - mine.width / 2, size.height / 2 - mine.height / 2});
}

// The caller keeps ownership of the image. A background animation still takes precedence when
// drawing.
void ScreenControl::set_background_image(Gleam::Image* image) {
  m_background = image;
  m_background_holder.reset();
  mark_dirty();
}

void ScreenControl::disable_inactive_drawer() {
  // Clearing the flag also stops on_update from making a drawer later, and on_draw then draws the
  // screen even when it is covered.
  m_drawer_enabled = false;
  if (m_drawer) {
    m_drawer->hide();
    m_drawer->disable();
  }
}

void ScreenControl::accept_event(CaptureResult& result, const events::Event& /*event*/) { result.set(true); }

void ScreenControl::process_event(ProcessResult& result, const events::Event& event) {
  result.set(false);
  // A covered modal screen still claims the event but runs no hook, while a covered non-modal one
  // leaves it unclaimed.
  if (m_screen->is_modal()) result.set(true);
  if (!m_screen->is_top()) return;
  result.set(true);
  // The top screen claims an event that something else has processed, but does not act on it a
  // second time.
  if (event.processed() != nullptr) return;
  if (const auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
    // Stored before the hook, so that on_click can read last_press().
    m_last_press = press->position();
    m_screen->on_click();
  } else if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
    if (key->key() == kEnterKey)
      m_screen->on_enter();
    else if (key->key() == kEscapeKey)
      m_screen->on_escape();
  }
}

void ScreenControl::on_update(float seconds) {
  Control::on_update(seconds);
  if (m_render && m_render->has_animation()) m_render->add_time(seconds);
  // Made on update rather than in the constructor, when the screen has no control installed yet. A
  // null result is asked for again on the next update.
  if (!m_drawer && m_drawer_enabled) m_drawer = create_inactive_screen_drawer(*m_screen);
}

void ScreenControl::on_draw(Gleam::Graphics& g) {
  // A covered screen with an enabled drawer skips its background and the screen's on_draw alike,
  // except while its picture is being taken.
  if (!m_screen->is_top() && m_drawer && m_drawer_enabled && !m_drawing_picture) return;
  if (m_render && m_render->has_animation()) {
    m_render->set_position(0, 0);
    m_render->render(g);
  } else if (m_background != nullptr) {
    const math::Dimensions2 size = dimensions();
    if (m_background->width != size.width || m_background->height != size.height)
      g.DrawImageSized(m_background, 0, 0, size.width, size.height);
    else
      g.DrawImage(m_background, 0, 0);
  }
  m_screen->on_draw(g);
}

void ScreenControl::on_mouse_move(int x, int y) { m_screen->on_mouse_move(x, y); }

std::unique_ptr<Gleam::MemoryImage> create_screen_image(BasicScreen& screen) {
  return create_control_image(screen.control());
}

}  // namespace varok::gleam
