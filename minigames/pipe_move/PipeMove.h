#pragma once
// The pipe move (mini-game type 8): a pipe picture cut ahead of time into pieces, its begin and
// end piece fixed in place, the others scattered over the creation zones. A piece dragged so that
// one of its connections comes near a matching connection of a piece in place glides there and,
// let go, is welded; pieces in place can be pulled out again, and every piece that so loses its
// chain of links to a fixed piece falls off. The screen's test check button tests the network of
// the begin piece: with no open connection the game is won, otherwise water leaks from every open
// one until the test is switched off.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "minigames/pipe_move/PipeMoveElement.h"
#include "src/varok/gleam/MiniGameBase.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::pipe_move {

class PipeLeak;
class PipeMoveSettings;

class PipeMove : public gleam::MiniGameBase {
 public:
  PipeMove();
  ~PipeMove() override;

  // Takes the data the screen prepared, or prepares it here when there is none. Raises the data's
  // fault (a settings error naming the key): pictures that cannot make a pipe are never a game.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The background; the shadows, then the pieces by order, the welding sparks right above the
  // pieces in place; then the leaks.
  void draw(Gleam::Graphics& g) override;
  // Once a test found the network closed; never cleared.
  bool is_finished() override;
  // The creation zones hold the loose pieces in the window.
  void require_playable() const override;
  // Lets the settings and the pieces go; the fixed and held pieces, the leaks and the win stay.
  void clear();
  // The test check button: on tests the begin piece's network (a win or leaks), off ends the
  // leaks. Pieces ignore the mouse while it is on.
  void set_testing(bool on);
  bool testing() const;

  const PipeMoveSettings* settings() const;
  const std::vector<std::shared_ptr<PipeMoveElement>>& elements() const;
  const std::vector<std::shared_ptr<PipeLeak>>& leaks() const;
  const std::shared_ptr<PipeMoveElement>& begin_element() const;
  const std::shared_ptr<PipeMoveElement>& end_element() const;
  // The game's picture store: loaded through the skin on first use and kept; empty when missing.
  std::shared_ptr<Gleam::Image> image(const std::string& name);
  // Welding sparks drawn in the last frame.
  int sparks_drawn() const;
  // Plays the game's sounds by path (once, silent when missing) unless a test listens instead.
  void set_sound_player(std::function<void(const std::string&)> player);

  // The rules of fitting and linking (their own tests drive them).
  // The cursor in the game's coordinates, as the settings' callback gives it; (0, 0) without one.
  Point2I mouse_position() const;
  // The highest order over a pixel of alpha 10 or more; the first of equal orders.
  std::shared_ptr<PipeMoveElement> element_under_mouse() const;
  // Whether the piece with its corner at `at` covers a visible pixel of a piece in place or
  // gliding there.
  bool overlaps_placed(const PipeMoveElement& piece, Point2I at) const;
  // Every position within the radius at which a connection of the piece meets one of equal run
  // and colour of a piece welded or welding, with the pairs made there; by x, then y.
  std::vector<AttachResult> find_attach_positions(const PipeMoveElement& piece, unsigned radius) const;
  // The open connections of every piece that links join to the start, in the order a depth-first
  // walk meets them.
  std::vector<ConnectionId> free_connections(const PipeMoveElement* start) const;
  bool connected(const PipeMoveElement* a, const PipeMoveElement* b) const;
  bool connected_to_fixed(const PipeMoveElement& piece) const;
  // 0 (noted) without pieces.
  int max_order() const;
  // Notes pieces in place drawn above a loose one.
  void check_draw_order() const;

 protected:
  void on_update(float dt) override;
  void on_select_press() override;
  void on_select_release() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::pipe_move
