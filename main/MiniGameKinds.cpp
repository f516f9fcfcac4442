/*
 * Turns a mini-game type number into a game object with its settings, and routes what some kinds
 * report to numbered game actions. The maker of a type comes from a table of replacements when one
 * is set, otherwise from the type's own function, which hands its settings what they take of the
 * reader, key, cursor position and event callbacks. The events must therefore be filled in before
 * the making. The calls that act on a finished game find its class by dynamic_cast, so a kind
 * without the feature is passed over.
 */
#include "main/MiniGameKinds.h"

#include <array>
#include <string>

#include "Core/MiniGameType.h"
#include "Core/MiniGamesXml.h"
#include "Gui/screens/ScreenSystem.h"
#include "logic/CursorManager.h"
#include "main/MiniGameScreen.h"
#include "minigames/Gears/Gears.h"
#include "minigames/Gears/GearsSettings.h"
#include "minigames/associations/Associations.h"
#include "minigames/associations/AssociationsSettings.h"
#include "minigames/board_recovery/BoardRecovery.h"
#include "minigames/board_recovery/BoardRecoverySettings.h"
#include "minigames/carving/Carving.h"
#include "minigames/carving/CarvingSettings.h"
#include "minigames/combination_lock/CombinationLock.h"
#include "minigames/combination_lock/CombinationLockSettings.h"
#include "minigames/match_lines/MatchLines.h"
#include "minigames/match_lines/MatchLinesSettings.h"
#include "minigames/mini_game_painter/MiniGamePainter.h"
#include "minigames/pick_lock/PickLock.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "minigames/pipe/PipeConnection.h"
#include "minigames/pipe/PipeSettings.h"
#include "minigames/pipe_move/PipeMove.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "minigames/puzzle/Puzzle.h"
#include "minigames/puzzle/PuzzleSettings.h"
#include "minigames/puzzle_rotation/PuzzleRotation.h"
#include "minigames/puzzle_rotation/PuzzleRotationSettings.h"
#include "minigames/radio/Radio.h"
#include "minigames/radio/RadioSettings.h"
#include "minigames/restore_places/RestorePlaces.h"
#include "minigames/restore_places/RestorePlacesSettings.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkSettings.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

