#pragma once
// What the jigsaw reads from the mini-games document under its key: the picture, its cutting
// mask and the back drawn under it, where they lie, the pieces' shadow and how a piece dropped
// near its place glides home. A value the game cannot be played with raises the settings' error
// (Core/MiniGamesXml.h), which names the key and the text.
#include <cstdint>
#include <functional>
#include <string>

#include "src/varok/gleam/MiniGameBase.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::puzzle {

using Point2I = math::Point2<int>;

class PuzzleSettings : public gleam::MiniGameSettingsBase {
 public:
  // The keys below the game's key, each absent one 0 or empty. Points are "x;y", fractions cut
  // toward zero. Refused: a point beyond its range, a shadow alpha above 255, and a glide that
  // does not come to rest in time (a negative or NaN speed or acceleration, both 0, or both so
  // small).
  void read(const gleam::XmlAttributesReader& reader, const std::string& key);
  void set_on_piece_attached(std::function<void()> callback) { on_piece_attached = std::move(callback); }

  // The game's key, which the errors of its files name.
  std::string key;
  std::string image_fname;
  std::string mask_fname;
  std::string back_fname;
  // The scatter area, from (0, 0).
  Point2I screen_size;
  // The picture's top-left corner on the screen.
  Point2I image_pos;
  Point2I shadow_shift;
  uint32_t shadow_alpha = 0;
  uint32_t attach_distance = 0;
  // Glide progress runs from 0 to 1: units per second, and per second squared.
  float attach_initial_speed = 0;
  float attach_acceleration = 0;
  std::function<void()> on_piece_attached;
};

}  // namespace varok::puzzle
