#pragma once
// The rotation puzzle: a picture cut into a grid of square cells, each shown turned by a random
// number of quarter turns. The select button turns the cell under the cursor a quarter one way,
// the context button the other way; the puzzle is won when every cell rests upright.
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"

namespace Gleam {
class Image;
}

namespace varok::puzzle_rotation {

class PuzzleRotationElement;
class PuzzleRotationSettings;

class PuzzleRotation : public gleam::MiniGameBase {
 public:
  PuzzleRotation();
  ~PuzzleRotation() override;

  // A cell per row and column, in that order, each turned by platform::rand() mod 4; a grid that
  // comes out upright is shuffled again, at most ten times.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The background, the resting cells, then the moving cells over them.
  void draw(Gleam::Graphics& g) override;
  // Every cell rests upright.
  bool is_finished() override;
  // The grid lies in the window, each cell shows its own pictures at the cell's size, and a
  // quarter turn comes to rest in time.
  void require_playable() const override;
  // Lets go of the settings.
  void clear();

  // The cell under the cursor, or null.
  PuzzleRotationElement* element_at_cursor() const;
  // Loaded once through the game's store; a missing picture is reported.
  std::shared_ptr<Gleam::Image> image(const std::string& name);
  // Null before create and after clear.
  const PuzzleRotationSettings* settings() const;
  const std::vector<std::shared_ptr<PuzzleRotationElement>>& elements() const;

 protected:
  void on_update(float dt) override;
  void on_select_press() override;
  void on_context_press() override;

 private:
  void press(int direction);

  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::puzzle_rotation
