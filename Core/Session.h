#pragma once
// The one object through which the screens, the campaign and the play field reach the players of
// the profiles list and the one logged in, the campaign built when the skins are loaded, the
// object data, the game-action bus, the kind of penalty for fouls, the results (best results in
// "saves/results.bin"), the statistics of "saves/stats.dat" and each player's saved games.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ProgressRecord.h"
#include "Core/Profile.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {
class GamePacketSender;
}

namespace varok::game::core {

class CampaignBase;
class CampaignPlayer;
class CampaignProgressBase;
class ObjsDataReader;
class Profile;
class ProfilesList;
class ResultsManager;
struct Session_Impl_;

enum FoulsType { fouls_type_empty = 0, fouls_type_ghosts, fouls_type_score, fouls_type_cursor_hide, fouls_type_blot };

// The skin's name of a kind; an unknown text is logged ("Wrong fouls_type: ") and gives empty.
FoulsType fouls_type_from_string(const std::string& text);

class FoulParamsBase {
 public:
  virtual ~FoulParamsBase() = default;
  virtual void load() = 0;
};

// How long a foul hides the cursor: the common skin's "menu/game/fouls" "value".
class FoulCursorHideParams : public FoulParamsBase {
 public:
  void load() override;
  float value = 0;
};

struct FoulsParams {
  FoulsType type = fouls_type_empty;
  // Made by the first reload that finds cursor_hide; later reloads of other kinds keep it.
  std::unique_ptr<FoulParamsBase> params;
  // Reads the kind from the common skin and reloads the parameters held.
  void reload();
};

class Session {
 public:
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  virtual ~Session();

  ProfilesList& profiles();
  const std::shared_ptr<Profile>& profile() const;
  // Game action 43 before a change away from a current profile, 42 after a profile became
  // current. A profile logging in for the first time gets its campaign player on a new campaign,
  // and the profiles file is saved. The name is kept as the user configuration's
  // "profiles/@last_logged". The fouls parameters are read again, even without a change.
  void log_in(std::shared_ptr<Profile> profile);
  void logout();
  bool logged_in() const;
  // "profiles/@last_logged" of the user configuration; empty when absent.
  std::string last_logged_player() const;

  ObjsDataReader& objs_data_reader();
  logic::GamePacketSender& game_packet_sender();
  // Null (with the expectation "m_campaign") before the skins are loaded.
  const CampaignBase* campaign() const;
  ResultsManager& results_manager();
  FoulsParams& fouls_params();

  // The row's rank in the best-results table; the file is saved.
  int32_t add_result_entry(const ResultEntry& entry);
  // The first n rows of the best-results table.
  std::vector<ResultEntry> result_entry(int32_t n) const;
  // Empties every table and every level's records; what the save returned.
  bool results_cleared_check();
  // Adds the language skin's default rows, one at a time.
  void fill_default_best_results();

  // The current profile's campaign player, or null.
  std::shared_ptr<CampaignPlayer> campaign_player() const;
  // The current player's progress through the campaign; null while nobody is logged in.
  CampaignProgressBase* progress();

  // "saves/autosave/" and the current player's id below the per-user folder. Without a current
  // player (or one without a campaign player) the expectation "player" fails and every path below
  // is empty, so that nothing is read or deleted.
  std::string player_folder();
  // The player folder, "/level_" and the level id; empty too for an id that could leave the folder.
  std::string saved_game_path(const std::string& level_id);
  bool saved_game_exists(const std::string& level_id);
  void delete_saved_game(const std::string& level_id);
  std::string restart_folder(const std::string& level_id);
  // Every saved game and restart copy of the current player.
  void clear_player_saves();

  // u8 0, the statistics record, the records by name.
  void write_stats(io::OStream& out) const;
  // Stops at the first failure of the stream and keeps what was read.
  void read_stats(io::IStream& in);
  // The game-wide statistics; its count is the number of starts.
  ProgressRecord& stats_record();
  ProgressRecordMap& stats_records();

  // The controller's per-frame call; the session has nothing to do in time.
  void on_update(int64_t elapsed_us);

 protected:
  explicit Session(std::unique_ptr<Session_Impl_> impl);

 private:
  std::unique_ptr<Session_Impl_> m_impl;
};

// The session of the single-player game, over the application's profiles list.
class SingleSession : public Session {
 public:
  // The per-user folder holds "saves/results.bin" and the players' saved games; an empty one
  // keeps the results in memory only.
  SingleSession(ProfilesList& profiles, const std::string& user_folder);
  explicit SingleSession(ProfilesList& profiles);
  ~SingleSession() override;
};

}  // namespace varok::game::core
