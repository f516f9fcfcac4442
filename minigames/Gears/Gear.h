#pragma once
// One gear of the gears game: it lies free in the tray, moves onto an axle when released near a
// free one, rests there and turns with its meshing neighbours, and rises off again when picked
// up. The game owns the gears by shared pointers; the axles hold weak ones.
#include <memory>
#include <vector>

#include "minigames/Gears/GearTeeth.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::gears {

class Gears;

class Gear : public std::enable_shared_from_this<Gear> {
 public:
  enum State : int { free_state = 0, attaching = 1, attached = 2, detaching = 3 };

  // Takes the kind's picture and shadow from the game.
  Gear(Gears& game, unsigned kind);
  ~Gear();
  Gear(const Gear&) = delete;
  Gear& operator=(const Gear&) = delete;

  // At once, for the start and finish gears.
  void put_attached(Vector2F at);
  // A tray place: where the gear glides back to when it is let go where no axle takes it.
  void set_free_at(Vector2F at);
  bool gliding() const { return m_gliding; }
  void start_attach(Vector2F to);
  void start_detach();
  void update(float dt);
  void rotate_by(float delta);
  void pick_up();
  void release();
  bool hit(Vector2F p) const;
  Vector2F shadow_position() const;
  void draw_shadow(Gleam::Graphics& g) const;
  void draw(Gleam::Graphics& g) const;

  unsigned kind() const { return m_kind; }
  Vector2F position() const { return m_position; }
  float angle() const { return m_angle; }
  void set_angle(float angle) { m_angle = angle; }
  State state() const { return m_state; }
  bool held() const { return m_held; }
  float alpha() const { return m_alpha; }
  float progress() const { return m_move.progress; }
  float speed() const { return m_move.speed; }
  GearFace face() const;
  // The outline of the teeth (white lines on a clear picture of the gear's size).
  std::shared_ptr<Gleam::Image> make_teeth_image() const;
  // Whether this gear's teeth have caught the driver's (a resting neighbour met on arrival, or a
  // turning one after its catch).
  bool engaged_with(const Gear& driver) const;

 private:
  struct Contact {
    std::weak_ptr<Gear> driver;
    Vector2F driver_position;
    GearContact record;
  };

  void glide_home();
  void follow(Gear& driver, float driver_old_angle);
  void pass_on(float old_angle, const Gear* source);
  void align_arrival(float f);
  Contact& contact_with(Gear& driver);

  Gears& m_game;
  unsigned m_kind;
  std::shared_ptr<Gleam::Image> m_image;
  std::shared_ptr<Gleam::Image> m_shadow_image;
  // The tooth outline, made on first need.
  mutable std::shared_ptr<Gleam::Image> m_teeth_image;
  Vector2F m_position;
  float m_angle = 0;
  bool m_held = false;
  Vector2F m_grab_offset;
  State m_state = free_state;
  GearMove m_move;
  Vector2F m_move_from;
  Vector2F m_move_to;
  Vector2F m_home;
  bool m_gliding = false;
  // Let go while it still rises off its axle: it glides home once the rise ends.
  bool m_home_after_rise = false;
  std::vector<Contact> m_contacts;
  float m_alpha = 255;
};

}  // namespace varok::gears
