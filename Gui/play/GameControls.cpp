/*
 * Turns pointer and key events into callbacks and draws the button of a level on the campaign map.
 * The two invisible controls work in two steps: accept_event says by event type what the control
 * wants, and process_event then runs a callback for the few types that matter. The tip button
 * picks its pictures, its click mask and its click action from one test of the tip charge. The
 * level button keeps a wanted state and an alpha: set_shown sets the first, fade moves the second
 * after it, and drawing and the pointer handlers read them.
 */
#include "Gui/play/GameControls.h"

#include "Core/ImageUtils.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/ImageDrawing.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

constexpr int kKeySpace = 0x20;

template <class T>
bool is(const gleam::events::Event& event) {
  return dynamic_cast<const T*>(&event) != nullptr;
}

// The mask is a copy of the skin's picture, not the picture itself. A null picture, or one that is
// not a MemoryImage, gives a null mask.
std::shared_ptr<Gleam::MemoryImage> mask_of(Gleam::Image* image) {
  auto* memory = dynamic_cast<Gleam::MemoryImage*>(image);
  return memory ? std::make_shared<Gleam::MemoryImage>(*memory) : nullptr;
}

}  // namespace

bool tip_buy_enabled() { return gleam::common_skin_access().bool_value("menu/game", "tip_buy", false); }

// --- GameTipButton ---

struct GameTipButton::Impl {
  GameDesktop* desktop = nullptr;
  std::function<void()> on_tip;
  Gleam::Image* normal = nullptr;
  Gleam::Image* buy_normal = nullptr;
  Gleam::Image* active = nullptr;
  Gleam::Image* buy_active = nullptr;
  Gleam::Image* selected = nullptr;
  Gleam::Image* buy_selected = nullptr;
  std::shared_ptr<Gleam::MemoryImage> mask;
  std::shared_ptr<Gleam::MemoryImage> buy_mask;
  // The skins stay as they are while a level runs: read once rather than every frame.
  bool buy_enabled = false;
};

GameTipButton::GameTipButton(gleam::Control& parent, const std::string& skin_path, GameDesktop& desktop)
    : gleam::ImageTextPushButton(parent, skin_path), m(std::make_unique<Impl>()) {
  m->desktop = &desktop;
  m->buy_enabled = tip_buy_enabled();
  gleam::SkinAccess& skin = gleam::skin_access();
  m->normal = skin.find_image(skin_path + "/normal");
  m->active = skin.find_image(skin_path + "/active");
  m->selected = skin.find_image(skin_path + "/selected");
  m->buy_normal = skin.find_image(skin_path + "/buy-normal");
  m->buy_active = skin.find_image(skin_path + "/buy-active");
  m->buy_selected = skin.find_image(skin_path + "/buy-selected");
  if (!m->normal || !m->active || !m->selected) expect_failed("normal.do_tip.image && active.do_tip.image && selected.do_tip.image");
  if (!m->buy_normal || !m->buy_active || !m->buy_selected) {
    expect_failed("normal.buy_tip.image && active.buy_tip.image && selected.buy_tip.image");
  }
  if (!m->normal) expect_failed("normal.do_tip.image");
  m->mask = mask_of(m->normal);
  if (!m->buy_normal) expect_failed("normal.buy_tip.image");
  m->buy_mask = mask_of(m->buy_normal);
  set_on_click([this] { on_click(); });
}

GameTipButton::~GameTipButton() = default;

void GameTipButton::set_on_tip(std::function<void()> callback) { m->on_tip = std::move(callback); }

// A charge of 0.99 with tips on sale gives the buy look, a charge of 1 the plain one. The charge
// is read from the game at each call.
bool GameTipButton::buy_look() const { return m->desktop->game().tip_charge() < 1 && m->buy_enabled; }

void GameTipButton::follow_charge() {
  const bool buy = buy_look();
  // Slots 0, 1 and 2 take the normal, active and selected picture. The mask changes with them,
  // since the two normal pictures may differ in outline.
  set_state_image(buy ? m->buy_normal : m->normal, 0);
  set_state_image(buy ? m->buy_active : m->active, 1);
  set_state_image(buy ? m->buy_selected : m->selected, 2);
  set_input_mask(buy ? m->buy_mask : m->mask);
}

