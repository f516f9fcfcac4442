#pragma once
// Everything in a running level's object list: visible objects, persons, bonus managers. The
// level drives the hooks; an object never owns its level.
#include <memory>

#include "src/varok/Stream.h"

namespace varok::game::logic {

class Game;

class Obj : public io::Object, public std::enable_shared_from_this<Obj> {
 public:
  static constexpr const char* type_name = "class varok::game::logic::Obj";

  Obj() = default;
  Obj(const Obj& other) : io::Object(other), std::enable_shared_from_this<Obj>(), m_game(other.m_game) {}
  Obj& operator=(const Obj&) = default;
  ~Obj() override = default;

  // u8 version 0.
  void write(io::OStream& out) const override;
  // Leaves the level and drops the version byte.
  void read(io::IStream& in) override;

  // True when the object handled the click.
  virtual bool on_click() { return false; }
  virtual void on_update(float /*dt*/) {}
  // A newly created object joined a level.
  virtual void on_added() {}
  virtual void on_removed() {}
  // A restored object joined a level.
  virtual void on_loaded() {}
  virtual void attach_to_sender() {}

  Game* game() const { return m_game; }
  // The shared pointer the level holds, or none for an object outside one.
  std::shared_ptr<Obj> self() { return weak_from_this().lock(); }
  void set_game(Game* game) { m_game = game; }

 private:
  Game* m_game = nullptr;
};

// Reads and drops one byte (the restore of a level in progress skips versions with it).
void read_version_byte(io::IStream& in);

}  // namespace varok::game::logic
