#pragma once
// Each mini-game kind played without a screen, as a player plays it: a hand that moves the cursor
// the game asks its settings for, presses and lets go of its buttons and lets the game's fixed
// step run, and for each kind the way it is won, read from the board as a player reads it (the
// plans in MiniGameSolutions.h). The buttons the screen puts beside a game (the lock's and the
// associations' check, the pipe move's test, the radio's tuning and key, the carving's
// instruments) are pressed as the screen's buttons press them. A second player ignores the board:
// presses at the window's corners and scattered where nothing of the game lies, with the screen's
// buttons between them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/GameRandom.h"
#include "main/MiniGameKinds.h"
#include "minigames/associations/AssociationElement.h"
#include "minigames/associations/Associations.h"
#include "minigames/associations/AssociationsSettings.h"
#include "minigames/carving/Carving.h"
#include "minigames/carving/CarvingSettings.h"
#include "minigames/combination_lock/CombinationLock.h"
#include "minigames/combination_lock/CombinationLockRoller.h"
#include "minigames/combination_lock/CombinationLockSettings.h"
#include "minigames/pick_lock/PickLock.h"
#include "minigames/pick_lock/PickLockDoorHandle.h"
#include "minigames/pick_lock/PickLockKey.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/restore_places/RestorePlaces.h"
#include "minigames/restore_places/RestorePlacesObj.h"
#include "minigames/restore_places/RestorePlacesSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "support/MiniGameSolutions.h"

namespace testing_support {

using MiniGamePoint = varok::math::Point2<int>;

// A player's hand on a game with no screen. The settings' cursor callbacks read `mouse`.
class MiniGameHand {
 public:
  // The game's fixed step, as the program runs it.
  static constexpr float step_seconds = 0.032f;

  MiniGameHand(varok::gleam::MiniGameBase& game, int frame_budget) : m_game(game), m_budget(frame_budget) {}

