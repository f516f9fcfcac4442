/*
 * Shows the credits: a background picture, a slide show that fades from one slide to the next, and
 * for some publishers a line of text on top. The slide texts are rendered to images once, when the
 * show is built, while the pictures are asked for by name at each draw. on_calculate moves the
 * show's clock and alpha, and on_draw only reads them. A show without slides stays empty, and the
 * rest of the screen works without it.
 */
#include "Gui/screens/CreditsScreen.h"

#include <algorithm>

#include "Gui/scene/SkinNumbers.h"
#include "Core/TextConversions.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/scene/ObjImageUtils.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/TextSpotProp.h"

namespace varok::game::gui {

namespace {

constexpr const char* kCredits = "menu/credits";
constexpr const char* kBackground = "data\\Gui\\Backgrounds\\credits-background";

void draw_centred(Gleam::Graphics& g, Gleam::Image& image, const math::Rect2<int>& rect) {
  // Centres by the cell size: in a rect from 100 to 400 an image 120 wide starts at 250 - 60 =
  // 190.
  g.DrawImage(&image, (rect.left + rect.right) / 2 - image.CellWidth() / 2,
              (rect.top + rect.bottom) / 2 - image.CellHeight() / 2, Gleam::Rect(0, 0, image.CellWidth(), image.CellHeight()));
}

}  // namespace

// --- SlideShow ---

SlideShow::SlideShow(const std::string& skin_path) {
  gleam::SkinAccess& common = gleam::common_skin_access();
  // Without a slide time there is no show: the list of text images stays empty, and update and
  // draw return at once.
  if (!common.value_exist(skin_path, "slide_time")) return;
  m_images_dir = common.string(skin_path, "images_dir", "");
  // Each slide holds the screen for these.
  m_alpha_inc_time = required_float_in(common, skin_path, "alpha_inc_time", bounds::effect_seconds);
  m_slide_time = required_float_in(common, skin_path, "slide_time", bounds::effect_seconds);
  m_image_position = common.position(skin_path + "/image");
  const math::Point2<int> at = common.position(skin_path + "/text");
  const math::Dimensions2 size = common.dimensions(skin_path + "/text");
  m_text_rect = {at.x, at.y, at.x + size.width, at.y + size.height};
  // The pictures decide the number of slides, up to the first missing one. Each slide adds one
  // entry, even when its text image is null, so a slide's number is also its index here.
  for (int n = 0; slide_picture(n); ++n) m_text_images.push_back(make_text_image(n, skin_path));
}

SlideShow::~SlideShow() = default;

std::shared_ptr<Gleam::Image> SlideShow::slide_picture(int n) {
  return m_images.image(m_images_dir + "/slide" + std::to_string(n));
}

std::shared_ptr<Gleam::Image> SlideShow::make_text_image(int n, const std::string& skin_path) const {
  gleam::SkinAccess& common = gleam::common_skin_access();
  const std::string text_path = skin_path + "/text";
  gleam::TextSpot spot;
  spot.set_word_break(false);
  spot.set_position({0, 0});
  spot.set_dimensions({m_text_rect.right - m_text_rect.left, m_text_rect.bottom - m_text_rect.top});
  spot.set_color(common.color(text_path));
  spot.set_font(common.font_at(text_path));
  spot.set_align(1);
  // The words come from the language skin, while place, font and colour come from the common one.
  spot.set_text(gleam::skin_access().text(skin_path + "/slide" + std::to_string(n)));
  // Fitted to the text before rendering, so that draw_centred centres the text itself rather than
  // the skin's whole box.
  spot.fit_to_text();
  return render_spot_image(spot, spot.dimensions());
}

void SlideShow::update(float dt) {
  if (m_text_images.empty()) return;
  // With a fade of 0.5 seconds and dt at 0.1 each update adds 51, so five updates make a slide
  // opaque. The cap gives exactly 255, which the comparisons with 255.0f below and in draw depend
  // on.
  m_slide_alpha = std::min(255.0f, m_slide_alpha + 255.0f / m_alpha_inc_time * dt);
  m_elapsed += dt;
  if (m_elapsed <= m_slide_time) return;
  m_previous = m_current;
  // Wraps to the first slide: with three slides, 2 is followed by (2 + 1) % 3 = 0.
  m_current = (m_current + 1) % count();
  m_elapsed = 0;
  // The fade has to fit within the slide time; a slide that is replaced before it is opaque is
  // reported, and the show goes on.
  if (m_slide_alpha != 255.0f) expect_failed("m_slide_alpha == 255");
  m_slide_alpha = 0;
}

void SlideShow::draw_slide(Gleam::Graphics& g, int n, float alpha) {
  g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(alpha)));
  if (std::shared_ptr<Gleam::Image> picture = slide_picture(n))
    g.DrawImage(picture.get(), m_image_position.x, m_image_position.y);
  else
    expect_failed("image_");
  if (const std::shared_ptr<Gleam::Image>& text = m_text_images[static_cast<size_t>(n)])
    draw_centred(g, *text, m_text_rect);
  else
    expect_failed("text_image");
}

void SlideShow::draw(Gleam::Graphics& g) {
  if (m_text_images.empty()) return;
  // The saved state is restored at the end, so the tint and the alpha of the slides do not reach
  // what is drawn next.
  g.PushState();
  g.SetTintImages(true);
  // As unsigned, a negative index such as -1 becomes a huge number and fails the test, so one
  // comparison covers both ends. The previous slide fades out as the current one fades in, 204
  // against 51 for example, and is skipped once the current one is opaque.
  if (static_cast<unsigned>(m_previous) < static_cast<unsigned>(count()) && m_slide_alpha != 255.0f)
    draw_slide(g, m_previous, 255.0f - m_slide_alpha);
  draw_slide(g, m_current, m_slide_alpha);
  g.PopState();
}

// --- CreditsScreen ---

std::shared_ptr<CreditsScreen> CreditsScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<CreditsScreen>(system);
}

CreditsScreen::CreditsScreen(gleam::ScreenSystem& system) : BasicScreen(system, kCredits) {
  m_ok = std::make_unique<gleam::ImageTextPushButton>(control(), std::string(kCredits) + "/ok");
  // OK leaves by the same way as a cancel, as there is nothing to confirm.
  m_ok->set_on_click([this] { on_cancel(); });
  m_slides = std::make_unique<SlideShow>(std::string(kCredits) + "/slides");
  const std::string publisher = publisher_folder();
  // For other publishers the text stays null, which on_draw tests.
  if (publisher == "brightwell" || publisher == "tessary") {
    m_publisher_text = std::make_shared<gleam::TextSpotProp>(control(), "menu/credits_publisher_text", "menu/publisher/@label",
                                                             gleam::lang_property_manager_id,
                                                             gleam::lang_property_manager_id);
  }
}

CreditsScreen::~CreditsScreen() = default;

void CreditsScreen::on_calculate() {
  BasicScreen::on_calculate();
  m_slides->update(update_step_seconds());
}

void CreditsScreen::on_draw(Gleam::Graphics& g) {
  BasicScreen::on_draw(g);
  // A missing background is passed over, and the slides are still drawn.
  if (std::shared_ptr<Gleam::Image> background = m_images.image(kBackground)) g.DrawImage(background.get(), 0, 0);
  m_slides->draw(g);
  if (m_publisher_text) m_publisher_text->spot()->draw(g);
}

void CreditsScreen::on_cancel() { screen_system().pop(); }

}  // namespace varok::game::gui