namespace {

// The makers that tests put in a type's place; empty: the type's own row.
std::array<MiniGameKindMaker, mini_game_types_num>& replaced_kinds() {
  // Shared by make_mini_game_kind and the scoped replacements, and indexed by type, whose range
  // the callers check first. The table has no lock of its own, so replacing and making must not
  // run on different threads at once.
  static std::array<MiniGameKindMaker, mini_game_types_num> kinds;
  return kinds;
}

MadeMiniGame painter(const MiniGameMaking& making) {
  // The rows dereference the reader unchecked, so the making must carry one for every built-in row
  // but the gears', which open the document by its path.
  return {std::make_unique<mini_game_painter::MiniGamePainter>(),
          std::make_shared<mini_game_painter::MiniGamePainterSettings>(*making.reader, making.key, making.position)};
}

// The gears read the mini-games file again themselves, so that a board laid out in edit mode and
// pasted into it plays without a restart.
MadeMiniGame gears_game(const MiniGameMaking& making) {
  return {std::make_unique<gears::Gears>(), std::make_shared<gears::GearsSettings>(
                                                mini_games_xml_path(), making.key, making.position, making.events.on_attach)};
}

MadeMiniGame pipe_game(const MiniGameMaking& making) {
  return {std::make_unique<pipe::PipeConnection>(),
          std::make_shared<pipe::PipeSettings>(*making.reader, making.key, making.position, making.events.on_turn)};
}

MadeMiniGame rotation_puzzle(const MiniGameMaking& making) {
  return {std::make_unique<puzzle_rotation::PuzzleRotation>(),
          std::make_shared<puzzle_rotation::PuzzleRotationSettings>(*making.reader, making.key, making.position)};
}

MadeMiniGame jigsaw(const MiniGameMaking& making) {
  // The settings are made blank, then filled by read and given the piece callback, before the game
  // and its settings are handed out together. The cursor position is not passed to this kind.
  auto settings = std::make_shared<puzzle::PuzzleSettings>();
  settings->read(*making.reader, making.key);
  settings->set_on_piece_attached(making.events.on_piece_attached);
  return {std::make_unique<puzzle::Puzzle>(), settings};
}

MadeMiniGame match_lines_game(const MiniGameMaking& making) {
  return {std::make_unique<match_lines::MatchLines>(),
          std::make_shared<match_lines::MatchLinesSettings>(*making.reader, making.key, making.position,
                                                            making.events.on_consumed)};
}

MadeMiniGame combination_lock_game(const MiniGameMaking& making) {
  return {std::make_unique<combination_lock::CombinationLock>(),
          std::make_shared<combination_lock::CombinationLockSettings>(*making.reader, making.key, making.position)};
}

MadeMiniGame associations_game(const MiniGameMaking& making) {
  return {std::make_unique<associations::Associations>(),
          std::make_shared<associations::AssociationsSettings>(
              making.screen != nullptr ? &making.screen->control() : nullptr, making.skin_path, *making.reader,
              making.key, making.position)};
}

MadeMiniGame pick_lock_game(const MiniGameMaking& making) {
  // The four callbacks go by position. The first two share a type, as do the last two, so swapping
  // either pair would compile and post the wrong game actions.
  return {std::make_unique<pick_lock::PickLock>(),
          std::make_shared<pick_lock::PickLockSettings>(*making.reader, making.key, making.position,
                                                        making.events.on_action_changed, making.events.on_warning,
                                                        making.events.on_success_click, making.events.on_foul)};
}

MadeMiniGame walk_game(const MiniGameMaking& making) {
  return {std::make_unique<walk::Walk>(),
          std::make_shared<walk::WalkSettings>(*making.reader, making.key, making.position)};
}

MadeMiniGame radio_game(const MiniGameMaking& making) {
  return {std::make_unique<radio::Radio>(),
          std::make_shared<radio::RadioSettings>(*making.reader, making.key, making.position)};
}

MadeMiniGame board_recovery_game(const MiniGameMaking& making) {
  return {std::make_unique<board_recovery::BoardRecovery>(),
          std::make_shared<board_recovery::BoardRecoverySettings>(*making.reader, making.key, making.position)};
}

MadeMiniGame restore_places_game(const MiniGameMaking& making) {
  auto settings = std::make_shared<restore_places::RestorePlacesSettings>();
  settings->read(*making.reader, making.key);
  return {std::make_unique<restore_places::RestorePlaces>(), settings};
}

MadeMiniGame carving_game(const MiniGameMaking& making) {
  MiniGameScreen* screen = making.screen;
  // The system cursor through the screen system's cursor manager; without a screen (a test of
  // the kinds) there is none to switch.
  auto* system = screen != nullptr ? dynamic_cast<ScreenSystem*>(&screen->system()) : nullptr;
  // Both stay empty unless the screen runs on a ScreenSystem. The lambdas below keep bare pointers
  // to the system and the screen, so the settings must not call them once either is gone.
  std::function<bool()> shown;
  std::function<void(bool)> show;
  if (system != nullptr) {
    shown = [system] { return system->cursor_manager().is_system_cursor_shown(); };
    show = [system](bool on) {
      if (on)
        system->cursor_manager().show_system_cursor();
      else
        system->cursor_manager().hide_system_cursor();
    };
  }
  std::function<bool()> on_top;
  // Asked at each call rather than once, so the answer turns false while another screen lies on
  // top.
  if (screen != nullptr) on_top = [screen] { return screen->system().top_screen() == screen; };
  return {std::make_unique<carving::Carving>(),
          std::make_shared<carving::CarvingSettings>(*making.reader, making.key, std::move(on_top), making.position,
                                                     std::move(shown), std::move(show))};
}

MadeMiniGame pipe_move_game(const MiniGameMaking& making) {
  auto settings = std::make_shared<pipe_move::PipeMoveSettings>();
  settings->read(*making.reader, making.key);
  return {std::make_unique<pipe_move::PipeMove>(), settings};
}

}  // namespace

MiniGameEvents mini_game_events(int type, const std::function<void(int)>& post) {
  MiniGameEvents events;
  // The outer lambda lives only in this function and may refer to post, but the callback it
  // returns copies post and the id, since the events may outlive the caller's argument.
  auto posting = [&post](int id) { return [post, id] { post(id); }; };
  switch (type) {
    case mini_game_gears:
      events.on_attach = posting(17);
      break;
    case mini_game_match_lines:
      events.on_consumed = posting(20);
      break;
    case mini_game_puzzle:
      events.on_piece_attached = posting(18);
      break;
    case mini_game_pipe:
      events.on_turn = posting(19);
      break;
    case mini_game_pick_lock:
      events.on_action_changed = [post](int action) {
        // Two tests and no else: an action other than 0 or 1 posts nothing.
        if (action == 0) post(48);
        if (action == 1) post(49);
      };
      events.on_warning = [post](int action) {
        // The numbers run against the actions here, 1 to 50 and 0 to 51, so adding the action to a
        // base, which would do for the changes above, would swap the two warnings.
        if (action == 1) post(50);
        if (action == 0) post(51);
      };
      events.on_success_click = posting(52);
      events.on_foul = posting(53);
      break;
    // The events of the remaining types stay empty, and an empty std::function throws
    // std::bad_function_call when called, so whoever uses one must test it first.
    default:
      break;
  }
  return events;
}

