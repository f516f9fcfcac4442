#pragma once
// Whether a level is still being played, complete or failed. The running level updates it every
// frame; a person holds it while its own task runs.
#include <cstdint>

#include "src/varok/Stream.h"

namespace varok::game::logic {

class Game;

class Mission : public io::Object {
 public:
  static constexpr const char* type_name = "class varok::game::logic::Mission";
  enum Status : int32_t { undefined = 0, in_progress = 1, completed = 2, failed = 3 };

  // u8 0; the status.
  void write(io::OStream& out) const override;
  // The status; the level is set again by the restore.
  void read(io::IStream& in) override;

  void set_game(Game* game) { m_game = game; }
  // Completes when the task list is finished and its necessary action done (unless held); fails
  // when the campaign has no fouls left.
  virtual void update();
  // Posts action 15 once.
  void complete();
  void force_complete() { complete(); }
  void fail() { m_status = failed; }
  void hold() { m_hold = true; }
  void release() { m_hold = false; }
  bool held() const { return m_hold; }
  Status status() const { return static_cast<Status>(m_status); }

 private:
  Game* m_game = nullptr;
  int32_t m_status = in_progress;
  bool m_hold = false;
};

}  // namespace varok::game::logic
