#pragma once
// The things a round of restore places shows: the items that appear and vanish, and the marks the
// player sets where they stood, each an a3d animation placed on the board. The game owns them;
// each knows its game for its pictures.
#include <memory>

#include "src/varok/gleam/a3d/AnimationRender.h"

namespace Gleam {
class Graphics;
}

namespace varok::restore_places {

class RestorePlaces;

class RestorePlacesObj {
 public:
  explicit RestorePlacesObj(RestorePlaces& owner) : m_owner(owner) {}
  virtual ~RestorePlacesObj() = default;
  RestorePlacesObj(const RestorePlacesObj&) = delete;
  RestorePlacesObj& operator=(const RestorePlacesObj&) = delete;

  virtual void update(float /*dt*/) {}
  virtual void draw(Gleam::Graphics& /*g*/) {}
  // Told when the round's marks are checked.
  virtual void on_checked() {}

 protected:
  RestorePlaces& m_owner;
};

class RestorePlacesItem : public RestorePlacesObj {
 public:
  // Plays "/item.a3d" of the game's folder.
  explicit RestorePlacesItem(RestorePlaces& owner);
  void update(float dt) override { m_drawer.add_time(dt); }
  void draw(Gleam::Graphics& g) override { m_drawer.render(g); }
  // Its animation has played to its end.
  bool item_finished() const;

  gleam::a3d::AnimationRender& drawer() { return m_drawer; }
  const gleam::a3d::AnimationRender& drawer() const { return m_drawer; }

 private:
  gleam::a3d::AnimationRender m_drawer;
};

class RestorePlacesUserMark : public RestorePlacesObj {
 public:
  // Plays "/user_mark.a3d" of the game's folder.
  explicit RestorePlacesUserMark(RestorePlaces& owner);
  void update(float dt) override { m_drawer.add_time(dt); }
  void draw(Gleam::Graphics& g) override { m_drawer.render(g); }
  // From the start: "/user_mark_success.a3d" when paired, else "/user_mark_fail.a3d".
  void set_result(bool paired);
  // Its result has played to its end.
  bool mark_finished() const;

  // 0 placed, 2 its result shown.
  int mark_state() const { return m_mark_state; }
  bool paired() const { return m_paired; }
  gleam::a3d::AnimationRender& drawer() { return m_drawer; }
  const gleam::a3d::AnimationRender& drawer() const { return m_drawer; }

 private:
  int m_mark_state = 0;
  bool m_paired = false;
  gleam::a3d::AnimationRender m_drawer;
};

}  // namespace varok::restore_places
