#pragma once
// The gears mini-game: gears dragged from a tray onto the board's axles; a chain of meshing
// gears that links the turning start gear to the finish gear wins. In edit mode gears dropped
// anywhere make axles and axles left empty vanish, so that a board can be laid out and its
// points written out.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "minigames/Gears/GearTeeth.h"
#include "src/varok/gleam/MiniGameBase.h"

namespace Gleam {
class Image;
}

namespace varok::gears {

class Gear;
class GearsSettings;

struct GearPoint {
  Vector2F position;
  std::weak_ptr<Gear> occupant;
};

class Gears : public gleam::MiniGameBase {
 public:
  Gears();
  ~Gears() override;

  // Raises the settings' error (Core/MiniGamesXml.h) when a gear's or an axle's picture is
  // missing: a board that cannot be seen cannot be played.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  void draw(Gleam::Graphics& g) override;
  bool is_finished() override;
  // The axles, the tray and its gears lie in the window, each gear can be taken by its hub and
  // laid on an axle alone, and the tray's gears can chain the start to the finish.
  void require_playable() const override;
  void clear();

  // Developer switches: 0 play, 1 edit.
  void set_mode(int mode);
  int mode() const;
  void toggle_teeth();
  bool show_teeth() const;
  // The points document into the per-user folder; false when it cannot be written.
  bool write_points(const std::string& file_name) const;

  const GearsSettings& settings() const;
  // The kind's picture, loaded once by `create`; null for a kind it does not know.
  std::shared_ptr<Gleam::Image> gear_image(unsigned kind) const;
  // The kind's shadow, loaded once by `create` (a made disc when its picture is missing); null
  // for a kind it does not know.
  std::shared_ptr<Gleam::Image> gear_shadow(unsigned kind) const;
  Vector2F mouse_point() const;
  const std::vector<std::shared_ptr<Gear>>& gears() const;
  const std::vector<GearPoint>& points() const;
  // The turning loop's handle while the game lives; 0 without a sound device.
  int rotation_sound() const;

  // -1 unless the gear is attaching or attached.
  int point_of(const Gear& gear) const;
  bool point_pair_meshes(size_t i, size_t j, bool attached_only) const;
  std::vector<size_t> neighbour_points(size_t i, bool attached_only) const;
  std::vector<std::shared_ptr<Gear>> neighbours(const Gear& gear, bool attached_only) const;
  bool connected(size_t from, size_t to, bool attached_only) const;
  // A way to link the ends from the board as it stands: the free axles in the order to lay them,
  // each with the kind of the tray's free gears to lay there, so that each gear meshes with the
  // last one laid (the start's first), takes the room an axle asks and closes no ring, and the
  // last meshes with the finish's. Empty when the tray's gears make no such chain (a search of
  // bounded length: a board too tangled for it counts as none).
  std::vector<std::pair<size_t, unsigned>> chain_plan() const;
  bool is_driven(const Gear& gear) const;
  int snap_point(const Gear& gear) const;
  int nearest_free_point(const Gear& gear) const;
  std::shared_ptr<Gear> gear_at_mouse() const;
  // gear_at_mouse as this frame's updates began, asked once for all the gears.
  const Gear* hovered_gear() const;
  bool on_end_point(const Gear& gear) const;
  void attach(Gear& gear);
  void detach(Gear& gear);

 protected:
  void on_update(float dt) override;
  void on_select_press() override;
  void on_select_release() override;

 private:
  void prune_free_points();

  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::gears
