#pragma once
// The pipe-connection mini-game: a board of pieces that the player turns a quarter at a time (the
// select button clockwise, the context button counterclockwise) until, for every required pair
// of cells, a run of pipe leads from an end of the first cell's piece into an end of the
// second's. Pieces that the flow of a pair reaches light up; a piece that moves carries no flow,
// so a board is won only when the pieces on its paths rest.
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Image;
}

namespace varok::pipe {

class PipeElement;
class PipeSettings;
struct PipeCellPair;

class PipeConnection : public gleam::MiniGameBase {
 public:
  PipeConnection();
  ~PipeConnection() override;

  // Builds the board from the PipeSettings: fixed pieces in their situation, turnable ones in a
  // rotation of platform::rand() mod 4, in element order; a board that starts joined is shuffled
  // again, at most ten times.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // Resting pieces first, then the moving ones over them.
  void draw(Gleam::Graphics& g) override;
  // Every required pair joined (also when there are none).
  bool is_finished() override;
  // The board lies in the window, every piece shows its resting picture, a quarter turn comes to
  // rest in time, and some turns of the pieces join each pair.
  void require_playable() const override;
  // Lets go of the settings and the pieces; the pictures stay cached.
  void clear();

  // The piece under the mouse, or null.
  PipeElement* element_at_mouse() const;
  // Whether the flow from a pair's first cell joins its second cell.
  bool is_connected(const PipeCellPair& pair) const;
  // Whether the flow of some pair enters the cell through an open side of its piece.
  bool is_lit(math::Point2<int> cell) const;
  // Whether the cell is the second cell of some required pair.
  bool is_pair_end(math::Point2<int> cell) const;
  // Loaded once per path for the life of the game, also when it failed.
  std::shared_ptr<Gleam::Image> image(const std::string& path);
  // Null before create and after clear.
  const PipeSettings* settings() const;
  const std::vector<std::shared_ptr<PipeElement>>& elements() const;
  // The piece of a cell, or null off the board.
  PipeElement* element_at(math::Point2<int> cell) const;

 protected:
  void on_update(float dt) override;
  void on_select_press() override;
  void on_context_press() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::pipe
