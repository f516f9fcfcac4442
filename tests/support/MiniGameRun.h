#pragma once
// The real program with the input a player gives a mini-game: the mini-game actions of the demo
// campaign opened from the map, clicks, drags, keys held over frames and waits, and each kind
// solved or left as a player would. Each kind adds its solver here.
#include <gtest/gtest.h>

#include <string>

#include "Gui/ConfirmationScreens.h"
#include "Gui/MiniGameCompleteScreen.h"
#include "associations/AssociationElement.h"
#include "associations/Associations.h"
#include "associations/AssociationsSettings.h"
#include "carving/CarvedPointIndex.h"
#include "carving/Carving.h"
#include "carving/CarvingSettings.h"
#include "combination_lock/CombinationLock.h"
#include "combination_lock/CombinationLockRoller.h"
#include "combination_lock/CombinationLockSettings.h"
#include "main/EmptyScreen.h"
#include "main/MiniGamePlaceholder.h"
#include "main/MiniGameScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "puzzle/Puzzle.h"
#include "restore_places/RestorePlaces.h"
#include "restore_places/RestorePlacesObj.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/MiniGameActions.h"
#include "support/MiniGameSolutions.h"
#include "support/SoftwareGameRun.h"

namespace testing_support {

class MiniGameRun : public SoftwareGameRun {
 public:
  // Action `index` of the campaign level opened through the map on top; the mini-game's screen on
  // top afterwards (past the lesson its kind teaches first), or null.
  varok::game::gui::MiniGameScreen* OpenMiniGameAction(varok::game::GameApp& app, const std::string& level,
                                                       uint32_t index) {
    varok::game::gui::ScreenSystem& screens = *app.game_screen_system();
    varok::game::gui::CampaignScreen& map = MapOnTop(app);
    auto screen = varok::game::gui::open_mini_game_action(screens, map.campaign_manager(), level, index);
    if (screen) screens.session_controller()->push_modal_screen(screen);
    Step(app, 3);
    PastTheLesson(app);
    return Top<varok::game::gui::MiniGameScreen>(app);
  }

  // The tutor's lessons over the screen, while one shows, each closed by its OK button.
  void PastTheLesson(varok::game::GameApp& app) {
    for (int i = 0; i < 8; ++i) {
      auto* veil = Top<varok::game::gui::EmptyScreen>(app);
      if (veil == nullptr || veil->tooltips().empty()) return;
      ClickControl(app, veil->tooltips()[0]->ok_button());
      Step(app, 2);
    }
  }

  // The key held down for `frames` updates, then let go, as a player presses it.
  void HoldKey(varok::game::GameApp& app, uint32_t key, int frames = 2) {
    platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, key, 0);
    Step(app, frames);
    platform::send_message(app.GetMainWindow(), platform::WM_KEYUP, key, 0xC0000000u);
    Step(app);
  }

