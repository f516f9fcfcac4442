#pragma once
// What the mini-game screen builds for each type: the kind, its settings read from the mini-games
// document under the game's key, and the callbacks of the type's row, which post the game's
// events on the session's bus. Each kind's row takes the settings' own constructor; the kinds not
// built yet run on the placeholder (main/MiniGamePlaceholder.h).
#include <functional>
#include <memory>
#include <string>

#include "src/varok/math/Vector.h"

namespace varok::gleam {
class MiniGameBase;
class MiniGameSettingsBase;
class XmlAttributesReader;
}  // namespace varok::gleam

namespace varok::game::gui {

class MiniGameScreen;

// The screen's ends of the events that the kinds of some types report; each posts its game
// action. Only the type's own are set.
struct MiniGameEvents {
  std::function<void()> on_attach;             // gears: 17
  std::function<void()> on_piece_attached;     // puzzle: 18
  std::function<void()> on_turn;               // pipe: 19
  std::function<void()> on_consumed;           // match-lines: 20
  std::function<void(int)> on_action_changed;  // pick-lock: action 0 posts 48, action 1 posts 49
  std::function<void(int)> on_warning;         // pick-lock: action 1 posts 50, action 0 posts 51
  std::function<void()> on_success_click;      // pick-lock: 52
  std::function<void()> on_foul;               // pick-lock: 53
};

// The type's events, each posting through `post`.
MiniGameEvents mini_game_events(int type, const std::function<void(int)>& post);
// Whether the screen gives the type's settings the base's three callbacks (the cursor, 21 and
// 22); gears, match-lines and pipe take theirs in their constructors.
bool mini_game_takes_base_callbacks(int type);
// Whether the type's game is made with precomputed data: puzzle, pipe move, restore places.
bool mini_game_has_precomputed_data(int type);

struct MiniGameMaking {
  int type = 0;
  std::string key;
  // The screen's skin path.
  std::string skin_path;
  const gleam::XmlAttributesReader* reader = nullptr;
  // The cursor relative to the screen's root control.
  std::function<math::Point2<int>()> position;
  MiniGameEvents events;
  MiniGameScreen* screen = nullptr;
};

struct MadeMiniGame {
  std::unique_ptr<gleam::MiniGameBase> game;
  std::shared_ptr<gleam::MiniGameSettingsBase> settings;
};

using MiniGameKindMaker = std::function<MadeMiniGame(const MiniGameMaking& making)>;

// The kind of the making's type with its settings, not yet created. A type outside the table
// raises std::runtime_error "Incorrect mini-game type"; a settings value the kind cannot read
// raises MiniGameSettingsError.
MadeMiniGame make_mini_game_kind(const MiniGameMaking& making);

// What a kind builds on the screen once it is created (the carving's instrument buttons).
void mini_game_created(const MiniGameMaking& making, gleam::MiniGameBase& game);

// The screen's check button: the kinds that have a check (the combination lock's code, the
// associations' pairs) run it, the carving gives a fresh tablet; the others do nothing.
void check_mini_game(gleam::MiniGameBase& game);
// The test check button switched: the pipe move tests its network or stops its leaks.
void switch_mini_game_test(gleam::MiniGameBase& game, bool on);

// Puts a kind of the test's own in a type's place while it lives.
class ScopedMiniGameKind {
 public:
  ScopedMiniGameKind(int type, MiniGameKindMaker maker);
  ~ScopedMiniGameKind();
  ScopedMiniGameKind(const ScopedMiniGameKind&) = delete;
  ScopedMiniGameKind& operator=(const ScopedMiniGameKind&) = delete;

 private:
  int m_type;
  MiniGameKindMaker m_before;
};

}  // namespace varok::game::gui
