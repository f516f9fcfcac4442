/*
 * Assembles a dialog from the screen's own skin key and the dialog type it names. The constructor
 * works in a fixed order: body spot, type path, fonts, then texts, because placing the title
 * measures it in its font. Later text changes run through the same layout_title(), which centres
 * the title on the width the control has at that moment.
 */
#include "Gui/screens/ModalScreenWithText.h"

#include <exception>

#include "framework/graphics/Image.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/TextSpotProp.h"

namespace varok::game::gui {

namespace {

constexpr const char* kDialogsPath = "menu/dialogs/";

// A font that fails to load is reported and becomes null, so the dialog still gets built;
// layout_title() then treats the title as having no size.
Gleam::Font* font_or_null(const std::string& path) {
  try {
    return gleam::skin_access().font_at(path);
  } catch (const std::exception& e) {
    report_data_fault(std::string("The dialog font of ") + path + " is missing: " + e.what());
    return nullptr;
  }
}

// A developer's font for the body, by resource id; the dialog type's font stays without one.
class SkinFonts : public gleam::TextSpotProp::FontLoader {
 public:
  Gleam::Font* load(const std::string& name) override {
    return name.empty() ? nullptr : gleam::skin_access().find_font(name);
  }
};

}  // namespace

std::shared_ptr<gleam::TextSpotProp::FontLoader> skin_font_loader() { return std::make_shared<SkinFonts>(); }

// Runs while the base class is being initialised, before any member exists, so it works from the
// path alone.
std::string dialog_base_path(const std::string& skin_path) {
  gleam::SkinAccess& language = gleam::skin_access();
  if (!language.value_exist(skin_path, "type")) return skin_path;
  return kDialogsPath + language.string(skin_path, "type", "");
}

ModalScreenWithText::ModalScreenWithText(gleam::ScreenSystem& system, const std::string& skin_path)
    : BasicModalScreen(system, dialog_base_path(skin_path)), m_screen_skin_path(skin_path) {
  const std::string text_path = skin_path + "/text";
  gleam::SkinAccess& language = gleam::skin_access();
  const math::Point2<int> text_at = language.position(text_path);
  const math::Dimensions2 text_size = language.dimensions(text_path);
  m_text = std::make_unique<gleam::TextSpotProp>(control(), text_path, std::string(), gleam::lang_property_manager_id,
                                                 gleam::lang_property_manager_id, skin_font_loader());
  gleam::TextSpot& body = *m_text->spot();
  // Without a developer's rectangle the body takes the skin's.
  if (body.dimensions() == math::Dimensions2{}) {
    body.set_position(text_at);
    body.set_dimensions(text_size);
  }
  const std::string type = language.string(skin_path, "type", "");
  if (!type.empty()) m_screen_type_skin_path = kDialogsPath + type;
  const std::string& t = m_screen_type_skin_path;
  // Fonts are set before the texts, since set_title_and_text() ends by measuring the title. A
  // screen without a type skips the whole block, texts included, because the layout expects a type
  // path.
  if (!t.empty()) {
    m_title.set_font(font_or_null(t + "/title/font"));
    body.set_font(font_or_null(t + "/text/font"));
    m_title.set_color(language.color(t + "/title"));
    body.set_color(language.color(t + "/text"));
    set_title_and_text(skin_path);
  }
  if (language.value_exist(skin_path, "background")) {
    // The control receives only a bare pointer, so m_background keeps the image alive. The dialog
    // then takes the size of one image cell.
    m_background = language.get_image_ptr(language.string(skin_path, "background", ""), true);
    if (m_background) {
      if (auto* screen_control = dynamic_cast<gleam::ScreenControl*>(&control()))
        screen_control->set_background_image(m_background.get());
      control().set_dimensions({m_background->CellWidth(), m_background->CellHeight()});
    }
  }
}

ModalScreenWithText::~ModalScreenWithText() = default;

const gleam::TextSpot& ModalScreenWithText::text() const { return *m_text->spot(); }

void ModalScreenWithText::set_title_and_text(const std::string& key) {
  gleam::SkinAccess& language = gleam::skin_access();
  m_title.set_text(language.text(key + "/@title"));
  m_text->spot()->set_text(language.text(key + "/@text"));
  layout_title();
}

// Replaces the body only; the title keeps its text but is placed again.
void ModalScreenWithText::set_text(const std::u16string& text) {
  m_text->spot()->set_text(text);
  layout_title();
}

// Centres the title across the control and takes its height from the dialog type. With a control
// 400 wide and a title 150 wide, x is (400 - 150) / 2 = 125; without a font the size is zero and x
// is 200.
void ModalScreenWithText::layout_title() {
  VAROK_EXPECT(!m_screen_skin_path.empty());
  VAROK_EXPECT(!m_screen_type_skin_path.empty());
  const int w = control().dimensions().width;
  const math::Dimensions2 size = m_title.font() != nullptr ? m_title.text_size() : math::Dimensions2{};
  const int y = gleam::skin_access().position(m_screen_type_skin_path + "/title").y;
  m_title.set_position({(w - size.width) / 2, y});
  m_title.set_dimensions(size);
  m_text->spot()->set_align(1);
}

void ModalScreenWithText::on_draw(Gleam::Graphics& g) {
  // The base draws first, so that the title and body land on top of it.
  BasicModalScreen::on_draw(g);
  m_title.draw(g);
  m_text->spot()->draw(g);
}

void ModalScreenWithText::pop_self() { screen_system().pop(); }

}  // namespace varok::game::gui