  // Pressed at one point, moved there in `moves` steps, released: a drag.
  void Drag(varok::game::GameApp& app, int from_x, int from_y, int to_x, int to_y, int moves = 8) {
    auto at = [](int x, int y) { return static_cast<uint32_t>((y << 16) | x); };
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at(from_x, from_y));
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at(from_x, from_y));
    Step(app);
    for (int i = 1; i <= moves; ++i) {
      platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 1,
                             at(from_x + (to_x - from_x) * i / moves, from_y + (to_y - from_y) * i / moves));
      Step(app);
    }
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, at(to_x, to_y));
    Step(app);
  }

  // The mini-game on top won by its kind's way; the complete screen on top afterwards, or null.
  varok::game::gui::MiniGameCompleteScreen* SolveMiniGame(varok::game::GameApp& app) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    if (screen == nullptr) {
      ADD_FAILURE() << "no mini-game on top: " << TopName(app);
      return nullptr;
    }
    if (dynamic_cast<varok::game::gui::MiniGamePlaceholder*>(screen->mini_game()) != nullptr) {
      HoldKey(app, platform::VK_RETURN);
    } else if (auto* jigsaw = dynamic_cast<varok::puzzle::Puzzle*>(screen->mini_game())) {
      // From the last, which lies on top of the free ones, so that each piece is uncovered by then.
      const auto& pieces = jigsaw->pieces();
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (!(*it)->attached()) DragJigsawPiece(app, *screen, *jigsaw, **it, (*it)->target());
    } else if (auto* lock = dynamic_cast<varok::combination_lock::CombinationLock*>(screen->mini_game())) {
      TurnLockTo(app, *lock,
                 lock->settings() != nullptr ? varok::gleam::skin_access().text(lock->settings()->lang_xml_path)
                                             : std::u16string());
      ClickControl(app, screen->test_button());
    } else if (auto* words = dynamic_cast<varok::associations::Associations*>(screen->mini_game())) {
      if (words->settings() != nullptr) PairAnswers(app, *words, words->settings()->answers_right);
      ClickControl(app, screen->test_button());
    } else if (auto* places = dynamic_cast<varok::restore_places::RestorePlaces*>(screen->mini_game())) {
      PlayRestorePlaces(app, *places, true);
    } else if (auto* carving = dynamic_cast<varok::carving::Carving*>(screen->mini_game())) {
      CarveMarks(app, *carving, 0, carving->marks(0).size());
    } else if (IsSolvedByPresses(*screen)) {
      PlayPresses(app, SolutionPresses(*screen));
    } else if (dynamic_cast<varok::match_lines::MatchLines*>(screen->mini_game()) != nullptr) {
      PlayMatchLines(app, *screen);
    } else {
      ADD_FAILURE() << "no solver for the kind of type " << screen->mini_game_type();
      return nullptr;
    }
    // The last glide ends the jigsaw a few frames after its drop.
    return WaitFor<varok::game::gui::MiniGameCompleteScreen>(app, 60);
  }

  // A point of the piece's own pixels that no later free piece covers, so that a press there takes
  // it, in the game's coordinates; false when it has none.
  static bool JigsawGrip(varok::puzzle::Puzzle& game, const varok::puzzle::Piece& piece, varok::puzzle::Point2I& grip) {
    const auto& pieces = game.pieces();
    const int w = piece.image()->Width(), h = piece.image()->Height();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const varok::puzzle::Point2I at = piece.position() + varok::puzzle::Point2I{x, y};
        if (!piece.hit(at)) continue;
        bool covered = false;
        for (auto it = pieces.rbegin(); it != pieces.rend() && it->get() != &piece; ++it)
          covered = covered || (!(*it)->attached() && (*it)->hit(at));
        if (covered) continue;
        grip = at;
        return true;
      }
    return false;
  }

  // The jigsaw's piece dragged by a free point of its own so that its corner lands at `corner`
  // (in the game's coordinates), and let go.
  void DragJigsawPiece(varok::game::GameApp& app, varok::game::gui::MiniGameScreen& screen,
                       varok::puzzle::Puzzle& game, const varok::puzzle::Piece& piece,
                       const varok::puzzle::Point2I& corner) {
    varok::puzzle::Point2I grip;
    ASSERT_TRUE(JigsawGrip(game, piece, grip)) << "a piece at " << piece.position().x << ";" << piece.position().y;
    const varok::math::Point2<int> origin = screen.control().absolute_position();
    const varok::puzzle::Point2I to = grip + (corner - piece.position());
    Drag(app, origin.x + grip.x, origin.y + grip.y, origin.x + to.x, origin.y + to.y);
  }

  // Each roller of the lock on top clicked, turn after turn, until it shows its character of
  // `code` (a roller whose symbols lack it is left as it is).
  void TurnLockTo(varok::game::GameApp& app, varok::combination_lock::CombinationLock& lock, const std::u16string& code) {
    for (size_t i = 0; i < lock.rollers().size() && i < code.size(); ++i) {
      varok::combination_lock::CombinationLockRoller& roller = *lock.rollers()[i];
      const std::u16string symbols = lock.roller_chars(i);
      const size_t wanted = symbols.find(code[i]);
      if (wanted == std::u16string::npos) continue;
      const auto count = static_cast<int>(symbols.size());
      const int presses = (static_cast<int>(wanted) - roller.symbol_index() + count) % count;
      const varok::math::Rect2<int> r = roller.roller_rect();
      for (int p = 0; p < presses; ++p) {
        PressAt(app, {r.left + r.width() / 2, r.top + r.height() / 2, false});
        for (int wait = 0; wait < 100 && !roller.is_idle(); ++wait) Step(app);
      }
    }
  }

  // Question n of the associations on top clicked, then its answer `answers[n]`, for each n; the
  // glides waited for.
  void PairAnswers(varok::game::GameApp& app, varok::associations::Associations& game, const std::vector<int>& answers) {
    auto click = [&](const varok::associations::AssociationElement& e) {
      PressAt(app, {e.position().x + 4, e.position().y + 4, false});
    };
    for (size_t n = 0; n < answers.size() && n < game.questions().size(); ++n) {
      if (answers[n] < 0 || answers[n] >= static_cast<int>(game.answers().size())) continue;
      click(*game.questions()[n]);
      click(*game.answers()[static_cast<size_t>(answers[n])]);
      for (int wait = 0; wait < 200; ++wait) {
        bool resting = true;
        for (const auto& e : game.elements()) resting = resting && !e->moving();
        if (resting) break;
        Step(app);
      }
    }
  }

  // Rounds of the restore places on top: each waits for the items to play, then clicks each
  // item's place (or, not `right`, a place far from them all) and waits for the results, until
  // the game is won or `rounds` are played.
  void PlayRestorePlaces(varok::game::GameApp& app, varok::restore_places::RestorePlaces& game, bool right,
                         int rounds = 4) {
    using State = varok::restore_places::RestorePlaces::State;
    for (int round = 0; round < rounds && !game.is_finished(); ++round) {
      for (int i = 0; i < 100 && game.round_state() == State::showing_items; ++i) Step(app);
      if (game.round_state() != State::placing_marks) return;
      for (const auto& item : game.items()) {
        const varok::math::Vector2<float> at = item->drawer().position();
        PressAt(app, right ? MiniGamePress{static_cast<int>(at.x), static_cast<int>(at.y), false}
                           : MiniGamePress{60, 700, false});
      }
      for (int i = 0; i < 100 && game.round_state() == State::showing_results; ++i) Step(app);
    }
  }

  // The carving on top: the button of each instrument clicked, then marks `from` to `to` (at most
  // its count) of it each clicked once on the tablet, where the pattern picture's mark lands.
  void CarveMarks(varok::game::GameApp& app, varok::carving::Carving& game, size_t from, size_t to) {
    if (game.settings() == nullptr) return;
    for (size_t n = 0; n < game.buttons().size(); ++n) {
      ClickControl(app, *game.buttons()[n]);
      const std::vector<varok::carving::Point2I>& marks = game.marks(n);
      for (size_t k = from; k < to && k < marks.size(); ++k) {
        const varok::math::Vector2<float> scale = game.mark_scale();
        const varok::carving::Point2I& at = game.settings()->layers_pos;
        PressAt(app, {at.x + static_cast<int>(static_cast<float>(marks[k].x) * scale.x),
                      at.y + static_cast<int>(static_cast<float>(marks[k].y) * scale.y), false});
      }
    }
  }

  // The kinds whose solution is a list of presses.
  static bool IsSolvedByPresses(const varok::game::gui::MiniGameScreen& screen) {
    return dynamic_cast<const varok::pipe::PipeConnection*>(screen.mini_game()) != nullptr ||
           dynamic_cast<const varok::puzzle_rotation::PuzzleRotation*>(screen.mini_game()) != nullptr;
  }
  static std::vector<MiniGamePress> SolutionPresses(const varok::game::gui::MiniGameScreen& screen) {
    if (const auto* pipes = dynamic_cast<const varok::pipe::PipeConnection*>(screen.mini_game()))
      return PipeSolution(*pipes);
    if (const auto* puzzle = dynamic_cast<const varok::puzzle_rotation::PuzzleRotation*>(screen.mini_game()))
      return RotationSolution(*puzzle);
    return {};
  }

  // A press of the mini-game on top at its point (in the game's coordinates), let go, as a player
  // clicks; then the steps until the game rests again.
  void PressAt(varok::game::GameApp& app, const MiniGamePress& press) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    if (screen == nullptr) return;
    const auto origin = screen->control().absolute_position();
    const uint32_t at = static_cast<uint32_t>(((origin.y + press.y) << 16) | (origin.x + press.x));
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at);
    Step(app);
    platform::send_message(app.GetMainWindow(), press.context ? platform::WM_RBUTTONDOWN : platform::WM_LBUTTONDOWN,
                           press.context ? 2 : 1, at);
    Step(app);
    platform::send_message(app.GetMainWindow(), press.context ? platform::WM_RBUTTONUP : platform::WM_LBUTTONUP, 0, at);
    Step(app);
  }
  void WaitAtRest(varok::game::GameApp& app) {
    for (int i = 0; i < 200; ++i) {
      auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
      if (screen == nullptr || MiniGameAtRest(screen->mini_game())) return;
      Step(app);
    }
    ADD_FAILURE() << "the mini-game never came to rest";
  }
  void PlayPresses(varok::game::GameApp& app, const std::vector<MiniGamePress>& presses) {
    for (const MiniGamePress& press : presses) {
      PressAt(app, press);
      WaitAtRest(app);
    }
  }

  // A drag in the game's coordinates of the mini-game on top, then the steps until it rests.
  void DragInGame(varok::game::GameApp& app, const MiniGameDrag& drag, int moves = 4) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    if (screen == nullptr) return;
    const auto origin = screen->control().absolute_position();
    Drag(app, origin.x + drag.from_x, origin.y + drag.from_y, origin.x + drag.to_x, origin.y + drag.to_y, moves);
    WaitAtRest(app);
  }
  // The match-lines game's moves that its hint scan finds, one after another, until it is won;
  // the number of moves.
  int PlayMatchLines(varok::game::GameApp& app, varok::game::gui::MiniGameScreen& screen) {
    auto* game = dynamic_cast<varok::match_lines::MatchLines*>(screen.mini_game());
    int moves = 0;
    for (; game != nullptr && !game->is_finished() && moves < 40; ++moves) {
      // A board that the falls left without a move is shuffled first, as the screen asks.
      if (auto* question = Top<varok::game::gui::MatchLinesNeedShuffleScreen>(app)) {
        Step(app, 20);
        ClickControl(app, question->ok_button());
        Step(app, 2);
      }
      const std::optional<MiniGameDrag> drag = MatchLinesMoveDrag(*game);
      if (!drag) {
        ADD_FAILURE() << "no move on the board";
        break;
      }
      DragInGame(app, *drag);
    }
    // The screen completes the game once its bar has glided to the end.
    for (int i = 0; i < 100 && Top<varok::game::gui::MiniGameScreen>(app) == &screen && screen.progress_shown() < 1;
         ++i)
      Step(app);
    return moves;
  }

  // The complete screen's continue, once its push transition has run.
  void ContinueFromComplete(varok::game::GameApp& app, varok::game::gui::MiniGameCompleteScreen& complete) {
    Step(app, 20);
    ClickControl(app, complete.continue_button());
  }

  // The mini-game on top left by its close button.
  void CloseMiniGame(varok::game::GameApp& app) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    ASSERT_NE(screen, nullptr) << TopName(app);
    ClickControl(app, screen->close_button());
  }
};

}  // namespace testing_support
