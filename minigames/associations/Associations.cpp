/*
 * Runs a matching puzzle in which the player clicks a question and an answer to bring them
 * together. create() builds both columns and checks their layout; after that a press finds the
 * caption under the mouse and either remembers it as the choice, pairs it or swaps two answers.
 * Pairing sets the link at once while the answer glides to its place during later updates.
 * check_answers() reads those links and counts only answers that have come to rest. The elements
 * call back into the game for their looks, so the choice and the element list must stay consistent
 * with each other.
 */
#include "minigames/associations/Associations.h"

#include <utility>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "minigames/associations/AssociationElement.h"
#include "minigames/associations/AssociationsSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/math/Rect.h"

namespace varok::associations {

namespace {

// The place of the n-th of a column.
math::Point2<int> step(math::Point2<int> first, math::Point2<int> interval, int n) {
  // With first (100, 50) and interval (0, 60), n = 2 gives (100, 170).
  return {first.x + interval.x * n, first.y + interval.y * n};
}

}  // namespace

struct Associations::Impl {
  game::lib::ImagesCache resources;
  std::shared_ptr<AssociationsSettings> settings;
  std::unique_ptr<gleam::StaticText> task_text;
  std::vector<std::shared_ptr<AssociationElement>> elements;
  // Both selected pointers borrow from elements and must be null before that list is emptied.
  // Between presses at most one of them is set, since having both leads to pairing, which clears
  // them.
  AssociationAnswer* selected_answer = nullptr;
  AssociationQuestion* selected_question = nullptr;
  bool finished = false;
};

Associations::Associations() : m(std::make_unique<Impl>()) {}

Associations::~Associations() {
  // The captions ask the game for their looks while they go.
  m->selected_answer = nullptr;
  m->selected_question = nullptr;
  m->elements.clear();
}

void Associations::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                          std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  // The settings argument holds its own share, so passing the current settings again survives this
  // reset.
  clear();
  // Set before any element is made, because the element's constructor reads the settings through
  // the game.
  m->settings = std::dynamic_pointer_cast<AssociationsSettings>(settings);
  // Settings of another kind build no captions: the game shows nothing and is never won.
  if (!m->settings) {
    expect_failed("dynamic_pointer_cast<AssociationsSettings>(settings)");
    return;
  }
  const AssociationsSettings& s = *m->settings;
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string task_path = s.skin_path + "/task_text";
  m->task_text = s.screen_root != nullptr ? std::make_unique<gleam::StaticText>(*s.screen_root, task_path)
                                          : std::make_unique<gleam::StaticText>(task_path);
  m->task_text->set_text(skin.text(s.lang_xml_path + "/task_text"));
  // Numbering starts at 0 and stops at the first key without a text, so a gap in the keys hides
  // everything after it.
  for (int n = 0; skin.text_exist(s.question_key(n)); ++n) {
    auto question = std::make_shared<AssociationQuestion>(*this, s.skin_path + "/question", s.question_key(n), n);
    question->set_position_at_once(step(s.questions_pos, s.questions_interval, n));
    m->elements.push_back(std::move(question));
  }
  for (int n = 0; skin.text_exist(s.answer_key(n)); ++n) {
    auto answer = std::make_shared<AssociationAnswer>(*this, s.skin_path + "/answer", s.answer_key(n), n);
    answer->set_position_at_once(step(s.answers_pos, s.answers_interval, n));
    m->elements.push_back(std::move(answer));
  }
  // Runs last because it needs the captions' sizes and starting places; its error leaves create().
  require_apart();
}