bool mini_game_takes_base_callbacks(int type) {
  // Decided by exclusion, so a new type gets the base's callbacks unless it is added here. The
  // pick-lock gets them besides the events its settings take in the constructor.
  return type != mini_game_gears && type != mini_game_match_lines && type != mini_game_pipe;
}

bool mini_game_has_precomputed_data(int type) {
  // These are the types whose rows fill blank settings through read instead of passing the reader
  // to a constructor.
  return type == mini_game_puzzle || type == mini_game_pipe_move || type == mini_game_restore_places;
}

MadeMiniGame make_mini_game_kind(const MiniGameMaking& making) {
  // The type indexes the replacement table next, so the range comes first: -1 and
  // mini_game_types_num itself are both refused.
  if (making.type < 0 || making.type >= mini_game_types_num)
    throw_runtime_error(SourcePlace{"main/MiniGameKinds", __LINE__, "varok::game::gui::make_mini_game_kind"},
                        "Incorrect mini-game type");
  // A replacement goes before the type's own row and gets the making unchanged; an empty slot
  // tests false and falls through.
  if (const MiniGameKindMaker& replaced = replaced_kinds()[static_cast<size_t>(making.type)]) return replaced(making);
  if (making.type == mini_game_painter) return painter(making);
  if (making.type == mini_game_gears) return gears_game(making);
  if (making.type == mini_game_pipe) return pipe_game(making);
  if (making.type == mini_game_puzzle) return jigsaw(making);
  if (making.type == mini_game_puzzle_rotation) return rotation_puzzle(making);
  if (making.type == mini_game_match_lines) return match_lines_game(making);
  if (making.type == mini_game_combination_lock) return combination_lock_game(making);
  if (making.type == mini_game_associations) return associations_game(making);
  if (making.type == mini_game_pick_lock) return pick_lock_game(making);
  if (making.type == mini_game_walk) return walk_game(making);
  if (making.type == mini_game_radio) return radio_game(making);
  if (making.type == mini_game_board_recovery) return board_recovery_game(making);
  if (making.type == mini_game_restore_places) return restore_places_game(making);
  if (making.type == mini_game_carving) return carving_game(making);
  if (making.type == mini_game_pipe_move) return pipe_move_game(making);
  // A type added without its row: reported with the key like a type outside the table.
  throw_runtime_error(SourcePlace{"main/MiniGameKinds", __LINE__, "varok::game::gui::make_mini_game_kind"},
                      "No maker for the mini-game type " + std::to_string(making.type));
}

void mini_game_created(const MiniGameMaking& making, gleam::MiniGameBase& game) {
  if (auto* carving = dynamic_cast<carving::Carving*>(&game); carving != nullptr && making.screen != nullptr)
    carving->make_instruments_ui(making.screen->control(), making.skin_path);
}

void check_mini_game(gleam::MiniGameBase& game) {
  if (auto* lock = dynamic_cast<combination_lock::CombinationLock*>(&game)) lock->check_code();
  if (auto* words = dynamic_cast<associations::Associations*>(&game)) words->check_answers();
  // A stray stamp would leave the tablet unwinnable: the button gives a fresh one.
  if (auto* carving = dynamic_cast<carving::Carving*>(&game)) carving->restore_tablet();
}

void switch_mini_game_test(gleam::MiniGameBase& game, bool on) {
  if (auto* pipe = dynamic_cast<pipe_move::PipeMove*>(&game)) pipe->set_testing(on);
}

ScopedMiniGameKind::ScopedMiniGameKind(int type, MiniGameKindMaker maker) : m_type(type) {
  // A type outside the table leaves the scope without effect: the maker is dropped, and the same
  // test in the destructor keeps it from touching a slot.
  if (type < 0 || type >= mini_game_types_num) return;
  MiniGameKindMaker& slot = replaced_kinds()[static_cast<size_t>(type)];
  // The former maker is kept, so scopes on one type nest: with A and then B put in, ending B
  // brings A back and ending A the empty slot. They must end in reverse order, or a maker whose
  // scope is over returns to the table.
  m_before = std::move(slot);
  slot = std::move(maker);
}

ScopedMiniGameKind::~ScopedMiniGameKind() {
  if (m_type < 0 || m_type >= mini_game_types_num) return;
  replaced_kinds()[static_cast<size_t>(m_type)] = std::move(m_before);
}

}  // namespace varok::game::gui
