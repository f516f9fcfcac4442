#pragma once
// The associations: a column of questions and a column of answers as text captions. The player
// pairs them by clicking a question and an answer in either order; the answer then glides beside
// its question. A paired answer can be moved to another question or swapped with another answer.
// The screen's check button compares the pairs with the right answers: when every question has
// its right answer the game is won.
#include <memory>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class StaticText;
}

namespace varok::associations {

class AssociationAnswer;
class AssociationElement;
class AssociationQuestion;
class AssociationsSettings;

class Associations : public gleam::MiniGameBase {
 public:
  Associations();
  ~Associations() override;

  // The task text, then a question per language text "question_N" and an answer per "answer_N"
  // from 0 while they exist, each in its column.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The background; the captions are controls the screen draws over it.
  void draw(Gleam::Graphics& g) override;
  // The last check found every pair right.
  bool is_finished() override;
  void clear();

  // The check button: every right answer rests beside its question.
  void check_answers();

  // Under the point: the first element hit, unless a later one hit is moving.
  AssociationElement* element_at(math::Point2<int> point) const;
  // Not moving, and under the cursor.
  bool is_active(const AssociationElement& element) const;
  bool is_selected(const AssociationElement& element) const;
  // The answer paired with the question; null when none.
  AssociationAnswer* answer_of(const AssociationQuestion& question) const;

  // Null before create and after clear.
  const AssociationsSettings* settings() const;
  const std::vector<std::shared_ptr<AssociationElement>>& elements() const;
  std::vector<AssociationQuestion*> questions() const;
  std::vector<AssociationAnswer*> answers() const;
  // The task's caption; null before create and after clear.
  const gleam::StaticText* task_text() const;
  const AssociationQuestion* selected_question() const;
  const AssociationAnswer* selected_answer() const;

 protected:
  void on_update(float dt) override;
  void on_select_press() override;

 private:
  void pair(AssociationQuestion& question, AssociationAnswer& answer);
  void swap(AssociationAnswer& a, AssociationAnswer& b);
  // Every caption where it starts, and each right answer where it rests beside its question, lies
  // in the window and over no other: else MiniGameSettingsError.
  void require_apart() const;

  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::associations
