#include "Core/CampaignPlayer.h"

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"
#include "Core/KeptValues.h"
#include "platform/Random.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/Error.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::core {

namespace {

Factory<CampaignPlayer> campaign_player_factory(CampaignPlayer::type_name);
TypeNameRegistration<CampaignProgressBase> progress_type_name("class varok::game::core::CampaignProgressBase");

gleam::ConfigValueReadOnly<bool> tutor_lessons_info_clear("debug/@tutor_lessons_info_clear", false);

constexpr char id_digits[] = "1234567890ABCDEF";
constexpr size_t tutor_record_min_bytes = 1 + 4;
constexpr size_t trophy_key_bytes = 12;
// How often a lesson's hint was shown: it stops once taught, after a few; far past that, or
// negative, only a damaged save has it (and the next show would overflow the count).
constexpr Range<int32_t> tutor_show_counts{0, 1000000};
constexpr Range<int32_t> carried_lives{0, 100};
constexpr Range<int32_t> game_modes{CampaignPlayer::campaign_mode, CampaignPlayer::single_mode};

void write_mode_record(io::OStream& out, const ModeRecord& record) {
  out.write_u8(0);
  out.write_i32(record.second).write_i32(record.first).write_i32(record.third);
  out.write_bool(record.fourth).write_bool(record.fifth);
  out.write_u32(static_cast<uint32_t>(record.values.size()));
  for (int32_t v : record.values) out.write_i32(v);
}

// The mode records' numbers and the reserved tables have no meaning any operation gives them:
// nothing reads them (the play screen only zeroes a record's first four when a level fails), so
// they are carried back as stored, with no range to hold them to. The list's count is still
// checked against the bytes left.
void read_mode_record(io::IStream& in, ModeRecord& record) {
  in.read_u8();
  record.second = in.read_i32();
  record.first = in.read_i32();
  record.third = in.read_i32();
  record.fourth = in.read_bool();
  record.fifth = in.read_bool();
  record.values.clear();
  uint32_t n = 0;
  if (!in.read_count(n, 4)) return;
  record.values.reserve(n);
  for (uint32_t i = 0; i < n && in.ok(); ++i) record.values.push_back(in.read_i32());
}

template <size_t N>
void write_ints(io::OStream& out, const std::array<int32_t, N>& values) {
  for (int32_t v : values) out.write_i32(v);
}

template <size_t N>
void read_ints(io::IStream& in, std::array<int32_t, N>& values) {
  for (int32_t& v : values) v = in.read_i32();
}

TrophyKey read_key(io::IStream& in) {
  TrophyKey key;
  key.a = in.read_i32();
  key.b = in.read_i32();
  key.c = in.read_i32();
  return key;
}

// A plain count, bounded by the bytes left.
bool read_plain_count(io::IStream& in, uint32_t& n, size_t min_bytes) {
  n = in.read_u32();
  if (!in.ok()) return false;
  const int64_t left = in.bytes_left();
  if (left >= 0 && static_cast<uint64_t>(n) * min_bytes > static_cast<uint64_t>(left)) {
    in.set_state(io::Stream::failbit);
    return false;
  }
  return true;
}

}  // namespace

CampaignPlayer::CampaignPlayer() = default;
CampaignPlayer::CampaignPlayer(const CampaignPlayer&) = default;
CampaignPlayer& CampaignPlayer::operator=(const CampaignPlayer&) = default;
CampaignPlayer::~CampaignPlayer() = default;

void CampaignPlayer::write(io::OStream& out) const {
  out.write_u8(version);
  out.write_bool(m_first);
  out.write_string(m_player_id);
  m_mode_statistics[0].write(out);
  m_mode_statistics[1].write(out);
  out.write_bool(m_carry_valid);
  out.write_u8(0);
  out.write_i32(m_carry[0]).write_i32(m_carry[1]);
  m_statistics.write(out);
  write_progress_records(out, m_statistics_by_key);
  out.write_i32(m_single_mode);
  out.write_bool(m_mode_choice_offered);
  write_ints(out, m_reserved_a);
  for (const ModeRecord& record : m_mode_records) write_mode_record(out, record);
  write_ints(out, m_reserved_b);
  write_ints(out, m_reserved_values);
  out.write_u32(static_cast<uint32_t>(m_tutor_records.size()));
  for (const TutorRecord& record : m_tutor_records) out.write_bool(record.shown).write_i32(record.count);
  out.write_u32(static_cast<uint32_t>(m_done_dialogs.size()));
  for (const std::string& name : m_done_dialogs) out.write_string(name);
  io::write_value(out, m_progress);
  out.write_u32(static_cast<uint32_t>(m_trophies.size()));
  for (const TrophyKey& key : m_trophies) out.write_i32(key.a).write_i32(key.b).write_i32(key.c);
}

