#pragma once
// Board recovery: a board of faded lines, each with two end markers and an indicator. The player
// presses on an end of a line and drags a brush along it to the other end, keeping the brush's
// centre on the line's drawn pixels; the brush paints the line back as it passes. Leaving the line
// or letting go fails the attempt; reaching the other end completes the line. A second after the
// last line is complete the game is won.
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Image;
}

namespace varok::board_recovery {

class BoardRecoveryLine;
class BoardRecoverySettings;

class BoardRecovery : public gleam::MiniGameBase {
 public:
  BoardRecovery();
  ~BoardRecovery() override;

  // A line per record of the settings.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The background, then the lines in order.
  void draw(Gleam::Graphics& g) override;
  // Every line complete for more than a second.
  bool is_finished() override;
  void clear();

  // Null before create and after clear.
  const BoardRecoverySettings* settings() const;
  const std::vector<std::shared_ptr<BoardRecoveryLine>>& lines() const;
  // Loaded once through the game's store; a missing picture gives empty.
  std::shared_ptr<Gleam::Image> image(const std::string& name);
  math::Point2<int> mouse_position() const;
  float time_complete() const;

 protected:
  void on_update(float dt) override;
  void on_select_press() override;
  void on_select_release() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::board_recovery