  varok::gleam::MiniGameBase& game() const { return m_game; }
  // What the kind cut from its pictures before its screen opened, when the game was built on it:
  // the picture that the pipe move's pieces make together, which the player sees.
  std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase> precomputed;
  // A button held carries what it took to where the cursor goes: that too must be in the window.
  void move(MiniGamePoint at) {
    mouse = at;
    if (m_held && outside()) ++presses_outside;
  }
  void press(bool context = false) {
    ++presses;
    m_held = true;
    if (outside()) ++presses_outside;
    if (context)
      m_game.context_press();
    else
      m_game.select_press();
  }
  void release(bool context = false) {
    m_held = false;
    if (context)
      m_game.context_release();
    else
      m_game.select_release();
  }
  // `count` frames of the game, fewer when the budget runs out; false once it has.
  bool step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      if (frames >= m_budget) return false;
      m_game.update(step_seconds);
      ++frames;
    }
    return true;
  }
  // Frames while `busy` holds, at most `limit`; false when it still holds (or the budget ran out).
  template <class Busy>
  bool wait(int limit, Busy busy) {
    for (int i = 0; i < limit && busy(); ++i)
      if (!step()) return false;
    return !busy();
  }
  void click(MiniGamePoint at, bool context = false) {
    move(at);
    step();
    press(context);
    step();
    release(context);
    step();
  }
  // Pressed at `from`, moved to `to` in `moves` frames, held one frame there, let go.
  void drag(MiniGamePoint from, MiniGamePoint to, int moves = 4) {
    move(from);
    step();
    press();
    step();
    for (int i = 1; i <= moves; ++i) {
      move({from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
      step();
    }
    step();
    release();
    step();
  }
  bool won() const { return m_game.is_finished(); }
  bool budget_left() const { return frames < m_budget; }

  MiniGamePoint mouse{-1, -1};
  int frames = 0;
  int presses = 0;
  // Presses, and moves with a button held, outside the window.
  int presses_outside = 0;

 private:
  bool outside() const { return mouse.x < 0 || mouse.y < 0 || mouse.x >= 1024 || mouse.y >= 768; }

  varok::gleam::MiniGameBase& m_game;
  int m_budget;
  bool m_held = false;
};

namespace mini_game_solvers {

inline MiniGamePoint Round(float x, float y) {
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

inline void Pipes(MiniGameHand& hand, varok::pipe::PipeConnection& game) {
  for (const MiniGamePress& p : PipeSolution(game)) {
    hand.click({p.x, p.y}, p.context);
    hand.wait(600, [&] { return !MiniGameAtRest(&game); });
  }
  hand.step(2);
}

inline void Rotation(MiniGameHand& hand, varok::puzzle_rotation::PuzzleRotation& game) {
  for (const MiniGamePress& p : RotationSolution(game)) {
    hand.click({p.x, p.y}, p.context);
    hand.wait(600, [&] { return !MiniGameAtRest(&game); });
  }
  hand.step(2);
}

inline void MatchLines(MiniGameHand& hand, varok::match_lines::MatchLines& game) {
  while (!game.is_finished() && hand.budget_left()) {
    // The screen asks and, once answered, has the board filled again.
    if (game.no_moves_left()) game.shuffle_until_moves();
    const std::optional<MiniGameDrag> drag = MatchLinesMoveDrag(game);
    if (!drag) {
      if (!hand.step()) return;
      continue;
    }
    hand.drag({drag->from_x, drag->from_y}, {drag->to_x, drag->to_y});
    hand.wait(2000, [&] { return !game.at_rest() && !game.is_finished(); });
  }
}

inline void Jigsaw(MiniGameHand& hand, varok::puzzle::Puzzle& game) {
  // From the last, which lies on top of the free ones, so that each piece is uncovered by then.
  const auto& pieces = game.pieces();
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    const varok::puzzle::Piece& piece = **it;
    if (piece.attached()) continue;
    varok::puzzle::Point2I grip;
    if (!JigsawGrip(game, piece, grip)) return;
    hand.drag(grip, grip + (piece.target() - piece.position()));
  }
  hand.wait(2000, [&] { return !game.is_finished(); });
}

inline void PipeMove(MiniGameHand& hand, varok::pipe_move::PipeMove& game) {
  std::vector<varok::pipe_move::Point2I> cut;
  if (const auto* data = dynamic_cast<const varok::pipe_move::PipeMovePrecomputeData*>(hand.precomputed.get()))
    for (const varok::pipe_move::ElementTemplate& t : data->templates) cut.push_back(t.piece.pos);
  const auto homes = PipeHomes(game, cut.empty() ? nullptr : &cut);
  const auto busy = [&game] {
    return std::any_of(game.elements().begin(), game.elements().end(), [](const auto& e) {
      return e->image_state() == varok::pipe_move::PipeMoveElement::image_state_attaching || e->is_welding();
    });
  };
  const auto lay = [&](const varok::pipe_move::PipeMoveElement& piece, varok::pipe_move::Point2I corner) {
    // Held an update at the end: a held piece looks for its place where the last update left it.
    if (const auto grip = PipeGrip(game, piece)) hand.drag(*grip, *grip + (corner - piece.screen_position()), 3);
  };
  for (const auto& [piece, home] : homes)
    if (home.joints > 1) lay(*piece, home.corner);
  for (const auto& [piece, home] : homes)
    if (home.joints == 1) {
      lay(*piece, home.corner);
      hand.wait(3000, busy);
    }
  varok::game::gui::switch_mini_game_test(game, true);
  hand.step(2);
}

inline void Lock(MiniGameHand& hand, varok::combination_lock::CombinationLock& game) {
  const std::u16string code = varok::gleam::skin_access().text(game.settings()->lang_xml_path);
  for (size_t i = 0; i < game.rollers().size() && i < code.size(); ++i) {
    varok::combination_lock::CombinationLockRoller& roller = *game.rollers()[i];
    const std::u16string symbols = game.roller_chars(i);
    const size_t wanted = symbols.find(code[i]);
    if (wanted == std::u16string::npos || symbols.empty()) continue;
    const int count = static_cast<int>(symbols.size());
    const int presses = (static_cast<int>(wanted) - roller.symbol_index() + count) % count;
    const varok::math::Rect2<int> r = roller.roller_rect();
    for (int p = 0; p < presses; ++p) {
      hand.click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      hand.wait(600, [&] { return !roller.is_idle(); });
    }
  }
  varok::game::gui::check_mini_game(game);
  hand.wait(600, [&] { return !game.is_finished(); });
}

inline void Associations(MiniGameHand& hand, varok::associations::Associations& game) {
  const std::vector<int>& right = game.settings()->answers_right;
  const auto click = [&](const varok::associations::AssociationElement& e) {
    hand.click({e.position().x + 4, e.position().y + 4});
  };
  for (size_t n = 0; n < right.size() && n < game.questions().size(); ++n) {
    if (right[n] < 0 || right[n] >= static_cast<int>(game.answers().size())) continue;
    click(*game.questions()[n]);
    click(*game.answers()[static_cast<size_t>(right[n])]);
    hand.wait(600, [&] {
      return std::any_of(game.elements().begin(), game.elements().end(), [](const auto& e) { return e->moving(); });
    });
  }
  varok::game::gui::check_mini_game(game);
  hand.step();
}

// The key caught on its shaft by the end that sticks out (the catch distance short of it), moved
// in `moves` frames along a circle about the keyhole to the angle (the depth held) or straight
// towards the keyhole by the depth (the angle held), let go; then the frames until the handle
// rests.
inline void MovePickLockKey(MiniGameHand& hand, varok::pick_lock::PickLock& game, float angle, float depth,
                            int moves = 6) {
  varok::pick_lock::PickLockKey& key = *game.key();
  const varok::math::Vector2<float> hole = game.settings()->keyhole_pos;
  const float radius = key.length() - key.depth() - game.settings()->key_catch_dist * 0.5f;
  const float from_angle = key.angle();
  const float turn = varok::pick_lock::shortest_turn(from_angle, angle);
  const float from_depth = key.depth();
  const auto at = [&](float a, float r) { return Round(hole.x + r * std::cos(a), hole.y + r * std::sin(a)); };
  hand.move(at(from_angle, radius));
  hand.step();
  hand.press();
  hand.step();
  for (int i = 1; i <= moves; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(moves);
    hand.move(at(from_angle + turn * f, radius - (depth - from_depth) * f));
    hand.step();
  }
  hand.release();
  hand.step();
  hand.wait(1000, [&] {
    return game.door_handle()->state() != varok::pick_lock::PickLockDoorHandle::at_rest ||
           key.state() == varok::pick_lock::PickLockKey::returning;
  });
}

inline void PickLock(MiniGameHand& hand, varok::pick_lock::PickLock& game) {
  const size_t iterations = game.settings()->pick_iterations.size();
  for (size_t action = 0; action < 4 * iterations + 4 && hand.budget_left(); ++action) {
    const varok::pick_lock::PickLockKey& key = *game.key();
    if (key.count() >= iterations) break;
    if (key.action() == varok::pick_lock::KeyAction::rotation)
      MovePickLockKey(hand, game, key.target_angle(), key.depth());
    else
      MovePickLockKey(hand, game, key.angle(), key.target_depth(), 4);
  }
  hand.wait(1000, [&] { return !game.is_finished(); });
}

// The radio's buttons, as the screen's controls call them, read from its state as a player reads
// the screen; then the message sent with its key, a dot held half the short time, a dash past it.
inline void Radio(MiniGameHand& hand, varok::radio::Radio& game) {
  using varok::radio::Radio;
  const varok::radio::RadioSettings& s = *game.settings();
  const float length_step = s.changing_length.step_abs, amplitude_step = s.changing_amplitude.step_abs;
  while (game.state() == Radio::state_tuning && hand.budget_left()) {
    const float dl = game.target_length() - game.user_wave().length;
    const float da = game.target_amplitude() - game.user_wave().amplitude;
    if (dl >= length_step * 0.51f)
      game.inc_wave_user_length();
    else if (dl <= -length_step * 0.51f)
      game.dec_wave_user_length();
    else if (da >= amplitude_step * 0.51f)
      game.inc_wave_user_amplitude();
    else if (da <= -amplitude_step * 0.51f)
      game.dec_wave_user_amplitude();
    // A click of the button takes a few frames.
    hand.step(3);
  }
  hand.wait(2000, [&] { return game.state() == Radio::state_matched; });
  const int dot = std::max(1, static_cast<int>(s.click_short_time * 0.5f / MiniGameHand::step_seconds));
  const int dash = static_cast<int>(std::ceil(s.click_short_time / MiniGameHand::step_seconds)) + 2;
  for (char c : RadioCode(game, s.message)) {
    game.on_transmitter_on();
    hand.step(c == '.' ? dot : dash);
    game.on_transmitter_off();
    hand.step();
  }
  hand.step();
}

inline void Board(MiniGameHand& hand, varok::board_recovery::BoardRecovery& game) {
  for (const auto& line : game.lines()) {
    // Pixel by pixel along the band, as a steady hand traces it.
    const std::vector<MiniGamePoint> way = BoardLineWay(*line, 1, 2);
    if (way.empty()) return;
    hand.move(way.front());
    hand.step();
    hand.press();
    hand.step();
    for (size_t i = 1; i < way.size(); ++i) {
      hand.move(way[i]);
      hand.step();
      if (line->state() == varok::board_recovery::BoardRecoveryLine::state_complete) break;
    }
    hand.release();
    hand.step();
  }
  hand.wait(200, [&] { return !game.is_finished(); });
}

inline void Places(MiniGameHand& hand, varok::restore_places::RestorePlaces& game) {
  using State = varok::restore_places::RestorePlaces::State;
  for (int round = 0; round < 200 && !game.is_finished() && hand.budget_left(); ++round) {
    hand.wait(2000, [&] { return game.round_state() == State::showing_items; });
    if (game.round_state() != State::placing_marks) break;
    for (const auto& item : game.items()) {
      const varok::math::Vector2<float> at = item->drawer().position();
      hand.click(Round(at.x, at.y));
    }
    hand.wait(2000, [&] { return game.round_state() == State::showing_results; });
  }
  hand.wait(2000, [&] { return !game.is_finished(); });
}

inline void Carving(MiniGameHand& hand, varok::carving::Carving& game) {
  for (size_t n = 0; n < game.settings()->instruments.size(); ++n) {
    // The instrument's button on the screen.
    game.select_instrument(static_cast<int>(n));
    const varok::math::Vector2<float> scale = game.mark_scale();
    const varok::carving::Point2I& at = game.settings()->layers_pos;
    for (const varok::carving::Point2I& mark : game.marks(n))
      hand.click({at.x + static_cast<int>(static_cast<float>(mark.x) * scale.x),
                  at.y + static_cast<int>(static_cast<float>(mark.y) * scale.y)});
  }
  hand.step();
}

inline void Walk(MiniGameHand& hand, varok::walk::Walk& game) {
  const std::vector<varok::walk::Vec2> route = WalkRouteForItsRules(game);
  if (route.empty()) return;
  const auto point = [](varok::walk::Vec2 p) { return MiniGamePoint{static_cast<int>(p.x), static_cast<int>(p.y)}; };
  hand.move(point(route[0]));
  hand.press();
  for (size_t i = 0; i < route.size(); ++i) {
    const varok::walk::Vec2 at = route[i];
    // Along the way near each waypoint is enough; the last is the goal, walked into.
    const float near = i + 1 < route.size() ? 2.0f : 0.5f;
    hand.move(point(at));
    hand.wait(2000, [&] {
      return !game.is_finished() && game.hero() != nullptr && (game.hero()->position() - at).length() > near;
    });
  }
  hand.release();
  hand.step();
}

inline void Gears(MiniGameHand& hand, varok::gears::Gears& game) {
  for (int attempt = 0; attempt < 64 && !game.is_finished() && hand.budget_left(); ++attempt) {
    const std::optional<MiniGameDrag> drag = GearsNextDrag(game);
    if (!drag) {
      hand.step(10);
      continue;
    }
    hand.drag({drag->from_x, drag->from_y}, {drag->to_x, drag->to_y});
    hand.step(30);
  }
  hand.wait(600, [&] { return !game.is_finished(); });
}

}  // namespace mini_game_solvers

// The game won its kind's way, within the hand's budget; false for a kind without a solver.
inline bool SolveMiniGame(MiniGameHand& hand) {
  namespace solve = mini_game_solvers;
  varok::gleam::MiniGameBase& game = hand.game();
  const auto done = [&hand] { return hand.won(); };
  if (auto* g = dynamic_cast<varok::pipe::PipeConnection*>(&game)) return solve::Pipes(hand, *g), done();
  if (auto* g = dynamic_cast<varok::puzzle_rotation::PuzzleRotation*>(&game)) return solve::Rotation(hand, *g), done();
  if (auto* g = dynamic_cast<varok::match_lines::MatchLines*>(&game)) return solve::MatchLines(hand, *g), done();
  if (auto* g = dynamic_cast<varok::puzzle::Puzzle*>(&game)) return solve::Jigsaw(hand, *g), done();
  if (auto* g = dynamic_cast<varok::pipe_move::PipeMove*>(&game)) return solve::PipeMove(hand, *g), done();
  if (auto* g = dynamic_cast<varok::combination_lock::CombinationLock*>(&game)) return solve::Lock(hand, *g), done();
  if (auto* g = dynamic_cast<varok::associations::Associations*>(&game)) return solve::Associations(hand, *g), done();
  if (auto* g = dynamic_cast<varok::pick_lock::PickLock*>(&game)) return solve::PickLock(hand, *g), done();
  if (auto* g = dynamic_cast<varok::radio::Radio*>(&game)) return solve::Radio(hand, *g), done();
  if (auto* g = dynamic_cast<varok::board_recovery::BoardRecovery*>(&game)) return solve::Board(hand, *g), done();
  if (auto* g = dynamic_cast<varok::restore_places::RestorePlaces*>(&game)) return solve::Places(hand, *g), done();
  if (auto* g = dynamic_cast<varok::carving::Carving*>(&game)) return solve::Carving(hand, *g), done();
  if (auto* g = dynamic_cast<varok::walk::Walk*>(&game)) return solve::Walk(hand, *g), done();
  if (auto* g = dynamic_cast<varok::gears::Gears*>(&game)) return solve::Gears(hand, *g), done();
  return false;
}

// Where a press does something in the game as it stands: the boxes of its pieces, cells, keys
// and marks (the carving's marks and the places' items with their tolerance about them), in the
// game's coordinates.
inline std::vector<varok::math::Rect2<float>> MiniGameTargets(varok::gleam::MiniGameBase& game) {
  using Box = varok::math::Rect2<float>;
  std::vector<Box> boxes;
  const auto box = [&boxes](float left, float top, float right, float bottom) {
    boxes.push_back({left, top, right, bottom});
  };
  const auto around = [&box](float x, float y, float r) { box(x - r, y - r, x + r, y + r); };
  if (auto* g = dynamic_cast<varok::pipe::PipeConnection*>(&game)) {
    const auto& s = *g->settings();
    box(static_cast<float>(s.board_pos.x), static_cast<float>(s.board_pos.y),
        static_cast<float>(s.board_pos.x + s.cols() * s.element_size.x),
        static_cast<float>(s.board_pos.y + s.rows() * s.element_size.y));
  }
  if (auto* g = dynamic_cast<varok::puzzle_rotation::PuzzleRotation*>(&game)) {
    const auto& s = *g->settings();
    box(static_cast<float>(s.board_pos.x), static_cast<float>(s.board_pos.y),
        static_cast<float>(s.board_pos.x + s.cols() * s.cell_size.x),
        static_cast<float>(s.board_pos.y + s.rows() * s.cell_size.y));
  }
  if (auto* g = dynamic_cast<varok::match_lines::MatchLines*>(&game)) {
    box(static_cast<float>(g->board_start(0)), static_cast<float>(g->board_start(1)),
        static_cast<float>(g->board_start(0) + g->board_length(0)),
        static_cast<float>(g->board_start(1) + g->board_length(1)));
  }
  if (auto* g = dynamic_cast<varok::puzzle::Puzzle*>(&game)) {
    for (const auto& piece : g->pieces())
      if (piece->image())
        box(static_cast<float>(piece->position().x), static_cast<float>(piece->position().y),
            static_cast<float>(piece->position().x + piece->image()->Width()),
            static_cast<float>(piece->position().y + piece->image()->Height()));
  }
  if (auto* g = dynamic_cast<varok::pipe_move::PipeMove*>(&game)) {
    for (const auto& piece : g->elements())
      if (piece->image())
        box(static_cast<float>(piece->screen_position().x), static_cast<float>(piece->screen_position().y),
            static_cast<float>(piece->screen_position().x + piece->image()->Width()),
            static_cast<float>(piece->screen_position().y + piece->image()->Height()));
  }
  if (auto* g = dynamic_cast<varok::combination_lock::CombinationLock*>(&game)) {
    for (const auto& roller : g->rollers()) {
      const varok::math::Rect2<int> r = roller->roller_rect();
      box(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom));
    }
  }
  if (auto* g = dynamic_cast<varok::associations::Associations*>(&game)) {
    for (const auto& e : g->elements()) {
      const varok::math::Rect2<int> r = e->rect();
      box(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom));
    }
  }
  if (auto* g = dynamic_cast<varok::pick_lock::PickLock*>(&game)) {
    const varok::pick_lock::PickLockKey& key = *g->key();
    const varok::math::Vector2<float> a = g->settings()->keyhole_pos, b = key.tip();
    const float r = g->settings()->key_catch_dist;
    box(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r);
  }
  if (auto* g = dynamic_cast<varok::board_recovery::BoardRecovery*>(&game)) {
    for (const auto& line : g->lines())
      for (int end = 0; end < 2; ++end) {
        const MiniGamePoint c = BoardEndCentre(*line, end);
        const MiniGamePoint corner = line->end(end).position();
        box(static_cast<float>(corner.x), static_cast<float>(corner.y), static_cast<float>(2 * c.x - corner.x),
            static_cast<float>(2 * c.y - corner.y));
      }
  }
  if (auto* g = dynamic_cast<varok::restore_places::RestorePlaces*>(&game)) {
    for (const auto& item : g->items())
      around(item->drawer().position().x, item->drawer().position().y, g->settings()->permissible_error);
  }
  if (auto* g = dynamic_cast<varok::carving::Carving*>(&game)) {
    const varok::math::Vector2<float> scale = g->mark_scale();
    const varok::carving::Point2I& at = g->settings()->layers_pos;
    for (size_t n = 0; n < g->settings()->instruments.size(); ++n)
      for (const varok::carving::Point2I& mark : g->marks(n))
        around(static_cast<float>(at.x) + static_cast<float>(mark.x) * scale.x,
               static_cast<float>(at.y) + static_cast<float>(mark.y) * scale.y, g->settings()->error_dist_max);
  }
  if (auto* g = dynamic_cast<varok::walk::Walk*>(&game)) {
    if (g->settings() != nullptr)
      around(g->settings()->hero_finish_position.x, g->settings()->hero_finish_position.y,
             g->settings()->hero_finish_radius + 64);
  }
  if (auto* g = dynamic_cast<varok::gears::Gears*>(&game)) {
    for (const auto& gear : g->gears())
      around(gear->position().x, gear->position().y, g->settings().outer_radius(gear->kind()));
  }
  return boxes;
}

