/*
 * Keeps one caption's three texts, its click box and its straight-line glide in step with the
 * game. An update first asks the game which look applies, then advances the glide, then puts the
 * texts at the new place. The start and target fix the line of a glide, the mover supplies only
 * the distance along it, and the position is the whole-pixel result. The game must hold its
 * settings before an element is built, since the constructor dereferences them.
 */
#include "minigames/associations/AssociationElement.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "minigames/associations/Associations.h"
#include "minigames/associations/AssociationsSettings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Statics.h"

namespace varok::associations {

namespace {

// The order matches the numbers look() returns, which also index the captions.
constexpr const char* kLookSuffixes[3] = {"_normal", "_active", "_selected"};

}  // namespace

AssociationElement::AssociationElement(Associations& game, const std::string& skin_path, const std::string& text_key,
                                       int index)
    : m_game(game), m_index(index) {
  const AssociationsSettings& s = *game.settings();
  const std::u16string text = gleam::skin_access().text(text_key);
  for (int look = 0; look < 3; ++look) {
    const std::string path = skin_path + kLookSuffixes[look];
    m_captions[look] = s.screen_root != nullptr ? std::make_unique<gleam::StaticText>(*s.screen_root, path)
                                                : std::make_unique<gleam::StaticText>(path);
    m_captions[look]->set_text(text);
    // The box the skin gives the caption is drawn on the board; the fitted caption is only the
    // words inside it.
    if (look == 0) m_box = m_captions[look]->dimensions();
    m_captions[look]->fit_to_text();
  }
  choose_look();
}

AssociationElement::~AssociationElement() = default;

void AssociationElement::choose_look() {
  const int shown = look();
  for (int i = 0; i < 3; ++i) m_captions[i]->set_visible(i == shown);
}

// Being chosen outranks being under the cursor, so a chosen caption keeps its look while the mouse
// is on it.
int AssociationElement::look() const {
  if (m_game.is_selected(*this)) return 2;
  if (m_game.is_active(*this)) return 1;
  return 0;
}

const gleam::StaticText& AssociationElement::caption(int look) const { return *m_captions[look]; }

void AssociationElement::place_captions() {
  for (const auto& caption : m_captions) caption->set_position(m_position);
}

// Making all three points equal also ends a glide under way, because moving() compares position
// with target.
void AssociationElement::set_position_at_once(math::Point2<int> point) {
  m_position = m_start = m_target = point;
  place_captions();
}

void AssociationElement::move_to(math::Point2<int> point) {
  m_start = m_position;
  m_target = point;
  const auto dx = static_cast<float>(m_target.x - m_start.x);
  const auto dy = static_cast<float>(m_target.y - m_start.y);
  // The mover runs over the length of the path in pixels: from (100, 100) to (130, 140) it goes
  // from 0 to 50.
  m_mover.start(0, std::sqrt(dx * dx + dy * dy), m_game.settings()->answer_move);
  if (m_game.settings()->on_event) m_game.settings()->on_event();
}

math::Dimensions2 AssociationElement::size() const { return m_captions[0]->dimensions(); }

math::Rect2<int> AssociationElement::rect() const {
  // The whole box takes a click, not only its words; a caption the skin gives no box is its words.
  const math::Dimensions2 words = size();
  return {m_position, {std::max(words.width, m_box.width), std::max(words.height, m_box.height)}};
}

void AssociationElement::update(float dt) {
  choose_look();
  if (moving()) {
    m_mover.update(dt);
    const auto dx = static_cast<float>(m_target.x - m_start.x);
    const auto dy = static_cast<float>(m_target.y - m_start.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    const float travelled = m_mover.value();
    // Moving implies that start and target differ, so length is above 0 here. The cast drops
    // fractions: on the path from (100, 100) to (130, 140), 24 pixels travelled give offsets 14.4
    // and 19.2, so the place is (114, 119).
    m_position = {m_start.x + static_cast<int>(dx / length * travelled),
                  m_start.y + static_cast<int>(dy / length * travelled)};
    // A move that never ends (parameters of no speed) would keep the answer from counting; the
    // mover's finish puts it on its place.
    if (m_mover.finished()) m_start = m_position = m_target;
  }
  place_captions();
}

void AssociationElement::draw(Gleam::Graphics& g) {
  if (!gleam::app_config().get<bool>("debug/@draw_control_rect", false)) return;
  const math::Rect2<int> r = rect();
  g.SetColor(Gleam::Color(255, 255, 255));
  g.DrawRect(r.left, r.top, r.width(), r.height());
}

}  // namespace varok::associations