void GameTipButton::on_click() {
  // Asks for the charge again at the click instead of going by the pictures last put on, which are
  // as old as the last follow_charge. With tips not on sale an uncharged button still goes to
  // on_tip.
  if (buy_look()) {
    m->desktop->open_tip_buy();
  } else if (m->on_tip) {
    m->on_tip();
  }
}

// --- InputControl ---

void InputControl::accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) {
  // Claims far more than process_event acts on: moves, wheel, characters and key releases are
  // accepted and then have no effect.
  result.set(is<gleam::PositionEvent>(event) || is<gleam::SelectPressEvent>(event) ||
             is<gleam::SelectReleaseEvent>(event) || is<gleam::ContextPressEvent>(event) ||
             is<gleam::ContextReleaseEvent>(event) || is<gleam::WheelEvent>(event) ||
             is<gleam::MiddlePressEvent>(event) || is<gleam::MiddleReleaseEvent>(event) ||
             is<gleam::CharEvent>(event) || is<gleam::KeyPressEvent>(event) || is<gleam::KeyReleaseEvent>(event));
}

void InputControl::process_event(gleam::ProcessResult& /*result*/, const gleam::events::Event& event) {
  // An event that already has a processor is passed over, so a key taken elsewhere does not reach
  // the callback as well.
  if (event.processed() != nullptr) return;
  if (const auto* key = dynamic_cast<const gleam::KeyPressEvent*>(&event)) {
    if (m_on_key_press) m_on_key_press(key->key());
  } else if (is<gleam::SelectPressEvent>(event)) {
    if (m_on_select_press) m_on_select_press();
  } else if (is<gleam::SelectReleaseEvent>(event)) {
    if (m_on_select_release) m_on_select_release();
  }
}

// --- DummyAnyKeyScreenControl ---

void DummyAnyKeyScreenControl::accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) {
  result.set(is<gleam::SelectPressEvent>(event) || is<gleam::KeyEvent>(event));
}

void DummyAnyKeyScreenControl::process_event(gleam::ProcessResult& result, const gleam::events::Event& event) {
  const auto* key = dynamic_cast<const gleam::KeyPressEvent*>(&event);
  // A key event that is not a press leaves key null and ends here, as do presses of keys other
  // than Space, with the result left untouched.
  if (!is<gleam::SelectPressEvent>(event) && !(key && key->key() == kKeySpace)) return;
  // Set before the callback, so the event counts as taken even when no callback is there.
  result.set(true);
  if (m_on_any_key) m_on_any_key();
}

// --- LevelButton ---

LevelButton::LevelButton(gleam::Control& parent, const std::string& skin_path, std::string level_id, int level_index)
    : gleam::BasicButton(parent, skin_path), m_level_id(std::move(level_id)), m_level_index(level_index) {
  gleam::SkinAccess& skin = gleam::skin_access();
  if (!skin.value_exist(skin_path, "image")) expect_failed("skin().value_exist(skin_path, \"image\")");
  // An image value of "tower" gives the pictures tower-normal and tower-normal-active and the
  // animations tower-normal.a3d, tower-active.a3d, tower-selected.a3d and tower-disabled.a3d in
  // that folder.
  const std::string d = "data/Gui/Buttons/Levels/" + skin.string(skin_path, "image", "");
  m_picture = skin.get_image_ptr(d + "-normal", true);
  m_picture_active = skin.get_image_ptr(d + "-normal-active", true);
  const char* states[] = {"-normal.a3d", "-active.a3d", "-selected.a3d", "-disabled.a3d"};
  // The order of the suffixes is the order of state_index(), which state_animation uses as the
  // index. A file that gives no animation leaves its slot empty.
  for (size_t i = 0; i < m_animations.size(); ++i) {
    if (std::shared_ptr<gleam::a3d::Animation> animation = gleam::a3d::load_animation(d + states[i], 1)) {
      m_animations[i] = std::make_shared<gleam::a3d::AnimationRender>(std::move(animation));
    }
  }
  // Normal and active each need a picture or an animation; selected and disabled may go without an
  // animation.
  if (!m_picture && !m_animations[0]) expect_failed(("Could not find image and animation: " + d + "-normal").c_str());
  if (!m_picture_active && !m_animations[1]) {
    expect_failed(("Could not find image and animation: " + d + "-normal-active").c_str());
  }
  set_sound_path("data/gui/sound/level_button_%state%.ogg");
}