// Clicks that ignore the board: at the window's corners and at `scattered` points drawn from the
// seed, each outside every target (8 pixels about it), the screen's buttons pressed between them,
// and the game then left to run. Whether that won the game.
inline bool PlayIgnoringTheBoard(MiniGameHand& hand, unsigned seed, int scattered = 24) {
  varok::gleam::MiniGameBase& game = hand.game();
  platform::srand(seed);
  std::vector<MiniGamePoint> points{{1, 1}, {1022, 1}, {1, 766}, {1022, 766}};
  for (int i = 0; i < scattered; ++i) points.push_back({platform::rand() % 1024, platform::rand() % 768});
  int n = 0;
  for (const MiniGamePoint p : points) {
    const auto inside = [p](const varok::math::Rect2<float>& b) {
      return static_cast<float>(p.x) >= b.left - 8 && static_cast<float>(p.x) <= b.right + 8 &&
             static_cast<float>(p.y) >= b.top - 8 && static_cast<float>(p.y) <= b.bottom + 8;
    };
    const std::vector<varok::math::Rect2<float>> targets = MiniGameTargets(game);
    if (std::any_of(targets.begin(), targets.end(), inside)) continue;
    hand.click(p, (n++ % 3) == 2);
    hand.step(4);
    if (n % 4 == 0) {
      varok::game::gui::check_mini_game(game);
      varok::game::gui::switch_mini_game_test(game, true);
      hand.step(2);
      varok::game::gui::switch_mini_game_test(game, false);
      if (auto* radio = dynamic_cast<varok::radio::Radio*>(&game)) {
        radio->on_transmitter_on();
        hand.step();
        radio->on_transmitter_off();
      }
    }
    if (game.is_finished()) return true;
  }
  hand.step(120);
  return game.is_finished();
}

}  // namespace testing_support
