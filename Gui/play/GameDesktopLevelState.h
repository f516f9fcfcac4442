#pragma once
// The play field's record of its level's run: where the player's files are, the blots kept with
// the autosave, the ambient sounds, and how far the end of the level has come. Only the play
// field's own sources include it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/LevelStateIo.h"
#include "Gui/play/AmbientSounds.h"
#include "Gui/play/FoulBlots.h"
#include "Gui/play/GameDesktop.h"
#include "src/varok/Bounded.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace varok::game::gui {

struct GameDesktop::LevelState {
  explicit LevelState(GameDesktop& desktop)
      : ambient([&desktop] { return desktop.game().play_time(); }) {}

  core::ResultsManager* results = nullptr;
  core::ProfilesList* profiles = nullptr;
  std::string player_name;
  std::string player_folder;
  FoulBlots blots;
  AmbientSounds ambient;

  bool completion_handled = false;
  bool complete_screen_shown = false;
  bool failure_handled = false;
  std::vector<BonusRow> bonus_rows;
  int32_t level_score_before = 0;
  int32_t best_rank = 0;
  std::unique_ptr<gleam::a3d::AnimationRender> complete_effect;
  bool left = false;
  // Why the level as its start made it cannot be played (refuse_unplayable_level throws it).
  std::optional<ValueError> unplayable;
  std::function<void()> on_leave;
  std::function<void(std::function<void()>)> on_leave_through_scaling;
  std::function<void(const LevelResult&)> on_show_complete_screen;
  LoadingHook on_loading;
};

}  // namespace varok::game::gui