void CampaignPlayer::read(io::IStream& in) {
  const uint8_t read_version = in.read_u8();
  m_first = in.read_bool();
  in.read_string(m_player_id);
  m_mode_statistics[0].read(in);
  m_mode_statistics[1].read(in);
  m_carry_valid = in.read_bool();
  in.read_u8();
  // A level starts from these: the same ends as a level in progress keeps its own by. This file
  // holds every player's history, so a number outside its range is reported and taken at the
  // nearer end rather than failing the read.
  m_carry[0] = in.read_i32_in(carried_lives, "carried lives", Outside::clamp);
  m_carry[1] = in.read_i32_in(kept::points, "carried points", Outside::clamp);
  m_statistics.read(in);
  read_progress_records(in, m_statistics_by_key);
  // Any other number would be the single mode to the records and the campaign mode to the player
  // id, mixing the two modes' saved games: it is one of the two.
  const int32_t mode = in.read_i32_in(game_modes, "game mode", Outside::clamp);
  m_single_mode = mode;
  m_mode_choice_offered = in.read_bool();
  read_ints(in, m_reserved_a);
  for (ModeRecord& record : m_mode_records) read_mode_record(in, record);
  read_ints(in, m_reserved_b);
  read_ints(in, m_reserved_values);
  m_tutor_records.clear();
  uint32_t n = 0;
  if (in.read_count(n, tutor_record_min_bytes)) {
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
      TutorRecord record;
      record.shown = in.read_bool();
      record.count = in.read_i32_in(tutor_show_counts, "tutorial show count", Outside::clamp);
      m_tutor_records.push_back(record);
    }
  }
  m_done_dialogs.clear();
  if (in.ok() && read_plain_count(in, n, 4)) {
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
      std::string name;
      in.read_string(name);
      m_done_dialogs.insert(std::move(name));
    }
  }
  if (!in.ok()) return;
  io::read_value(in, m_progress);
  m_trophies.clear();
  if (read_version == 0) {
    // Slot to item, the items of every chapter.
    std::map<int32_t, int32_t> items;
    if (read_plain_count(in, n, 8)) {
      for (uint32_t i = 0; i < n && in.ok(); ++i) {
        const int32_t slot = in.read_i32();
        items[slot] = in.read_i32();
      }
    }
    for (const auto& [slot, item] : items) m_trophies.push_back({-1, slot, item});
  } else if (read_version == 1) {
    std::set<TrophyKey, Key12Less> keys;
    if (read_plain_count(in, n, trophy_key_bytes))
      for (uint32_t i = 0; i < n && in.ok(); ++i) keys.insert(read_key(in));
    m_trophies.assign(keys.begin(), keys.end());
  } else if (in.read_count(n, trophy_key_bytes)) {
    m_trophies.reserve(n);
    for (uint32_t i = 0; i < n && in.ok(); ++i) m_trophies.push_back(read_key(in));
  }
  set_campaign_progress(std::move(m_progress));
}

void CampaignPlayer::set_campaign_progress(std::shared_ptr<CampaignProgressBase> progress) {
  m_progress = std::move(progress);
  if (m_progress && m_campaign && m_packets_sender) m_progress->attach(*m_campaign, m_packets_sender);
}

std::string CampaignPlayer::id_from_bytes(const std::array<uint8_t, 16>& bytes) {
  std::string id;
  for (size_t word = 0; word < 4; ++word) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[word * 4 + i]) << (8 * i);
    for (int i = 0; i < 8; ++i, value >>= 4) id += id_digits[value & 15];
  }
  return id;
}

std::string CampaignPlayer::make_id() {
  std::array<uint8_t, 16> bytes{};
  if (m_player_id.empty() && !platform::random_bytes(bytes.data(), bytes.size()))
    throw_runtime_error(SourcePlace{"CampaignPlayer", __LINE__, "varok::game::core::CampaignPlayer::make_id"},
                        "no random bytes for the player id");
  return make_id(bytes);
}

std::string CampaignPlayer::make_id(const std::array<uint8_t, 16>& bytes_when_new) {
  if (m_player_id.empty()) m_player_id = id_from_bytes(bytes_when_new);
  return m_single_mode == single_mode ? m_player_id + "S" : m_player_id;
}

void CampaignPlayer::check_sender() const {
  if (!m_packets_sender) expect_failed("m_packets_sender");
}

void CampaignPlayer::new_campaign(const CampaignBase& campaign) {
  m_campaign = &campaign;
  check_sender();
  const bool clear = gleam::common_skin_access().bool_value(
      "menu/CampaignProgress", "clear_completed_levels_actions_when_new_campaign", true);
  std::vector<LevelActionID> kept;
  if (!clear && m_progress) kept = m_progress->done_level_actions();
  m_progress = campaign.create_progress();
  m_progress->attach(campaign, m_packets_sender);
  m_progress->init(campaign);
  if (!clear) m_progress->set_done_level_actions(kept);
  m_done_dialogs.clear();
  m_progress->add_item(logic::location_purse, StrDup("torch"));
  m_trophies.clear();
  if (tutor_lessons_info_clear.value()) m_tutor_records.clear();
}

bool CampaignPlayer::init_campaign(const CampaignBase& campaign) {
  m_campaign = &campaign;
  check_sender();
  if (!m_progress) return true;
  if (m_progress->attach(campaign, m_packets_sender)) return true;
  // The done actions of another campaign mean nothing in this one. The old progress is let go
  // untouched: the caller may keep it.
  m_progress.reset();
  new_campaign(campaign);
  return false;
}

void CampaignPlayer::set_player_state_flag(bool valid) {
  if (m_single_mode != single_mode) m_carry_valid = valid;
}

void CampaignPlayer::set_player_state_value(int32_t lives, int32_t points) {
  if (m_single_mode == single_mode) return;
  m_carry = {lives, points};
}

bool CampaignPlayer::tutor_record_shown(size_t lesson) const {
  return lesson < m_tutor_records.size() && m_tutor_records[lesson].shown;
}

int32_t CampaignPlayer::tutor_record_show_count(size_t lesson) const {
  return lesson < m_tutor_records.size() ? m_tutor_records[lesson].count : 0;
}

void CampaignPlayer::set_tutor_record_shown(size_t lesson) {
  if (lesson >= m_tutor_records.size()) m_tutor_records.resize(lesson + 1);
  m_tutor_records[lesson].shown = true;
}

TutorRecord& CampaignPlayer::add_tutor_record_show(size_t lesson) {
  if (lesson >= m_tutor_records.size()) m_tutor_records.resize(lesson + 1);
  ++m_tutor_records[lesson].count;
  return m_tutor_records[lesson];
}

}  // namespace varok::game::core
