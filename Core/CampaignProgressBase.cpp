#include "Core/CampaignProgressBase.h"

#include <algorithm>
#include <string>

#include "Core/Campaign.h"
#include "Core/KeptValues.h"
#include "logic/GamePacketSender.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::core {

namespace {

gleam::ConfigValueReadOnly<bool> score_initial_infinity("debug/@score_initial_infinity", false);

constexpr int32_t infinite_score = 1000000000;
constexpr uint8_t progress_version = 3;
// The smallest entries of the lists, for counts checked against the bytes left.
constexpr size_t item_min_bytes = 1 + 4 + 4;
constexpr size_t done_action_min_bytes = 4 + 4;
constexpr size_t diary_record_min_bytes = 1 + 4 + 4;
// How many of one item a player holds: each is an object taken in a level, which holds at most a
// thousand, and no campaign comes near a thousand levels.
constexpr Range<uint32_t> item_counts{0, 1000000};
// The campaign's counter counts things done in play, as the items do.
constexpr Range<int32_t> counter_values{0, 1000000};

void report(const std::string& text) {
  static LogCategory category("Core.CampaignProgress", log_error_bit);
  LogLine line = category.begin_line();
  line << text;
  line.end();
}

}  // namespace

io::OStream& write_item_count(io::OStream& out, const logic::ItemCount& item) {
  out.write_u8(0);
  out.write_string(item.name);
  out.write_u32(item.count);
  return out;
}

io::IStream& read_item_count(io::IStream& in, logic::ItemCount& item) {
  in.read_u8();
  in.read_string(item.name);
  item.count = kept_value(in, in.read_u32(), item_counts, "item count");
  return in;
}

void CampaignLevelInfo::advance(int32_t index, size_t count) {
  if (index != action_index) {
    expect_failed("action_index == action_index_");
    return;
  }
  ++action_index;
  if (static_cast<size_t>(action_index) >= count) complete = true;
}

void CampaignLevelInfo::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_u8(complete ? 1 : 0);
  out.write_u32(static_cast<uint32_t>(score));
  out.write_f32(time);
  out.write_u32(static_cast<uint32_t>(action_index));
}

void CampaignLevelInfo::read(io::IStream& in) {
  in.read_u8();
  complete = in.read_u8() != 0;
  // A score far out overflows the next points added; a time far out (or NaN) shows as garbage on
  // the level's results and never compares as a best.
  score = kept_value(in, static_cast<int32_t>(in.read_u32()), kept::points, "level score");
  time = kept_value(in, in.read_f32(), kept::seconds, "level time");
  action_index = static_cast<int32_t>(in.read_u32());
}

CampaignProgressBase::~CampaignProgressBase() = default;

const logic::ItemCounts& CampaignProgressBase::items(int /*location*/) const { return m_items; }

void CampaignProgressBase::add_item(int /*location*/, StrDup name) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [&](const logic::ItemCount& item) { return item.name == name; });
  if (it != m_items.end())
    ++it->count;
  else
    m_items.push_back({name, 1});
}

bool CampaignProgressBase::remove_item(int /*location*/, StrDup name) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [&](const logic::ItemCount& item) { return item.name == name; });
  if (it == m_items.end()) return false;
  if (--it->count == 0) m_items.erase(it);
  return true;
}

int32_t CampaignProgressBase::counter(int /*location*/) const { return m_counter; }
void CampaignProgressBase::inc_counter(int /*location*/, int32_t n) { m_counter += n; }
void CampaignProgressBase::dec_counter(int /*location*/, int32_t n) { m_counter -= n; }
int32_t CampaignProgressBase::num_fouls(int /*location*/) const { return m_fouls; }
void CampaignProgressBase::inc_fouls(int /*location*/, int32_t n) { m_fouls += n; }
void CampaignProgressBase::dec_fouls(int /*location*/, int32_t n) { m_fouls -= n; }

