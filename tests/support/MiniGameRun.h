#pragma once
// The real program with the input a player gives a mini-game: the mini-game actions of the demo
// campaign opened from the map, clicks, drags, keys held over frames and waits, and each kind
// solved or left as a player would. Each kind adds its solver here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "main/EmptyScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScreenData.h"
#include "minigames/Gears/Gear.h"
#include "minigames/Gears/GearTeeth.h"
#include "minigames/Gears/Gears.h"
#include "minigames/Gears/GearsSettings.h"
#include "minigames/associations/AssociationElement.h"
#include "minigames/associations/Associations.h"
#include "minigames/associations/AssociationsSettings.h"
#include "minigames/board_recovery/BoardRecovery.h"
#include "minigames/board_recovery/BoardRecoveryLine.h"
#include "minigames/carving/CarvedPointIndex.h"
#include "minigames/carving/Carving.h"
#include "minigames/carving/CarvingSettings.h"
#include "minigames/combination_lock/CombinationLock.h"
#include "minigames/combination_lock/CombinationLockRoller.h"
#include "minigames/combination_lock/CombinationLockSettings.h"
#include "minigames/pick_lock/PickLock.h"
#include "minigames/pick_lock/PickLockDoorHandle.h"
#include "minigames/pick_lock/PickLockKey.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "minigames/pipe_move/PipeMove.h"
#include "minigames/pipe_move/PipeMoveElement.h"
#include "minigames/puzzle/Puzzle.h"
#include "minigames/radio/Radio.h"
#include "minigames/radio/RadioControls.h"
#include "minigames/radio/RadioSettings.h"
#include "minigames/restore_places/RestorePlaces.h"
#include "minigames/restore_places/RestorePlacesObj.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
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

  // A kind refused for its key's settings: no screen is made, the refusal names the key and
  // `reported` (the path of the value at fault), and the action opened from the map shows no
  // mini-game, the map staying on top.
  void ExpectRefusedFromTheMap(varok::game::GameApp& app, const char* level, uint32_t action, int type,
                               const char* key, const char* reported) {
    varok::game::logic::test::LogCapture log;
    EXPECT_EQ(varok::game::gui::make_mini_game_screen(varok::game::gui::make_mini_game_screen_data(type, key)),
              nullptr);
    EXPECT_TRUE(log.has(std::string("The mini-game \"") + key + "\" cannot run")) << log.text();
    EXPECT_TRUE(log.has(reported)) << log.text();
    EXPECT_EQ(OpenMiniGameAction(app, level, action), nullptr) << TopName(app);
    Step(app, 3);
    EXPECT_NE(Top<varok::game::gui::CampaignScreen>(app), nullptr) << TopName(app);
  }

  // The mini-game on top won by its kind's way; the complete screen on top afterwards, or null.
  varok::game::gui::MiniGameCompleteScreen* SolveMiniGame(varok::game::GameApp& app) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    if (screen == nullptr) {
      ADD_FAILURE() << "no mini-game on top: " << TopName(app);
      return nullptr;
    }
    if (auto* pipe = dynamic_cast<varok::pipe_move::PipeMove*>(screen->mini_game())) {
      WeldPipePieces(app, *screen, *pipe);
      ClickControl(app, screen->test_check_button());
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
    } else if (auto* pick = dynamic_cast<varok::pick_lock::PickLock*>(screen->mini_game())) {
      PickLockThrough(app, *pick);
    } else if (auto* radio = dynamic_cast<varok::radio::Radio*>(screen->mini_game())) {
      if (!TuneRadio(app, *screen, *radio)) return nullptr;
      PastTheLesson(app);
      if (radio->settings() != nullptr) SendOnRadio(app, *screen, RadioCode(*radio, radio->settings()->message));
    } else if (auto* board = dynamic_cast<varok::board_recovery::BoardRecovery*>(screen->mini_game())) {
      for (const auto& line : board->lines()) TraceBoardLine(app, *screen, *line);
    } else if (auto* places = dynamic_cast<varok::restore_places::RestorePlaces*>(screen->mini_game())) {
      PlayRestorePlaces(app, *places, true);
    } else if (auto* carving = dynamic_cast<varok::carving::Carving*>(screen->mini_game())) {
      CarveMarks(app, *carving, 0, carving->marks(0).size());
    } else if (IsSolvedByPresses(*screen)) {
      PlayPresses(app, SolutionPresses(*screen));
    } else if (dynamic_cast<varok::match_lines::MatchLines*>(screen->mini_game()) != nullptr) {
      PlayMatchLines(app, *screen);
    } else if (auto* walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game())) {
      WalkTheRoute(app, *walk, WalkRouteForItsRules(*walk));
    } else if (auto* gears = dynamic_cast<varok::gears::Gears*>(screen->mini_game())) {
      LayGears(app, *gears);
    } else {
      ADD_FAILURE() << "no solver for the kind of type " << screen->mini_game_type();
      return nullptr;
    }
    // The last glide ends the jigsaw a few frames after its drop.
    return WaitFor<varok::game::gui::MiniGameCompleteScreen>(app, 60);
  }

  // The chain laid as a player reads the board (GearsNextDrag), one gear at a time, until the
  // chain links the ends. Returns the drags made.
  int LayGears(varok::game::GameApp& app, varok::gears::Gears& game) {
    int drags = 0;
    for (int attempt = 0; attempt < 16 && !game.is_finished(); ++attempt) {
      const std::optional<MiniGameDrag> drag = GearsNextDrag(game);
      if (!drag) {
        Step(app, 10);
        continue;
      }
      DragInGame(app, *drag);
      ++drags;
      Step(app, 30);
    }
    return drags;
  }


  // Each piece of the pipe move: its corner, state, welded or not; for failure messages.
  static std::string PipeStates(const varok::pipe_move::PipeMove& game) {
    std::string out;
    for (const auto& e : game.elements())
      out += " (" + std::to_string(e->screen_position().x) + ";" + std::to_string(e->screen_position().y) + " " +
             std::to_string(e->image_state()) + (e->attached() ? " welded)" : ")");
    return out;
  }


  // The pipe move's loose piece dragged by a point of its own that nothing covers so that its
  // corner lands at `corner`, and let go.
  void DragPipePiece(varok::game::GameApp& app, varok::game::gui::MiniGameScreen& screen,
                     const varok::pipe_move::PipeMove& game, const varok::pipe_move::PipeMoveElement& piece,
                     varok::pipe_move::Point2I corner) {
    const varok::pipe_move::Point2I from = piece.screen_position();
    const std::optional<varok::pipe_move::Point2I> grip = PipeGrip(game, piece);
    if (!grip) {
      ADD_FAILURE() << "no free point on the piece at " << from.x << ";" << from.y;
      return;
    }
    const varok::math::Point2<int> origin = screen.control().absolute_position();
    const varok::pipe_move::Point2I a{origin.x + grip->x, origin.y + grip->y};
    const varok::pipe_move::Point2I b = a + (corner - from);
    // Held one update at the end, as a player holds it: a held piece looks for a fitting place
    // where the last update left it, before the mouse moves it on.
    auto at = [](varok::pipe_move::Point2I p) { return static_cast<uint32_t>((p.y << 16) | p.x); };
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at(a));
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at(a));
    Step(app);
    for (int i = 1; i <= 3; ++i) {
      platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 1,
                             at({a.x + (b.x - a.x) * i / 3, a.y + (b.y - a.y) * i / 3}));
      Step(app);
    }
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, at(b));
    Step(app);
  }

  // Until no piece of the pipe move glides into place or welds, at most `limit` updates.
  void WaitForPipeWelds(varok::game::GameApp& app, const varok::pipe_move::PipeMove& game, int limit = 120) {
    const auto busy = [&game] {
      return std::any_of(game.elements().begin(), game.elements().end(), [](const auto& e) {
        return e->image_state() == varok::pipe_move::PipeMoveElement::image_state_attaching || e->is_welding();
      });
    };
    UpdateWhile(app, limit, [&] { return busy(); });
    EXPECT_FALSE(busy());
  }

  // Every loose piece of the pipe move welded in place but `left_out`: first those away from the
  // fixed pieces laid exactly at their places (nothing welded is near them, so they stay loose),
  // then each next to a fixed piece dragged home, which welds the chain of pieces lying in place
  // behind it one after the other.
  void WeldPipePieces(varok::game::GameApp& app, varok::game::gui::MiniGameScreen& screen,
                      const varok::pipe_move::PipeMove& game,
                      const varok::pipe_move::PipeMoveElement* left_out = nullptr) {
    const auto homes = PipeHomes(game);
    EXPECT_EQ(homes.size(), game.elements().size()) << "every piece has its place";
    for (const auto& [piece, home] : homes)
      if (home.joints > 1 && piece != left_out) DragPipePiece(app, screen, game, *piece, home.corner);
    for (const auto& [piece, home] : homes)
      if (home.joints == 1 && piece != left_out) {
        DragPipePiece(app, screen, game, *piece, home.corner);
        WaitForPipeWelds(app, game);
      }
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
        UpdateWhile(app, 100, [&] { return !roller.is_idle(); });
      }
    }
  }

  // The pick lock's key caught on its axis, moved in `moves` frames and let go: along a circle
  // about the keyhole to the angle (the depth held), or straight towards the keyhole by the depth
  // (the angle held); then the frames until the door handle rests.
  void MovePickLockKey(varok::game::GameApp& app, varok::pick_lock::PickLock& lock, float angle, float depth,
                       int moves = 6) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    varok::pick_lock::PickLockKey* key = lock.key();
    if (screen == nullptr || key == nullptr || screen->mini_game() != &lock) return;
    const varok::math::Vector2<float> hole = lock.settings()->keyhole_pos;
    const auto origin = screen->control().absolute_position();
    const float radius = (key->length() - key->depth()) * 0.6f;
    const float from_angle = key->angle();
    const float turn = varok::pick_lock::shortest_turn(from_angle, angle);
    const float from_depth = key->depth();
    auto at = [&](float a, float r) {
      const int x = origin.x + static_cast<int>(std::lround(hole.x + r * std::cos(a)));
      const int y = origin.y + static_cast<int>(std::lround(hole.y + r * std::sin(a)));
      return static_cast<uint32_t>((y << 16) | x);
    };
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at(from_angle, radius));
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at(from_angle, radius));
    Step(app);
    uint32_t last = at(from_angle, radius);
    for (int i = 1; i <= moves; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(moves);
      last = at(from_angle + turn * f, radius - (depth - from_depth) * f);
      platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 1, last);
      Step(app);
    }
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, last);
    Step(app);
    for (int i = 0; i < 100 && Top<varok::game::gui::MiniGameScreen>(app) == screen &&
                    (lock.door_handle()->state() != varok::pick_lock::PickLockDoorHandle::at_rest ||
                     key->state() == varok::pick_lock::PickLockKey::returning);
         ++i)
      Step(app);
    // A lesson that the click taught comes on the frames after it.
    Step(app, 3);
  }

  // The pick lock on top turned and pushed through every iteration left, the lessons that come
  // between closed as they show.
  void PickLockThrough(varok::game::GameApp& app, varok::pick_lock::PickLock& lock) {
    const varok::pick_lock::PickLockSettings* settings = lock.settings();
    if (settings == nullptr) return;
    for (int action = 0; action < 4 * static_cast<int>(settings->pick_iterations.size()) + 4; ++action) {
      PastTheLesson(app);
      const varok::pick_lock::PickLockKey* key = lock.key();
      if (key->count() >= settings->pick_iterations.size()) return;
      if (key->action() == varok::pick_lock::KeyAction::rotation)
        MovePickLockKey(app, lock, key->target_angle(), key->depth());
      else
        MovePickLockKey(app, lock, key->angle(), key->target_depth(), 4);
    }
    ADD_FAILURE() << "the pick lock did not open";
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

  // The radio on top tuned by its buttons to the values its target drifts to (read from its state,
  // as a player reads the screen), then its match effect and fade-in waited for;
  // false when it never came to transmit. The lesson that transmitting brings is left on top.
  bool TuneRadio(varok::game::GameApp& app, varok::game::gui::MiniGameScreen& screen, varok::radio::Radio& radio) {
    using varok::radio::Radio;
    using varok::radio::RadioControls;
    RadioControls* controls = screen.radio_controls();
    if (controls == nullptr || radio.settings() == nullptr) {
      ADD_FAILURE() << "a radio without its buttons";
      return false;
    }
    const float length_step = radio.settings()->changing_length.step_abs;
    const float amplitude_step = radio.settings()->changing_amplitude.step_abs;
    for (int i = 0; i < 80 && radio.state() == Radio::state_tuning; ++i) {
      const float dl = radio.target_length() - radio.user_wave().length;
      const float da = radio.target_amplitude() - radio.user_wave().amplitude;
      if (dl >= length_step * 0.51f)
        ClickControl(app, controls->button(RadioControls::inc_length));
      else if (dl <= -length_step * 0.51f)
        ClickControl(app, controls->button(RadioControls::dec_length));
      else if (da >= amplitude_step * 0.51f)
        ClickControl(app, controls->button(RadioControls::inc_amplitude));
      else if (da <= -amplitude_step * 0.51f)
        ClickControl(app, controls->button(RadioControls::dec_amplitude));
      else
        Step(app);
    }
    UpdateWhile(app, 120, [&] { return radio.state() == Radio::state_matched; });
    Step(app, 2);
    return radio.state() == Radio::state_transmitting;
  }
  // The signals sent with the radio's key: "." held for two updates (64 ms), "-" for twelve
  // (384 ms), the demo's short time lying between.
  void SendOnRadio(varok::game::GameApp& app, varok::game::gui::MiniGameScreen& screen, const std::string& code) {
    const varok::gleam::Control& key = screen.radio_controls()->button(varok::radio::RadioControls::transmitter_switch);
    const auto at = key.absolute_position();
    const auto size = key.dimensions();
    const uint32_t p = static_cast<uint32_t>(((at.y + size.height / 2) << 16) | (at.x + size.width / 2));
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, p);
    Step(app);
    for (char c : code) {
      platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, p);
      Step(app, c == '.' ? 2 : 12);
      platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, p);
      Step(app);
    }
  }

  // A press on the line's end 0, the cursor moved along the band's way one point an update up to
  // `points` of them (all by default), then let go.
  void TraceBoardLine(varok::game::GameApp& app, varok::game::gui::MiniGameScreen& screen,
                      const varok::board_recovery::BoardRecoveryLine& line, size_t points = SIZE_MAX) {
    const std::vector<varok::math::Point2<int>> way = BoardLineWay(line);
    if (way.empty()) {
      ADD_FAILURE() << "no way along line " << line.index();
      return;
    }
    const auto origin = screen.control().absolute_position();
    auto at = [&](varok::math::Point2<int> p) {
      return static_cast<uint32_t>(((origin.y + p.y) << 16) | (origin.x + p.x));
    };
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at(way.front()));
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at(way.front()));
    Step(app);
    for (size_t i = 1; i < way.size() && i <= points; ++i) {
      platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 1, at(way[i]));
      Step(app);
      if (line.state() == varok::board_recovery::BoardRecoveryLine::state_complete) break;
    }
    if (points != SIZE_MAX) return;
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, at(way.back()));
    Step(app);
  }

  // Rounds of the restore places on top: each waits for the items to play, then clicks each
  // item's place (or, not `right`, a place far from them all) and waits for the results, until
  // the game is won or `rounds` are played.
  void PlayRestorePlaces(varok::game::GameApp& app, varok::restore_places::RestorePlaces& game, bool right,
                         int rounds = 4) {
    using State = varok::restore_places::RestorePlaces::State;
    for (int round = 0; round < rounds && !game.is_finished(); ++round) {
      // The items stand some seconds to be remembered.
      UpdateWhile(app, 600, [&] { return game.round_state() == State::showing_items; });
      if (game.round_state() != State::placing_marks) return;
      for (const auto& item : game.items()) {
        const varok::math::Vector2<float> at = item->drawer().position();
        PressAt(app, right ? MiniGamePress{static_cast<int>(at.x), static_cast<int>(at.y), false}
                           : MiniGamePress{60, 700, false});
      }
      UpdateWhile(app, 100, [&] { return game.round_state() == State::showing_results; });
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
        Settle(app, 20);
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

  // The walk's button held with the mouse on each waypoint in turn until the hero is there (or,
  // past the last, the game is won, or `stop` says so), then let go.
  void WalkTheRoute(varok::game::GameApp& app, varok::walk::Walk& walk, const std::vector<varok::walk::Vec2>& route,
                    int limit = 200, const std::function<bool()>& stop = nullptr) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    if (screen == nullptr || route.empty()) {
      ADD_FAILURE() << "no way to walk";
      return;
    }
    const auto origin = screen->control().absolute_position();
    auto at = [&origin](varok::walk::Vec2 p) {
      return static_cast<uint32_t>(((origin.y + static_cast<int>(p.y)) << 16) | (origin.x + static_cast<int>(p.x)));
    };
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at(route[0]));
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at(route[0]));
    int steps = 0;
    for (const varok::walk::Vec2& point : route) {
      platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 1, at(point));
      while (steps++ < limit && Top<varok::game::gui::MiniGameScreen>(app) == screen && !walk.is_finished() &&
             walk.hero() != nullptr && (walk.hero()->position() - point).length() > 2 && !(stop && stop()))
        Step(app);
    }
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, at(route.back()));
    Step(app);
  }

  // The complete screen's words, which tell what the solved board shows.
  static void ExpectCompleteWords(const varok::game::gui::MiniGameCompleteScreen& complete, const char16_t* title,
                                  const char16_t* text) {
    EXPECT_EQ(complete.title().text(), title);
    EXPECT_EQ(complete.text().text(), text);
  }

  // The complete screen's continue, once its push transition has run.
  void ContinueFromComplete(varok::game::GameApp& app, varok::game::gui::MiniGameCompleteScreen& complete) {
    Settle(app, 20);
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
