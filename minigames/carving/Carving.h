#pragma once
// Carving (mini-game type 11): a pattern picture shows its marks; beside it a tablet
// of two layers. The player picks an instrument by its button and clicks on the tablet: each
// click stamps the instrument's mark, its mask carving the upper layer open onto the lower one
// and its shadow darkening a layer multiplied over both. The game is won when every mark of every
// instrument has a stamp of that instrument of its own near it, and there are no stamps besides.
// The screen's test button gives a fresh tablet for a new try. Each stamp is heard.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class Control;
class ImageTextPushButton;
}  // namespace varok::gleam

namespace varok::carving {

using Point2I = math::Point2<int>;
class CarvedPointIndex;
class CarvingSettings;

class Carving : public gleam::MiniGameBase {
 public:
  Carving();
  // Shows the system cursor again when the game hid it.
  ~Carving() override;

  // Refused with the settings' error: a pattern picture or a layer that does not load, and layers of
  // two sizes (the tablet's size is the upper layer's).
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The background, the pattern picture, the lower and upper layers, the shadow multiplied over them;
  // over the tablet, while the screen is on top, the instrument's cursor and mark.
  void draw(Gleam::Graphics& g) override;
  bool is_finished() override;
  void clear();

  // A button per instrument under the parent, from the skin path and "/instrument_n", in the
  // instrument's pictures; a click selects the instrument.
  void make_instruments_ui(gleam::Control& parent, const std::string& skin_path);
  void select_instrument(int n);
  // The tablet as it was made: layers and stamps cleared, for a new try.
  void restore_tablet();

  const CarvingSettings* settings() const;
  int instrument() const;
  Gleam::MemoryImage* layer_upper() const;
  Gleam::MemoryImage* layer_lower() const;
  Gleam::MemoryImage* layer_shadow() const;
  const CarvedPointIndex& carved(size_t instrument) const;
  const std::vector<Point2I>& marks(size_t instrument) const;
  const std::vector<std::shared_ptr<gleam::ImageTextPushButton>>& buttons() const;
  // Tablet pixels per pixel of the pattern picture, along each axis.
  math::Vector2<float> mark_scale() const;
  // Plays the game's sounds by path (once, silent when missing) unless a test listens instead.
  void set_sound_player(std::function<void(const std::string&)> player);
  // The tablet's rectangle on the screen.
  math::Rect2<int> tablet() const;

 protected:
  void on_update(float dt) override;
  // A stamp of the instrument at the mouse, when it lies on the tablet.
  void on_select_press() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::carving