int32_t CampaignProgressBase::score(int location) const {
  switch (location) {
    case logic::location_purse: return m_purse_score;
    case logic::location_game: return m_game_score;
    case logic::location_level:
      if (m_level_id_curr.empty()) {
        expect_failed("!m_level_id_curr.empty()");
        return 0;
      }
      return const_cast<CampaignProgressBase*>(this)->level_info(m_level_id_curr).score;
    default: return 0;
  }
}

void CampaignProgressBase::inc_score(int32_t amount, int event) {
  if (event >= logic::score_foul && event <= logic::score_trophy_buy) {
    expect_failed("inc_score for dec_score event");
    return;
  }
  if (event < logic::score_level_complete || event > logic::score_coin) return;
  m_purse_score = kept::add_points(m_purse_score, amount);
  m_game_score = kept::add_points(m_game_score, amount);
  if (m_level_id_curr.empty()) {
    expect_failed("!m_level_id_curr.empty()");
  } else {
    int32_t& level = level_info(m_level_id_curr).score;
    level = kept::add_points(level, amount);
  }
}

void CampaignProgressBase::dec_score(int32_t amount, int event) {
  if (event >= logic::score_level_complete && event <= logic::score_coin) {
    expect_failed("dec_score for inc_score event");
    return;
  }
  if (event == logic::score_trophy_buy) {
    m_purse_score = kept::add_points(m_purse_score, -static_cast<int64_t>(amount));
    return;
  }
  if (event != logic::score_foul && event != logic::score_tip_buy) return;
  if (m_level_id_curr.empty()) {
    expect_failed("!m_level_id_curr.empty()");
  } else {
    int32_t& level = level_info(m_level_id_curr).score;
    level = kept::add_points(level, -static_cast<int64_t>(amount));
  }
  m_game_score = kept::add_points(m_game_score, -static_cast<int64_t>(amount));
  m_purse_score = kept::add_points(m_purse_score, -static_cast<int64_t>(amount));
}

void CampaignProgressBase::write(io::OStream& out) const {
  out.write_u8(progress_version);
  out.write_string(m_level_id_curr);
  out.write_f32(m_play_time);
  out.write_u32(static_cast<uint32_t>(m_items.size()));
  for (const logic::ItemCount& item : m_items) write_item_count(out, item);
  out.write_u32(static_cast<uint32_t>(m_counter));
  out.write_u32(static_cast<uint32_t>(m_fouls));
  out.write_u32(static_cast<uint32_t>(m_purse_score));
  out.write_u32(static_cast<uint32_t>(m_game_score));
  out.write_u32(static_cast<uint32_t>(m_done_level_actions.size()));
  for (const LevelActionID& id : m_done_level_actions) LevelActionID::write(out, id);
  out.write_u32(static_cast<uint32_t>(m_diary_records.size()));
  for (const auto& [chapter, records] : m_diary_records) {
    out.write_u32(static_cast<uint32_t>(chapter));
    out.write_u32(static_cast<uint32_t>(records.size()));
    for (const gleam::quests::DiaryRecord& record : records) gleam::quests::write_diary_record(out, record);
  }
}

