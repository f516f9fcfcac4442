#pragma once
// The walk's persons: the hero, who walks toward the mouse while the button is held, and the
// guards, each patrolling its path by a queue of small actions (walk to a point, turn by an angle
// in a time) and turning to face a hero who comes near. Both move at a fixed speed through the
// room's walls and turn the shorter way round toward a target angle.
#include <memory>

#include "minigames/walk/WalkEnemyPath.h"
#include "minigames/walk/WalkGeometry.h"
#include "minigames/walk/WalkSettings.h"
#include "minigames/walk/WalkVision.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::walk {

class Walk;
class WalkEnemy;

// The angle brought into [0, 2 pi).
float wrap_angle(float angle);
// +1 when the shorter way from `from` to `to` turns toward growing angles, else -1.
int turn_sign(float from, float to);

class WalkPerson {
 public:
  WalkPerson();
  virtual ~WalkPerson();
  WalkPerson(const WalkPerson&) = delete;
  WalkPerson& operator=(const WalkPerson&) = delete;

  // Keeps the game and resets the person.
  void attach(Walk& game);
  Walk* game() const;

  virtual void update(float dt);
  virtual void draw(Gleam::Graphics& g);
  virtual void on_select_press() {}
  virtual void on_select_release() {}
  virtual void on_context_press() {}
  virtual void on_context_release() {}
  virtual void reset() {}
  // The person's picture, whose half diagonal is its radius among the walls; may be null.
  virtual std::shared_ptr<Gleam::Image> image() const = 0;
  float radius() const;

  void place(Vec2 point, float angle);
  void set_angle(float angle);
  void set_target_angle(float angle, float speed);
  void set_destination(Vec2 point) { m_destination = point; }
  void set_position(Vec2 point) { m_position = point; }
  void set_speed_params(const WalkSpeedParams& params) { m_speed_params = params; }

  Vec2 position() const { return m_position; }
  Vec2 destination() const { return m_destination; }
  float angle() const { return m_angle; }
  float target_angle() const { return m_target_angle; }
  float rotation_speed() const { return m_rotation_speed; }
  const WalkSpeedParams& speed_params() const { return m_speed_params; }
  WalkVision& vision() { return m_vision; }
  const WalkVision& vision() const { return m_vision; }

 private:
  Walk* m_game = nullptr;
  WalkVision m_vision;
  WalkSpeedParams m_speed_params;
  Vec2 m_position;
  Vec2 m_destination;
  float m_angle = 0;
  float m_target_angle = 0;
  float m_rotation_speed = 0;
};

class WalkHero : public WalkPerson {
 public:
  void update(float dt) override;
  void on_select_press() override;
  void on_select_release() override;
  void on_context_press() override;
  void reset() override;
  std::shared_ptr<Gleam::Image> image() const override;
  bool mouse_down() const { return m_mouse_down; }
  // Back at the start, standing until the button is pressed again.
  void back_to_start();

 private:
  bool m_mouse_down = false;
};

// One step of a guard's patrol or of its turn toward the hero.
class PersonAction {
 public:
  explicit PersonAction(WalkPerson& person) : m_person(&person) {}
  virtual ~PersonAction() = default;
  virtual void start() = 0;
  virtual bool is_done() const = 0;

 protected:
  WalkPerson* m_person;
};

class PersonActionMove : public PersonAction {
 public:
  PersonActionMove(WalkPerson& person, Vec2 point) : PersonAction(person), m_point(point) {}
  void start() override;
  bool is_done() const override;
  Vec2 point() const { return m_point; }

 private:
  Vec2 m_point;
};

class PersonActionRotation : public PersonAction {
 public:
  PersonActionRotation(WalkPerson& person, Rotation rotation) : PersonAction(person), m_rotation(rotation) {}
  void start() override;
  bool is_done() const override;
  const Rotation& rotation() const { return m_rotation; }

 private:
  Rotation m_rotation;
};

class WalkEnemy : public WalkPerson {
 public:
  // Placed at the path's first point facing its second; a path without points is reported and
  // the guard never acts.
  explicit WalkEnemy(const WalkEnemyPath& path);
  void update(float dt) override;
  void reset() override;
  std::shared_ptr<Gleam::Image> image() const override;

  // The next patrol action (null for a guard that stands for good).
  std::shared_ptr<PersonAction> next_action();
  int next_point_index(int index);

  const WalkEnemyPath& path() const { return m_path; }
  const std::shared_ptr<PersonAction>& action() const { return m_action; }
  const std::shared_ptr<PersonAction>& action_prev() const { return m_action_prev; }
  bool path_action() const { return m_path_action; }
  int point_index() const { return m_point_index; }
  int direction() const { return m_direction; }

 private:
  WalkEnemyPath m_path;
  std::shared_ptr<PersonAction> m_action;
  std::shared_ptr<PersonAction> m_action_prev;
  bool m_path_action = false;
  int m_direction = 1;
  int m_point_index = -1;
  int m_rotation_index = -1;
};

}  // namespace varok::walk
