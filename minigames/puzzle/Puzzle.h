#pragma once
// The jigsaw (mini-game type 2): a picture cut ahead of time into pieces by a mask lies in
// pieces scattered around its frame. The player drags a piece with the select button; dropped
// within the attach distance of its place it glides home, its shadow shrinking under it, and stays
// there. The game is won when every piece lies in its place. Regions of opaque black in the mask
// are pieces that lie in place from the start.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::puzzle {

using Point2I = math::Point2<int>;
class Puzzle;
class PuzzlePrecomputeData;
class PuzzleSettings;

class Piece {
 public:
  // A pixel at or below this alpha is a hole in the piece: the press goes to what lies under it.
  static constexpr uint32_t hit_alpha_above = 9;

  Piece(Puzzle& owner, const Point2I& home, std::shared_ptr<Gleam::MemoryImage> image,
        std::shared_ptr<Gleam::MemoryImage> shadow);

  // Follows the mouse while dragged, glides while attached, and asks for the cursor of what it
  // is: dragged 3 near its place or 2, free under the mouse 1.
  void update(float dt);
  // Nothing once attached; a taken piece keeps its place in the drawing order.
  void grab();
  // Attaches within the attach distance of its place, else stays where it was dropped.
  void release();
  void draw(Gleam::Graphics& g) const;
  // Inside the image and over a pixel of alpha 10 or more.
  bool hit(const Point2I& point) const;
  // The squared distance to the target is at most the attach distance squared.
  bool near_home() const;
  void settle();
  void set_position(const Point2I& position);

  const Point2I& home() const { return m_home; }
  const Point2I& position() const { return m_position; }
  // The top-left corner at which the piece lies in its place.
  Point2I target() const;
  const std::shared_ptr<Gleam::MemoryImage>& image() const { return m_image; }
  bool dragged() const { return m_dragged; }
  bool attached() const { return m_attached; }
  bool settled() const { return m_settled; }
  float progress() const { return m_progress; }
  float speed() const { return m_speed; }

 private:
  Puzzle& m_owner;
  Point2I m_home;
  Point2I m_position;
  std::shared_ptr<Gleam::MemoryImage> m_image;
  std::shared_ptr<Gleam::MemoryImage> m_shadow;
  bool m_dragged = false;
  Point2I m_grab_offset;
  bool m_attached = false;
  bool m_settled = false;
  float m_progress = 0;
  float m_speed = 0;
};

class Puzzle : public gleam::MiniGameBase {
 public:
  Puzzle();
  ~Puzzle() override;

  // Takes the data the screen prepared, or prepares it here when there is none. Raises the data's
  // fault (a settings error naming the key): a picture that cannot be played is never a game
  // that is won at once.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The back, then the attached pieces, then the free ones, each group in order.
  void draw(Gleam::Graphics& g) override;
  // Every piece settled (also with none).
  bool is_finished() override;
  // The pieces scatter in the window and the attach distance tells one piece's place from the
  // next's.
  void require_playable() const override;
  void clear();

  const PuzzleSettings* settings() const;
  const std::vector<std::shared_ptr<Piece>>& pieces() const;
  // The last free piece whose hit test holds for the mouse point; null for none.
  Piece* piece_under_mouse();
  // The cursor in the game's coordinates, as the settings' callback gives it; (0, 0) without one.
  Point2I mouse_point() const;
  // Plays the game's sounds by path (once, silent when missing) unless a test listens instead.
  void set_sound_player(std::function<void(const std::string&)> player);

 protected:
  void on_update(float dt) override;
  void on_select_press() override;
  void on_select_release() override;

 private:
  friend class Piece;
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::puzzle