void CampaignProgressBase::read(io::IStream& in) {
  m_read_from = in.name();
  const uint8_t version = in.read_u8();
  in.read_string(m_level_id_curr);
  m_play_time = kept_value(in, in.read_f32(), kept::seconds, "play time");
  uint32_t n = 0;
  m_items.clear();
  if (in.read_count(n, item_min_bytes)) {
    m_items.resize(n);
    for (logic::ItemCount& item : m_items) read_item_count(in, item);
    // None held is no entry: taking one from it would wrap the count round to four billion.
    std::erase_if(m_items, [](const logic::ItemCount& item) { return item.count == 0; });
  }
  m_counter = kept_value(in, static_cast<int32_t>(in.read_u32()), counter_values, "counter");
  const auto fouls = static_cast<int32_t>(in.read_u32());
  const std::string where = in.name().empty() ? std::string("a player's progress") : in.name();
  // A stray byte here would leave every level with millions of ghosts to lay out.
  m_fouls_damaged = in.ok() && fouls > max_fouls_left;
  m_fouls = m_fouls_damaged ? 0 : fouls;
  // Fewer than none (0xFFFFFFFF read as -1) is none: the player is out of fouls, as play leaves
  // them, rather than one who never runs out or one handed fouls back.
  if (in.ok() && fouls < 0) {
    report(where + ": fouls left " + std::to_string(fouls) + " is below 0; 0 is used");
    m_fouls = 0;
  }
  if (m_fouls_damaged) {
    report(where + ": fouls left " + std::to_string(fouls) + " is above " + std::to_string(max_fouls_left) +
           "; the campaign's count is given instead");
    if (m_campaign) {
      m_fouls = campaign_fouls(*m_campaign);
      m_fouls_damaged = false;
    }
  }
  // Scores far out overflow the next points added or taken (a purse that wraps to riches).
  m_purse_score = kept_value(in, static_cast<int32_t>(in.read_u32()), kept::points, "purse score");
  m_game_score = kept_value(in, static_cast<int32_t>(in.read_u32()), kept::points, "game score");
  m_done_level_actions.clear();
  m_diary_records.clear();
  if (version == 0 || !in.ok()) return;
  if (in.read_count(n, done_action_min_bytes)) {
    m_done_level_actions.resize(n);
    for (LevelActionID& id : m_done_level_actions) LevelActionID::read(in, id);
  }
  if (version == 1 || !in.ok()) return;
  if (version == 2) {
    // A list of texts that later versions no longer keep.
    if (!in.read_count(n, 4)) return;
    std::string dropped;
    for (uint32_t i = 0; i < n && in.ok(); ++i) in.read_string(dropped);
    return;
  }
  const uint32_t chapters = in.read_u32();
  for (uint32_t c = 0; c < chapters && in.ok(); ++c) {
    // The chapter's records are filed under its number, which a stray byte would make a chapter
    // no diary button opens: the nearer chapter is taken, as for every number of this file.
    const int32_t chapter = in.read_i32_in(gleam::quests::diary_chapters, "diary chapter", Outside::clamp);
    if (!in.read_count(n, diary_record_min_bytes)) return;
    std::vector<gleam::quests::DiaryRecord>& records = m_diary_records[chapter];
    const size_t before = records.size();
    records.resize(before + n);
    for (size_t i = before; i < records.size(); ++i)
      gleam::quests::read_diary_record(in, records[i], Outside::clamp);
  }
}

void CampaignProgressBase::init(const CampaignBase& campaign) {
  m_campaign = &campaign;
  m_level_id_curr = StrDup();
  m_play_time = 0;
  m_items.clear();
  m_counter = 0;
  m_fouls = campaign_fouls(campaign);
  m_fouls_damaged = false;
  m_purse_score = gleam::common_skin_access().int_value_in("menu/game", "score_initial", 0, kept::purse_start);
  m_game_score = 0;
  m_done_level_actions.clear();
  m_diary_records.clear();
  if (score_initial_infinity.value()) m_purse_score = infinite_score;
}

void CampaignProgressBase::start_level(StrDup level_id) { m_level_id_curr = level_id; }

void CampaignProgressBase::exit_level(StrDup level_id) {
  post(logic::game_action_level_ends);
  finish_level(level_id);
}

void CampaignProgressBase::finish_level(StrDup level_id) {
  if (level_id != m_level_id_curr) expect_failed("level_id_curr() == level_id");
  m_level_id_curr = StrDup();
}

void CampaignProgressBase::on_level_action_start(StrDup /*level_id*/, int32_t /*action_index*/) {}