void Associations::require_apart() const {
  const AssociationsSettings& s = *m->settings;
  // Every caption where it starts, and each answer where it rests beside its question.
  struct Place {
    math::Rect2<int> box;
    std::string key;
  };
  std::vector<Place> places;
  for (const AssociationQuestion* q : questions()) places.push_back({q->rect(), s.key + "/questions/@interval"});
  for (const AssociationAnswer* a : answers()) places.push_back({a->rect(), s.key + "/answers/@interval"});
  const std::vector<AssociationAnswer*> all_answers = answers();
  const std::vector<AssociationQuestion*> all_questions = questions();
  for (size_t q = 0; q < s.answers_right.size() && q < all_questions.size(); ++q) {
    // An answer's index is also its place in this list, as both follow creation order. With
    // answers_right {2, 0}, answer 2 is tested beside question 0 and answer 0 beside question 1.
    // Only right pairings are tested this way.
    const AssociationAnswer* a = all_answers[static_cast<size_t>(s.answers_right[q])];
    const math::Point2<int> at = all_questions[q]->position() + s.answer_shift;
    places.push_back({{at, {a->rect().width(), a->rect().height()}}, s.key + "/questions/@answer_shift"});
  }
  for (size_t i = 0; i < places.size(); ++i) {
    const math::Rect2<int>& b = places[i].box;
    // A caption's box and words come from the screen's skin: without either there is nothing to
    // see or press.
    if (b.width() < 1 || b.height() < 1)
      throw game::gui::MiniGameSettingsError("A caption has no box and no words in the screen's skin",
                                             s.key + "/@screen_skin_name", s.skin_path);
    game::gui::require_in_window({static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.right),
                                  static_cast<float>(b.bottom)},
                                 "A caption", places[i].key, "");
    // The player clicks each caption alone: none lies over another.
    for (size_t j = 0; j < i; ++j)
      if (math::Rect2<int>::intersects(b, places[j].box))
        throw game::gui::MiniGameSettingsError("Two captions lie over each other", places[i].key, "");
  }
}

void Associations::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  if (const std::shared_ptr<Gleam::Image> background = m->resources.image(m->settings->background_path, false, 1))
    g.DrawImage(background.get(), 0, 0);
  for (const auto& element : m->elements) element->draw(g);
}

bool Associations::is_finished() { return m->finished; }

void Associations::clear() {
  m->selected_answer = nullptr;
  m->selected_question = nullptr;
  m->elements.clear();
  m->task_text.reset();
  m->settings.reset();
  m->resources.clear();
  m->finished = false;
}

// An answer counts when it is linked, at rest, and its index is the one listed for its question.
// With answers_right {2, 0}, answer 2 at question 0 and answer 0 at question 1 give a count of 2
// and the game is won. The result is worked out afresh on each call, so it can also return to
// false.
void Associations::check_answers() {
  if (!m->settings) return;
  const std::vector<int>& right = m->settings->answers_right;
  if (questions().size() != right.size()) expect_failed("questions.size() == settings().answers_right.size()");
  size_t count = 0;
  for (const AssociationAnswer* answer : answers()) {
    const int q = answer->linked_question();
    if (q >= 0 && !answer->moving() && q < static_cast<int>(right.size()) &&
        answer->index() == right[static_cast<size_t>(q)])
      ++count;
  }
  m->finished = count == right.size();
}

// The first element in list order wins, unless a later one under the point is gliding. A gliding
// answer thus covers the caption beneath it, and since is_active() refuses moving elements,
// neither can be clicked there.
AssociationElement* Associations::element_at(math::Point2<int> point) const {
  AssociationElement* found = nullptr;
  for (const auto& element : m->elements) {
    if (!element->rect().contains(point.x, point.y)) continue;
    if (found == nullptr) {
      found = element.get();
    } else if (element->moving()) {
      found = element.get();
      break;
    }
  }
  return found;
}

bool Associations::is_active(const AssociationElement& element) const {
  if (element.moving() || !m->settings || !m->settings->mouse_position) return false;
  return element_at(m->settings->mouse_position()) == &element;
}

bool Associations::is_selected(const AssociationElement& element) const {
  return &element == static_cast<const AssociationElement*>(m->selected_answer) ||
         &element == static_cast<const AssociationElement*>(m->selected_question);
}

// At most one answer is linked to a question: pair() links only to a free one, and swap() just
// exchanges links.
AssociationAnswer* Associations::answer_of(const AssociationQuestion& question) const {
  for (AssociationAnswer* answer : answers())
    if (answer->linked_question() == question.index()) return answer;
  return nullptr;
}

