#pragma once
// Everything a player has achieved: the progress through the campaign, the id that names the
// player's saved games, the game mode, the values carried from one level to the next, the
// records kept per mode, the tutorial's records, the finished dialogs and the trophies bought.
// Kept as the profile's property in the profiles file.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Profile.h"
#include "Core/ProgressRecord.h"

namespace varok::game::logic {
class GamePacketSender;
}

namespace varok::game::core {

class CampaignBase;
class CampaignProgressBase;

// A bought trophy: chapter (-1 for the items of every chapter), slot and item.
using TrophyKey = Key12;

// Kept per game mode; the play screen clears the first four when a level's game fails.
struct ModeRecord {
  int32_t first = 0;
  int32_t second = 0;
  int32_t third = 0;
  bool fourth = true;
  bool fifth = true;
  std::vector<int32_t> values;
  friend bool operator==(const ModeRecord&, const ModeRecord&) = default;
};

struct TutorRecord {
  bool shown = false;
  int32_t count = 0;
  friend bool operator==(const TutorRecord&, const TutorRecord&) = default;
};

class CampaignPlayer : public ProfileProperty {
 public:
  static constexpr const char* type_name = "class varok::game::core::CampaignPlayer";
  static constexpr uint8_t version = 2;
  enum Mode : int32_t { campaign_mode = 0, single_mode = 1 };

  CampaignPlayer();
  // The copy shares the progress.
  CampaignPlayer(const CampaignPlayer&);
  CampaignPlayer& operator=(const CampaignPlayer&);
  ~CampaignPlayer() override;

  void write(io::OStream& out) const override;
  // Versions 0 and 1 differ only in how they keep the trophies. A progress read while the player
  // is bound is attached at once.
  void read(io::IStream& in) override;

  const std::shared_ptr<CampaignProgressBase>& campaign_progress() const { return m_progress; }
  // A progress made elsewhere (a copy kept for a level restart, a sample); bound as read ones are.
  void set_campaign_progress(std::shared_ptr<CampaignProgressBase> progress);
  // The player id (made on first use from 16 random bytes), with "S" in the single mode.
  std::string make_id();
  // The same, the id made from the bytes given when there is none yet.
  std::string make_id(const std::array<uint8_t, 16>& bytes_when_new);
  // The id the 16 bytes give: per little-endian 32-bit word, eight characters, lowest 4 bits
  // first, each from "1234567890ABCDEF".
  static std::string id_from_bytes(const std::array<uint8_t, 16>& bytes);
  const std::string& stored_id() const { return m_player_id; }

  // A new progress of the campaign: done level actions kept only when the common skin's
  // "menu/CampaignProgress" "clear_completed_levels_actions_when_new_campaign" is false; no
  // finished dialogs, no trophies, one "torch" in the purse.
  void new_campaign(const CampaignBase& campaign);
  // Binds the stored progress; false when it was of another kind and a new campaign began.
  bool init_campaign(const CampaignBase& campaign);
  void set_packets_sender(logic::GamePacketSender* sender) { m_packets_sender = sender; }
  const CampaignBase* campaign() const { return m_campaign; }

  Mode mode() const { return m_single_mode ? single_mode : campaign_mode; }
  void set_mode(Mode mode) { m_single_mode = mode; }
  bool mode_choice_offered() const { return m_mode_choice_offered; }

  // The carried values; the single mode carries nothing.
  bool player_state_flag() const { return m_single_mode == single_mode ? false : m_carry_valid; }
  void set_player_state_flag(bool valid);
  std::array<int32_t, 2>& player_state_value_address() { return m_carry; }
  void set_player_state_value(int32_t lives, int32_t points);

  std::vector<TutorRecord>& tutor_records() { return m_tutor_records; }
  const std::vector<TutorRecord>& tutor_records() const { return m_tutor_records; }
  bool tutor_record_shown(size_t lesson) const;
  int32_t tutor_record_show_count(size_t lesson) const;
  void set_tutor_record_shown(size_t lesson);
  TutorRecord& add_tutor_record_show(size_t lesson);
  void set_tutor_records(const std::vector<TutorRecord>& records) { m_tutor_records = records; }

  // The records of the mode being played.
  ProgressRecord& mode_statistics() { return m_mode_statistics[mode_index()]; }
  ProgressRecord& statistics() { return m_statistics; }
  ProgressRecordMap& statistics_by_key() { return m_statistics_by_key; }
  ModeRecord& mode_record() { return m_mode_records[mode_index()]; }
  const std::array<ModeRecord, 2>& mode_records() const { return m_mode_records; }

  const std::vector<TrophyKey>& trophies() const { return m_trophies; }
  void add_trophy_key(const TrophyKey& key) { m_trophies.push_back(key); }
  const std::set<std::string>& done_dialogs() const { return m_done_dialogs; }
  void add_done_dialog(const std::string& name) { m_done_dialogs.insert(name); }

 private:
  size_t mode_index() const { return m_single_mode == single_mode ? 1 : 0; }
  // Reports a missing sender.
  void check_sender() const;

  const CampaignBase* m_campaign = nullptr;
  logic::GamePacketSender* m_packets_sender = nullptr;
  bool m_first = true;
  std::string m_player_id;
  bool m_carry_valid = false;
  std::array<int32_t, 2> m_carry{};
  std::array<ProgressRecord, 2> m_mode_statistics{};
  ProgressRecord m_statistics;
  ProgressRecordMap m_statistics_by_key;
  int32_t m_single_mode = campaign_mode;
  bool m_mode_choice_offered = false;
  std::array<int32_t, 72> m_reserved_a{};
  std::array<ModeRecord, 2> m_mode_records{};
  std::array<int32_t, 24> m_reserved_b{};
  std::array<int32_t, 4> m_reserved_values{};
  std::vector<TutorRecord> m_tutor_records;
  std::set<std::string> m_done_dialogs;
  std::shared_ptr<CampaignProgressBase> m_progress;
  std::vector<TrophyKey> m_trophies;
};

}  // namespace varok::game::core
