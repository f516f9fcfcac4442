/*
 * Runs the comic page as a small state machine. The constructor gathers the fragments; after that
 * on_calculate moves the fade or the flight along at each update, while on_next steps through the
 * texts, starts the flight, or cuts it short. Both ways of ending a flight meet in
 * place_and_go_on, which picks the next fragment or the finished page. Drawing changes none of
 * this state: it derives the picture from the mode, the fragment index, the alpha and the flight's
 * progress.
 */
#include "Gui/screens/ComicsScreen.h"

#include <algorithm>

#include "Gui/scene/GameAppAccess.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

constexpr const char* kComicsSkin = "menu/comics";

std::string path(const char* suffix) { return std::string(kComicsSkin) + suffix; }

}  // namespace

std::shared_ptr<ComicsScreen> ComicsScreen::create(gleam::ScreenSystem& system, const std::string& images_folder,
                                                   const std::string& fragments_skin_path,
                                                   std::function<void()> on_close) {
  return std::make_shared<ComicsScreen>(system, images_folder, fragments_skin_path, std::move(on_close));
}

ComicsScreen::ComicsScreen(gleam::ScreenSystem& system, const std::string& images_folder,
                           const std::string& fragments_skin_path, std::function<void()> on_close)
    : BasicScreen(system, kComicsSkin),
      m_next(control(), path("/next")),
      m_text(control(), path("/text")),
      m_on_close(std::move(on_close)) {
  gleam::SkinAccess& skin = gleam::skin_access();
  gleam::SkinAccess& common = gleam::common_skin_access();
  m_next.set_on_click([this] { on_next(); });
  m_text.start_reveal(1, gleam::reveal_step_seconds(common, path("/text"), "char_appear_speed", 0.0f));
  m_text.spot().set_align(1);
  // The first missing picture ends the page, so the numbers must have no gap: with image0, image1
  // and image3 the page has two fragments.
  for (int i = 0;; ++i) {
    const std::string n = std::to_string(i);
    std::shared_ptr<Gleam::Image> image = skin.get_image_ptr(images_folder + "/image" + n, false);
    if (!image) break;
    Fragment fragment;
    fragment.image = std::move(image);
    const std::string place = fragments_skin_path + "/fragment" + n;
    const math::Point2<int> at = common.position(place);
    const math::Dimensions2 size = common.dimensions(place);
    fragment.rect = Gleam::Rect(at.x, at.y, size.width, size.height);
    const std::string key = fragments_skin_path + "/@text" + n;
    if (skin.text_exist(key)) fragment.texts.push_back(skin.text(key));
    // The numbered texts follow the plain one, when there is one, and also stop at the first gap.
    for (int k = 0; skin.text_exist(key + "_" + std::to_string(k)); ++k)
      fragment.texts.push_back(skin.text(key + "_" + std::to_string(k)));
    // A fragment without texts is reported but kept; its picture still shows, and one "next" sends
    // it to its place.
    if (fragment.texts.empty()) expect_failed("!fragment.texts.empty()");
    m_fragments.push_back(std::move(fragment));
  }
  // show_text indexes the fragment list without a check of its own, so an empty page must not
  // reach it.
  if (!m_fragments.empty()) show_text(0);
}

ComicsScreen::~ComicsScreen() = default;

bool ComicsScreen::has_fragments(const std::string& fragments_skin_path) {
  return gleam::common_skin_access().value_exist(fragments_skin_path + "/fragment0", "position");
}

// The index has to be set before show_text, which looks up the text in the current fragment. An
// index past the end changes nothing.
void ComicsScreen::show_fragment(uint32_t index) {
  if (index >= m_fragments.size()) return;
  m_fragment_index = index;
  m_mode = reading;
  m_alpha = 0;
  show_text(0);
}

void ComicsScreen::show_text(uint32_t index) {
  if (index >= m_fragments[m_fragment_index].texts.size()) {
    expect_failed("fragment_text_index < m_fragments[m_fragment_index].texts.size()");
    return;
  }
  m_fragment_text_index = index;
  m_text.set_dimensions(gleam::skin_access().dimensions(path("/text")));
  m_text.set_text(m_fragments[m_fragment_index].texts[index]);
}

void ComicsScreen::start_push_effect() {
  BasicScreen::start_push_effect();
  // With nothing to show, or with comics skipped by the configuration, the screen closes as soon
  // as it is pushed. The mode is set to done first, so a draw before the pop takes effect has no
  // current fragment to look up.
  if (m_fragments.empty() || gleam::app_config().get<bool>("debug/@skip_comics", false)) {
    m_mode = done;
    close();
  }
}