LevelButton::~LevelButton() = default;

void LevelButton::set_shown(bool shown) {
  if (shown == m_shown) return;
  // Only the goal changes here; the alpha follows in fade, so a button told to hide is still drawn
  // until it has faded.
  m_shown = shown;
  mark_dirty();
}

void LevelButton::fade(float dt) {
  // A dt of 0.1 moves the alpha by 25.5. The limits make it end at exactly 255 or 0, and
  // on_selected, on_activated and draw compare with just those values.
  m_alpha = m_shown ? std::min(255.0f, m_alpha + 255.0f * dt) : std::max(0.0f, m_alpha - 255.0f * dt);
}

gleam::a3d::AnimationRender* LevelButton::state_animation() const {
  const int state = state_index();
  return state >= 0 && state < 4 ? m_animations[static_cast<size_t>(state)].get() : nullptr;
}

bool LevelButton::contains_point(math::Point2<int> p) const {
  gleam::a3d::AnimationRender* animation = state_animation();
  if (!animation) return gleam::BasicButton::contains_point(p);
  const math::Point2<int> at = absolute_position();
  // The point is made relative to the control: for a button at (100, 50) the screen point (120,
  // 60) asks the animation about (20, 10).
  return lib::pixel_visibility(*animation, {static_cast<float>(p.x - at.x), static_cast<float>(p.y - at.y)}) > 0;
}

void LevelButton::on_update(float seconds) {
  gleam::BasicButton::on_update(seconds);
  // Only the animation of the current state moves on; the others keep their time until their state
  // comes.
  if (gleam::a3d::AnimationRender* animation = state_animation()) animation->add_time(seconds);
}

void LevelButton::draw(Gleam::Graphics& g) {
  const gleam::Config& config = gleam::app_config();
  const math::Point2<int> at = position();
  const auto outline = [&g, this, at](const Gleam::Color& colour) {
    g.SetColor(colour);
    g.DrawRect(at.x, at.y, dimensions().width, dimensions().height);
  };
  if (config.get<bool>("debug/@draw_control_rect", false)) outline(Gleam::Color(255, 255, 255, 255));
  const std::shared_ptr<Gleam::Image>& picture = is_active() ? m_picture_active : m_picture;
  if (m_alpha != 0 && picture) {
    // A picture of several cells (the looks of a button side by side) shows its first cell.
    const Gleam::Rect cell = picture->CellRect(0);
    set_dimensions({cell.width, cell.height});
    gleam::draw_image_part_with_alpha(picture.get(), &g, at.x, at.y, cell,
                                      static_cast<float>(static_cast<int>(m_alpha)) / 255.0f, 0);
  } else if (config.get<bool>("debug/@debug_out", false) && m_shown) {
    set_dimensions({50, 50});
    outline(is_active() ? Gleam::Color(255, 0, 0) : Gleam::Color(0, 255, 0));
  }
  // The animation places itself by its own coordinates, whatever the fade.
  if (gleam::a3d::AnimationRender* animation = state_animation()) {
    animation->set_position(0, 0);
    animation->render(g);
  }
}

void LevelButton::on_selected() {
  if (m_shown && m_alpha == 255.0f) gleam::BasicButton::on_selected();
}

void LevelButton::on_deselected() {
  if (m_shown) gleam::BasicButton::on_deselected();
}

void LevelButton::on_activated() {
  if (!m_shown || m_alpha != 255.0f) return;
  gleam::BasicButton::on_activated();
  mark_dirty();
}

void LevelButton::on_deactivated() {
  if (!m_shown) return;
  gleam::BasicButton::on_deactivated();
  mark_dirty();
}

GameAppAccess* game_app() {
  GameAppAccess* app = find_game_app_access();
  if (!app) expect_failed("dynamic_cast<GameApp*>(Gleam::gGleamAppBase)");
  return app;
}

}  // namespace varok::game::gui
