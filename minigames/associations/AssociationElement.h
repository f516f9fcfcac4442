#pragma once
// A question or an answer of the associations: a caption on the screen made of three static texts
// for its three looks (at rest, under the cursor, chosen), only one of them shown. Its rectangle
// for clicks is its place and the box the skin gives the caption at rest (at least its words). An answer can glide to a new place
// with an accelerated move; it remembers the question it is paired with.
#include <memory>
#include <string>

#include "logic/Mover1D.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class StaticText;
}

namespace varok::associations {

class Associations;

class AssociationElement {
 public:
  // The captions of skin_path + "_normal", "_active" and "_selected" under the screen's root
  // control, each showing the language text of `text_key` and fitted to it.
  AssociationElement(Associations& game, const std::string& skin_path, const std::string& text_key, int index);
  virtual ~AssociationElement();
  AssociationElement(const AssociationElement&) = delete;
  AssociationElement& operator=(const AssociationElement&) = delete;

  // The look, the glide and the captions' place.
  virtual void update(float dt);
  // Only an outline, with debug/@draw_control_rect: the captions are controls the screen draws.
  virtual void draw(Gleam::Graphics& g);

  void set_position_at_once(math::Point2<int> point);
  // Glides from where it is; tells the settings' on_event.
  void move_to(math::Point2<int> point);
  math::Dimensions2 size() const;
  math::Rect2<int> rect() const;
  bool moving() const { return m_position != m_target; }
  math::Point2<int> position() const { return m_position; }
  math::Point2<int> target() const { return m_target; }
  int index() const { return m_index; }
  // 0 at rest, 1 under the cursor, 2 chosen: the caption shown.
  int look() const;
  const gleam::StaticText& caption(int look) const;

 protected:
  void choose_look();
  void place_captions();

  Associations& m_game;
  std::unique_ptr<gleam::StaticText> m_captions[3];
  math::Dimensions2 m_box;
  math::Point2<int> m_position;
  math::Point2<int> m_start;
  math::Point2<int> m_target;
  game::lib::Mover1D m_mover;
  int m_index;
};

class AssociationQuestion : public AssociationElement {
 public:
  using AssociationElement::AssociationElement;
};

class AssociationAnswer : public AssociationElement {
 public:
  using AssociationElement::AssociationElement;
  // -1 while unpaired.
  int linked_question() const { return m_linked_question; }
  void set_linked_question(int question) { m_linked_question = question; }

 private:
  int m_linked_question = -1;
};

}  // namespace varok::associations