void CampaignProgressBase::on_level_action_done(StrDup level_id, int32_t action_index) {
  if (level_id != m_level_id_curr) expect_failed("level_id_curr() == level_id_base");
  if (level_action_curr_index(level_id) != action_index) expect_failed("level_action_curr_index(level_id_base) == action_index");
  CampaignLevelInfo& info = level_info(level_id);
  if (info.complete) expect_failed("!level_info_.complete");
  const LevelActionID done(level_id, static_cast<uint32_t>(action_index));
  if (std::find(m_done_level_actions.begin(), m_done_level_actions.end(), done) == m_done_level_actions.end())
    m_done_level_actions.push_back(done);
  const CampaignBase* bound = campaign();
  // Without a campaign there is no chapter left either; that is no end of the campaign.
  if (!bound) return;
  info.advance(action_index, bound->level_actions(level_id).size());
  if (chapter_curr() != nullptr) return;
  post(logic::game_action_level_action_done);
}

void CampaignProgressBase::on_level_action_failed(StrDup /*level_id*/, int32_t /*action_index*/) {}

int32_t CampaignProgressBase::level_action_curr_index(StrDup level_id) {
  CampaignLevelInfo& info = level_info(level_id);
  // A saved index past the level's actions would leave the level with nothing to play and its map
  // button with nothing to do: the level starts again from its first action.
  // (A level outside the campaign has been reported and given a state that is not kept.)
  const size_t count = m_campaign && &info != &m_detached ? m_campaign->level_actions(level_id).size() : 0;
  if (!info.complete && count > 0 && (info.action_index < 0 || static_cast<size_t>(info.action_index) >= count)) {
    report((m_read_from.empty() ? std::string("a player's progress") : m_read_from) + ": level " + level_id.str() +
           " action index " + std::to_string(info.action_index) + " is outside [0, " + std::to_string(count - 1) +
           "]; the level starts from its first action");
    info.action_index = 0;
  }
  return info.action_index;
}

const CampaignBase* CampaignProgressBase::campaign() const {
  if (!m_campaign) expect_failed("m_campaign");
  return m_campaign;
}

bool CampaignProgressBase::attach(const CampaignBase& campaign, logic::GamePacketSender* packets_sender) {
  m_campaign = &campaign;
  m_packets_sender = packets_sender;
  if (m_fouls_damaged) {
    m_fouls = campaign_fouls(campaign);
    m_fouls_damaged = false;
  }
  return is_campaign_kind();
}

void CampaignProgressBase::add_play_time(float dt) {
  m_play_time += dt;
  if (!m_level_id_curr.empty()) level_info(m_level_id_curr).time += dt;
}

const std::vector<gleam::quests::DiaryRecord>& CampaignProgressBase::diary_records(int32_t diary_chapter) const {
  static const std::vector<gleam::quests::DiaryRecord> none;
  auto it = m_diary_records.find(diary_chapter);
  return it == m_diary_records.end() ? none : it->second;
}

void CampaignProgressBase::add_diary_record(const gleam::quests::DiaryRecord& record) {
  m_diary_records[record.diary_chapter].push_back(record);
}

CampaignLevelInfo CampaignProgressBase::new_level_info() {
  CampaignLevelInfo info;
  if (score_initial_infinity.value()) info.score = infinite_score;
  return info;
}

int32_t CampaignProgressBase::campaign_fouls(const CampaignBase& campaign) {
  const uint32_t fouls = campaign.fouls_for_level();
  if (fouls <= static_cast<uint32_t>(max_fouls_left)) return static_cast<int32_t>(fouls);
  report("campaign.xml: campaign/@num_fouls_for_level " + std::to_string(fouls) + " is above " +
         std::to_string(max_fouls_left) + "; " + std::to_string(max_fouls_left) + " are given");
  return max_fouls_left;
}

CampaignLevelInfo& CampaignProgressBase::detached_level_info() {
  m_detached = new_level_info();
  return m_detached;
}

bool CampaignProgressBase::post(int action_id) {
  if (!m_packets_sender) {
    expect_failed("m_packets_sender");
    return false;
  }
  logic::GameAction action(action_id);
  m_packets_sender->send(action);
  return true;
}

}  // namespace varok::game::core