const AssociationsSettings* Associations::settings() const { return m->settings.get(); }

const std::vector<std::shared_ptr<AssociationElement>>& Associations::elements() const { return m->elements; }

// The pointers are borrowed from elements and hold only until clear().
std::vector<AssociationQuestion*> Associations::questions() const {
  std::vector<AssociationQuestion*> out;
  for (const auto& element : m->elements)
    if (auto* question = dynamic_cast<AssociationQuestion*>(element.get())) out.push_back(question);
  return out;
}

std::vector<AssociationAnswer*> Associations::answers() const {
  std::vector<AssociationAnswer*> out;
  for (const auto& element : m->elements)
    if (auto* answer = dynamic_cast<AssociationAnswer*>(element.get())) out.push_back(answer);
  return out;
}

const gleam::StaticText* Associations::task_text() const { return m->task_text.get(); }

const AssociationQuestion* Associations::selected_question() const { return m->selected_question; }

const AssociationAnswer* Associations::selected_answer() const { return m->selected_answer; }

void Associations::on_update(float dt) {
  ProfileBlock profile("Associations::on_update()");
  for (const auto& element : m->elements) element->update(dt);
}

void Associations::pair(AssociationQuestion& question, AssociationAnswer& answer) {
  // On a taken question the newcomer gets the resting answer's place, and the resting one goes
  // where the newcomer was bound or lay.
  if (AssociationAnswer* resting = answer_of(question)) {
    swap(answer, *resting);
    return;
  }
  answer.move_to(question.position() + m->settings->answer_shift);
  answer.set_linked_question(question.index());
}

void Associations::swap(AssociationAnswer& a, AssociationAnswer& b) {
  // Targets, not positions, are exchanged, so an answer caught in mid-glide still passes on a
  // proper resting place. Both are read first because move_to() overwrites them.
  const math::Point2<int> a_target = a.target();
  const math::Point2<int> b_target = b.target();
  a.move_to(b_target);
  b.move_to(a_target);
  const int a_question = a.linked_question();
  // The unpaired mark travels too: swapping links -1 and 1 leaves the first answer at question 1
  // and the second free.
  a.set_linked_question(b.linked_question());
  b.set_linked_question(a_question);
}

void Associations::on_select_press() {
  if (!m->settings || !m->settings->mouse_position) return;
  AssociationElement* hit = element_at(m->settings->mouse_position());
  // Drops a gliding caption, which then counts as a click on nothing.
  if (hit != nullptr && !is_active(*hit)) hit = nullptr;
  auto* hit_question = dynamic_cast<AssociationQuestion*>(hit);
  auto* hit_answer = dynamic_cast<AssociationAnswer*>(hit);
  if (m->selected_question != nullptr && hit_question != nullptr) {
    m->selected_question = hit_question;
  } else if (m->selected_answer == nullptr || hit_answer == nullptr) {
    // An earlier choice fills its role and the new hit can fill only the other one. A click on
    // nothing therefore keeps the choice.
    AssociationQuestion* question = m->selected_question != nullptr ? m->selected_question : hit_question;
    AssociationAnswer* answer = m->selected_answer != nullptr ? m->selected_answer : hit_answer;
    if (question == nullptr || answer == nullptr) {
      m->selected_answer = answer;
      m->selected_question = question;
    } else {
      pair(*question, *answer);
      m->selected_answer = nullptr;
      m->selected_question = nullptr;
    }
  } else if (m->selected_answer->linked_question() < 0 && hit_answer->linked_question() < 0) {
    // Two free answers have no pairing to exchange, so only the choice moves on.
    m->selected_answer = hit_answer;
  } else {
    // At least one of the two is paired here. Clicking a chosen paired answer again swaps it with
    // itself, which keeps its place and link and just drops the choice.
    swap(*m->selected_answer, *hit_answer);
    m->selected_answer = nullptr;
  }
}

}  // namespace varok::associations
