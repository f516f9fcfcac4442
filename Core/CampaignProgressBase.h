#pragma once
// One player's way through the campaign: the level being played, the level actions done, the
// state of every level met, the items carried between levels, the fouls left, the scores, the
// play time and the diary records collected. Each campaign kind has its own progress kind, which
// stores the level states and decides which levels are open.
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Core/LevelActionID.h"
#include "logic/CampaignProgressData.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/quests/DiaryRecord.h"

namespace varok::game::logic {
class GamePacketSender;
}

namespace varok::game::core {

class CampaignBase;
class ChapterDescriptor;

// The most fouls a progress holds: far above any campaign's count, and each one left is a ghost
// in the head-up display. A larger count from a file or a campaign is damage.
inline constexpr int32_t max_fouls_left = 100;

using ItemCount = logic::ItemCount;

// One item entry of a stream: a version byte (any is read), the name (count 0 when absent), the
// count.
io::OStream& write_item_count(io::OStream& out, const logic::ItemCount& item);
io::IStream& read_item_count(io::IStream& in, logic::ItemCount& item);

struct CampaignLevelInfo {
  bool complete = false;
  int32_t action_index = 0;  // the action to play next
  int32_t score = 0;
  float time = 0;

  // The action at `index` is done: the next one is due, and the level is complete after the
  // last of its `count` actions. An index other than the due one is reported and changes nothing.
  void advance(int32_t index, size_t count);

  void write(io::OStream& out) const;
  void read(io::IStream& in);
  friend bool operator==(const CampaignLevelInfo&, const CampaignLevelInfo&) = default;
};

class CampaignProgressBase : public io::Object, public logic::CampaignProgressData {
 public:
  ~CampaignProgressBase() override;

  // --- What the running level reads ---
  const logic::ItemCounts& items(int location) const override;
  void add_item(int location, StrDup name) override;
  bool remove_item(int location, StrDup name) override;
  int32_t counter(int location) const override;
  void inc_counter(int location, int32_t n) override;
  void dec_counter(int location, int32_t n) override;
  int32_t num_fouls(int location) const override;
  void inc_fouls(int location, int32_t n) override;
  void dec_fouls(int location, int32_t n) override;
  int32_t score(int location) const override;
  void inc_score(int32_t amount, int event) override;
  void dec_score(int32_t amount, int event) override;

  // --- The level cycle ---
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  // Binds the campaign and starts afresh: the fouls the campaign gives, the purse the common
  // skin's "menu/game" "score_initial" gives, nothing else.
  virtual void init(const CampaignBase& campaign);
  virtual void start_level(StrDup level_id);
  // Leaving unfinished: the coins still held are paid in (game action 39), then finish_level.
  virtual void exit_level(StrDup level_id);
  virtual void finish_level(StrDup level_id);
  virtual void on_level_action_start(StrDup level_id, int32_t action_index);
  // Records the action as done and advances its level; the action that completes the whole
  // campaign posts game action 26.
  virtual void on_level_action_done(StrDup level_id, int32_t action_index);
  virtual void on_level_action_failed(StrDup level_id, int32_t action_index);
  // The first chapter with a level not complete; null when the campaign is complete.
  virtual const ChapterDescriptor* chapter_curr() const = 0;
  virtual std::vector<StrDup> open_levels() = 0;
  // The level's next action; a saved index outside the level's actions (of a level not complete)
  // is reported and the level starts from its first action.
  virtual int32_t level_action_curr_index(StrDup level_id);
  // The level's state, made on first use. An id outside the bound campaign is reported and
  // answered with a detached state that is not kept.
  virtual CampaignLevelInfo& level_info(StrDup level_id) = 0;
  virtual bool is_campaign_kind() const = 0;

  // Null (reported) before a campaign is bound.
  const CampaignBase* campaign() const;
  StrDup level_id_curr() const { return m_level_id_curr; }
  // True when the campaign is of this progress's kind. A count of fouls that did not read whole
  // is replaced by the campaign's.
  bool attach(const CampaignBase& campaign, logic::GamePacketSender* packets_sender);
  void add_play_time(float dt);
  float play_time() const { return m_play_time; }
  const std::vector<gleam::quests::DiaryRecord>& diary_records(int32_t diary_chapter) const;
  void add_diary_record(const gleam::quests::DiaryRecord& record);
  const std::vector<LevelActionID>& done_level_actions() const { return m_done_level_actions; }
  void set_done_level_actions(const std::vector<LevelActionID>& actions) { m_done_level_actions = actions; }

 protected:
  CampaignProgressBase() = default;
  CampaignProgressBase(const CampaignProgressBase&) = default;
  CampaignProgressBase& operator=(const CampaignProgressBase&) = default;

  // A fresh level state: score 1000000000 under the "debug/@score_initial_infinity" switch.
  static CampaignLevelInfo new_level_info();
  // A fresh state for an id outside the campaign, replaced at every refusal.
  CampaignLevelInfo& detached_level_info();
  // The campaign's fouls for a new progress, bounded by max_fouls_left.
  static int32_t campaign_fouls(const CampaignBase& campaign);
  // Posts a game action without payload; false (reported) without a sender.
  bool post(int action_id);

  const CampaignBase* m_campaign = nullptr;
  logic::GamePacketSender* m_packets_sender = nullptr;

 private:
  StrDup m_level_id_curr;
  float m_play_time = 0;
  logic::ItemCounts m_items;
  int32_t m_counter = 0;
  int32_t m_fouls = 0;
  // The fouls read were above the bound: the campaign's count replaces them once it is known.
  bool m_fouls_damaged = false;
  int32_t m_purse_score = 0;
  int32_t m_game_score = 0;
  std::vector<LevelActionID> m_done_level_actions;
  std::map<int32_t, std::vector<gleam::quests::DiaryRecord>> m_diary_records;
  CampaignLevelInfo m_detached;
  // The file the progress was read from, for reports of what it held.
  std::string m_read_from;
};

// Level-state lists as the kinds write them, nested by chapter (and group): each list a count
// and its entries; a count may be the marker 0xFFFFFFFE followed by the real count.
template <class Entry>
void write_level_infos(io::OStream& out, const std::vector<Entry>& list) {
  out.write_u32(static_cast<uint32_t>(list.size()));
  for (const Entry& entry : list) {
    if constexpr (std::is_same_v<Entry, CampaignLevelInfo>)
      entry.write(out);
    else
      write_level_infos(out, entry);
  }
}

template <class Entry>
void read_level_infos(io::IStream& in, std::vector<Entry>& list) {
  list.clear();
  uint32_t n = 0;
  // A level state takes 14 bytes, an inner list at least its count.
  if (!in.read_count(n, std::is_same_v<Entry, CampaignLevelInfo> ? 14 : 4)) return;
  list.resize(n);
  for (Entry& entry : list) {
    if constexpr (std::is_same_v<Entry, CampaignLevelInfo>)
      entry.read(in);
    else
      read_level_infos(in, entry);
    if (!in.ok()) return;
  }
}

}  // namespace varok::game::core
