/*
 * Plays a 3D animation under captions taken from the skin. The constructor loads the animation,
 * collects the captions and shows the first; from then on each on_calculate step advances the
 * animation, the letter reveal and the current caption's countdown by the same time step. The
 * close button, the automatic end and the skip setting all leave through close(), which acts once.
 */
#include "Gui/screens/AnimationA3D_Screen.h"

#include "Gui/scene/SkinNumbers.h"
#include "Gui/scene/GameAppAccess.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {
constexpr const char* kSkin = "menu/AnimationA3D_Screen";
constexpr const char* kActions = "menu/level_actions/animation_a3d/";
constexpr const char* kAnimationA3DScreenFolder = "data/Gui/LevelsActions/AnimationsA3D/";
}  // namespace

std::shared_ptr<AnimationA3D_Screen> AnimationA3D_Screen::create(gleam::ScreenSystem& system, const std::string& name,
                                                                 std::function<void()> on_close) {
  return std::make_shared<AnimationA3D_Screen>(system, name, std::move(on_close));
}

AnimationA3D_Screen::AnimationA3D_Screen(gleam::ScreenSystem& system, const std::string& name,
                                         std::function<void()> on_close)
    : BasicScreen(system, kSkin),
      m_on_close(std::move(on_close)),
      m_close(control(), std::string(kSkin) + "/close"),
      m_text(control(), std::string(kSkin) + "/text") {
  m_close.set_on_click([this] { on_close_click(); });
  m_animation.set_animation(gleam::a3d::load_animation(kAnimationA3DScreenFolder + name + "/animation.a3d", 1));
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string element = kActions + name;
  m_text.start_reveal(1, gleam::reveal_step_seconds(skin, element + "/text", "char_appear_speed", 0.1f));
  m_text.spot().set_align(1);
  // Captions are numbered from 0 without gaps, and the first number lacking a life_time ends the
  // list: with 0, 1 and 3 in the skin, 3 is not read.
  for (int i = 0;; ++i) {
    const std::string path = element + "/text_fragment_" + std::to_string(i);
    if (!skin.value_exist(path, "life_time")) break;
    TextFragment fragment;
    // A caption without words stays empty but still takes its turn and its time.
    if (skin.text_exist(path)) fragment.text = skin.text(path);
    const math::Point2<int> at = skin.position(path);
    const math::Dimensions2 size = skin.dimensions(path);
    fragment.place = Gleam::Rect(at.x, at.y, size.width, size.height);
    // A caption holds the screen while it shows.
    fragment.life_time = skin.float_value_in(path, "life_time", 0.0f, bounds::effect_seconds);
    m_text_fragments.push_back(std::move(fragment));
  }
  if (!m_text_fragments.empty()) show_fragment(0);
}

AnimationA3D_Screen::~AnimationA3D_Screen() = default;

void AnimationA3D_Screen::show_fragment(uint32_t index) {
  if (index >= m_text_fragments.size()) return;
  m_current_fragment = index;
  const TextFragment& fragment = m_text_fragments[index];
  m_text.set_position({fragment.place.x, fragment.place.y});
  m_text.set_dimensions({fragment.place.width, fragment.place.height});
  m_text.set_text(fragment.text);
  // The time is set, not added: with 0.05 s left and a step of 0.2 s, the next caption still gets
  // its full life_time.
  m_time_left = fragment.life_time;
}

void AnimationA3D_Screen::start_push_effect() {
  BasicScreen::start_push_effect();
  // Without captions on_calculate returns early and would never close the screen, so it has to be
  // closed here.
  if (m_text_fragments.empty() || gleam::app_config().get<bool>("debug/@skip_actions_animation_a3d", false)) close();
}

void AnimationA3D_Screen::on_calculate() {
  BasicScreen::on_calculate();
  if (m_current_fragment >= m_text_fragments.size()) return;
  const float dt = update_step_seconds();
  m_animation.add_time(dt);
  m_text.update_reveal(dt);
  m_time_left -= dt;
  if (m_time_left <= 0) {
    // With three captions, index 1 moves on to 2, and index 2 hides the text.
    if (m_current_fragment + 1 < m_text_fragments.size())
      show_fragment(m_current_fragment + 1);
    else
      m_text.hide();
  }
  // Whichever ends later, captions or animation, decides the moment of closing.
  if (!m_text.is_visible() && m_animation.finished()) close();
}

void AnimationA3D_Screen::on_close_click() { close(); }

void AnimationA3D_Screen::close() {
  // The pop is queued: the updates and clicks before it is done must not end the scene again.
  if (m_closed) return;
  // Set before the pop and the callback, so that a call back into close() from either returns at
  // once.
  m_closed = true;
  screen_system().pop();
  if (m_on_close) m_on_close();
}

void AnimationA3D_Screen::on_draw(Gleam::Graphics& g) {
  m_animation.set_position(0, 0);
  m_animation.render(g);
}

}  // namespace varok::game::gui