void ComicsScreen::on_calculate() {
  BasicScreen::on_calculate();
  const float dt = update_step_seconds();
  switch (m_mode) {
    case reading:
      m_text.set_visible(true);
      m_text.update_reveal(dt);
      // The fade counts updates, not seconds: 127 updates reach 254, and the 128th would give 256
      // and is held at 255, the highest alpha.
      m_alpha = std::min(m_alpha + 2, 255);
      break;
    case placing_mode:
      m_text.hide();
      // With dt at 0.02 the first update gives (0 + 0.01) * 1.075 = 0.01075 and the second
      // (0.01075 + 0.01) * 1.075, about 0.0223. At 1 or more the flight is over, so drawing does
      // not see a progress past the end.
      m_placing = next_placing(m_placing, dt);
      if (m_placing >= 1) place_and_go_on();
      break;
    default:
      m_text.hide();
      break;
  }
}

// Does not wait for the fade or the letters: a "next" during either already goes on to the
// following text or to the flight.
void ComicsScreen::on_next() {
  switch (m_mode) {
    case reading:
      if (m_fragment_text_index + 1 < m_fragments[m_fragment_index].texts.size()) {
        show_text(m_fragment_text_index + 1);
      } else {
        m_mode = placing_mode;
        m_placing = 0;
      }
      break;
    case placing_mode:
      place_and_go_on();
      break;
    default:
      close();
      break;
  }
}

void ComicsScreen::place_and_go_on() {
  // On the last fragment the index stays where it is and only the mode changes, which is why
  // on_draw counts the placed fragments by mode first.
  if (m_fragment_index + 1 < m_fragments.size())
    show_fragment(m_fragment_index + 1);
  else
    m_mode = done;
}

void ComicsScreen::close() {
  // A second close before the queued pop runs would pop the screen under this one.
  if (m_closed) return;
  // Set before the pop and the callback, so a callback that leads back here does nothing more.
  m_closed = true;
  screen_system().pop();
  if (m_on_close) m_on_close();
}

void ComicsScreen::on_draw(Gleam::Graphics& g) {
  const math::Dimensions2 size = control().dimensions();
  const int width = static_cast<int>(size.width);
  const int height = static_cast<int>(size.height);
  g.SetColor(Gleam::Color(0, 0, 0));
  g.FillRect(0, 0, width, height);
  // While fragment 2 is read or flies, fragments 0 and 1 lie in place under the dimming; once
  // done, the last one counts as well.
  const std::size_t placed = m_mode == done ? m_fragments.size() : std::min<std::size_t>(m_fragment_index, m_fragments.size());
  for (std::size_t i = 0; i < placed; ++i) {
    Gleam::Image* image = m_fragments[i].image.get();
    g.DrawImageStretched(image, m_fragments[i].rect, Gleam::Rect(0, 0, image->Width(), image->Height()));
  }
  if (m_mode == done) return;
  g.SetColor(Gleam::Color(0, 0, 0, 128));
  g.FillRect(0, 0, width, height);
  if (m_fragment_index >= m_fragments.size()) return;
  const Fragment& fragment = m_fragments[m_fragment_index];
  Gleam::Image* image = fragment.image.get();
  const int cell_width = image->CellWidth();
  const int cell_height = image->CellHeight();
  const int centre_x = (width - cell_width) / 2;
  const int position_y = gleam::common_skin_access().int_value_in(kComicsSkin, "position_y", 0, bounds::place);
  if (m_mode == reading) {
    g.SetTintImages(true);
    g.SetColor(Gleam::Color(255, 255, 255, m_alpha));
    g.DrawImage(image, centre_x, position_y, Gleam::Rect(0, 0, cell_width, cell_height));
    // Tinting goes off again so that the fading colour does not carry over to images drawn later.
    g.SetTintImages(false);
  } else {
    // Position and size move in a straight line from the reading place to the page place. From
    // centre_x 300 to x 100, a progress of 0.25 gives 300 - 200 * 0.25 = 250. At 0 the result
    // equals the reading place, so the flight begins without a jump.
    const float k = m_placing;
    const Gleam::Rect& to = fragment.rect;
    const Gleam::Rect dest(static_cast<int>(static_cast<float>(centre_x) + static_cast<float>(to.x - centre_x) * k),
                           static_cast<int>(static_cast<float>(position_y) + static_cast<float>(to.y - position_y) * k),
                           static_cast<int>(static_cast<float>(cell_width) + static_cast<float>(to.width - cell_width) * k),
                           static_cast<int>(static_cast<float>(cell_height) + static_cast<float>(to.height - cell_height) * k));
    g.DrawImageStretched(image, dest, Gleam::Rect(0, 0, cell_width, cell_height));
  }
}

}  // namespace varok::game::gui
