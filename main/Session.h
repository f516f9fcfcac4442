#pragma once
// The session as far as the program's start and end use it: the game-action bus, the campaign
// built when the skins are loaded, the players of the profiles list and the one logged in, the
// results manager with the best-results table ("saves/results.bin"), and the play statistics that
// "saves/stats.dat" keeps.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ProfilesList.h"
#include "Core/ResultsManager.h"
#include "logic/GamePacketSender.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::core {

class CampaignBase;
class CampaignPlayer;
class CampaignProgressBase;
class ObjsDataReader;

class Session {
 public:
  // The per-user folder holds "saves/results.bin" and the players' saved games; without one the
  // results are kept in memory only.
  Session(ProfilesList& profiles, const std::string& user_folder);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  logic::GamePacketSender& game_packet_sender() { return m_sender; }
  // The object data of the game; made on first use, once the configuration that names its
  // folders has been read.
  ObjsDataReader& objs_data_reader();

  // A version byte 0, the totals record (starts, seconds played), then counters keyed by name.
  void write_stats(io::OStream& out) const;
  // Throws io::Failure on a damaged stream; the statistics are then left as they were.
  void read_stats(io::IStream& in);
  void count(const std::string& name) { ++m_counters[name]; }
  uint32_t starts() const { return m_starts; }
  const std::map<std::string, uint32_t>& counters() const { return m_counters; }

  ProfilesList& profiles() { return m_profiles; }
  const std::shared_ptr<Profile>& profile() const { return m_profile; }
  bool logged_in() const { return m_profile != nullptr; }
  // Makes the profile current (game action 43 before a change away from a current profile, 42
  // after a profile became current). A profile logging in for the first time gets its campaign
  // player on a new campaign, and the profiles file is saved. The name is kept as the user
  // configuration's "profiles/@last_logged".
  void log_in(std::shared_ptr<Profile> profile);
  void logout() { log_in(nullptr); }
  // "profiles/@last_logged" of the user configuration; empty when absent.
  std::string last_logged_player() const;
  // The current profile's campaign player, or null.
  std::shared_ptr<CampaignPlayer> campaign_player() const;

  ResultsManager& results_manager() { return m_results; }
  // The first n rows of the best-results table.
  std::vector<ResultEntry> result_entry(int32_t n) const;
  // The row's rank in the best-results table; the file is saved.
  int32_t add_result_entry(const ResultEntry& entry);
  // Adds the language skin's default rows, one at a time.
  void fill_default_best_results();
  // Empties every table and every level's records; what the save returned.
  bool results_cleared_check() { return m_results.clear_all(); }

  // The campaign of the kind that the campaign document names, built once the skins are loaded;
  // null before.
  const CampaignBase* campaign() const { return m_campaign.get(); }
  // The logged-in player's progress through that campaign; null while nobody is logged in.
  CampaignProgressBase* progress();
  // The folder of the current player's saved games: "saves/autosave/" and the player's id;
  // empty (reported as "player") without a current campaign player.
  std::string player_folder();

 private:
  void on_skin_loaded();
  // Until the menus let the player choose: the last player logged in, else the list's last, else
  // a new player named "Player".
  void log_in_stand_in();

  logic::GamePacketSender m_sender;
  ProfilesList& m_profiles;
  std::string m_user_folder;
  std::shared_ptr<Profile> m_profile;
  std::unique_ptr<ObjsDataReader> m_objs_data_reader;
  uint32_t m_starts = 0;
  uint32_t m_seconds = 0;
  std::map<std::string, uint32_t> m_counters;
  ResultsManager m_results;
  std::unique_ptr<CampaignBase> m_campaign;
};

}  // namespace varok::game::core
