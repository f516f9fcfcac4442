#pragma once
// The one-player profiles and the results that profiles_bytes.py writes with struct: the player
// "Ann" (id from sixteen zero bytes) carrying 3 lives and 250 points, a mode record bonus of 40,
// a statistics record under "relaxed", tutorial lesson 0 shown twice, the dialog "intro" done, the
// trophy (-1, 2, 7), and the sample graph progress; the best row "Ann" 500 and Ann's 300 in "0;1".
#include <memory>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/PlayResult.h"
#include "Core/Profile.h"
#include "ProgressSample.h"

namespace varok::game::core::test {

inline constexpr const char* best_table = "A7CCE641-3829-4cbb-B7FA-0FEA98260907";

struct PlayerSample {
  explicit PlayerSample(const std::string& fixtures_folder) : progress("graph", fixtures_folder) {
    player = std::make_shared<CampaignPlayer>();
    player->make_id({});
    player->set_player_state_flag(true);
    player->set_player_state_value(3, 250);
    player->mode_statistics().set_bonus_count(40);
    player->statistics_by_key()["relaxed"] = ProgressRecord{};
    player->set_tutor_record_shown(0);
    player->add_tutor_record_show(0);
    player->add_tutor_record_show(0);
    player->add_done_dialog("intro");
    player->add_trophy_key({-1, 2, 7});
    player->set_campaign_progress(std::shared_ptr<CampaignProgressBase>(std::move(progress.progress)));
    profile = std::make_shared<Profile>("Ann");
    profile->set_campaign_player(player);
  }

  ProgressSample progress;
  std::shared_ptr<CampaignPlayer> player;
  std::shared_ptr<Profile> profile;
};

inline ResultEntry best_row() { return ResultEntry("Ann", std::make_shared<GameScoreResult>(500)); }
inline std::shared_ptr<LevelResultBase> level_record() {
  return std::make_shared<ScoreLevelResult>(StrDup("Ann"), StrDup("0;1"), 300);
}

}  // namespace varok::game::core::test
