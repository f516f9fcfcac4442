/*
 * Turns the loaded skins into a playable session. The constructor subscribes to the skins-loaded
 * action; when it arrives, on_skin_loaded builds the campaign, brings the stored players onto it
 * and only then logs somebody in, because log_in needs the campaign to start a newcomer.
 * campaign_player, progress and player_folder all derive from the current profile, so their
 * answers change with log_in. The play statistics stand apart from this: write_stats and
 * read_stats share one field order and must be changed together.
 */
#include "main/Session.h"

#include "Core/BestResults.h"
#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/ObjsDataReader.h"
#include "logic/GameAction.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::core {

namespace {

LogCategory& campaign_log() {
  static LogCategory category("Game.Campaign", log_information_bit);
  return category;
}

std::string results_path(const std::string& user_folder) {
  // The folder has to end with its separator, because the rest is simply appended: "users/a/"
  // gives "users/a/saves/results.bin", while "users/a" would give "users/asaves/results.bin".
  return user_folder.empty() ? std::string() : user_folder + "saves/results.bin";
}

void post(logic::GamePacketSender& sender, int action_id) {
  logic::GameAction action(action_id);
  sender.send(action);
}

}  // namespace

Session::Session(ProfilesList& profiles, const std::string& user_folder)
    : m_profiles(profiles), m_user_folder(user_folder), m_results(results_path(user_folder), best_results_limit) {
  // The closure captures this. The sender is a member and the session cannot be copied, so the
  // subscription does not outlive the object it calls.
  m_sender.subscribe(logic::game_action_skins_loaded, [this](const logic::GameAction&) { on_skin_loaded(); });
}

void Session::on_skin_loaded() {
  const gleam::XmlAttributesReader& xml = campaign_xml();
  const CampaignType kind = campaign_type_from_string(xml.value("campaign/@type"));
  if (kind == campaign_type_empty)
    throw_runtime_error(SourcePlace{"Session_Impl_", __LINE__, "varok::game::core::Session_Impl_::on_skin_loaded"},
                        "campaign_empty");
  m_campaign = make_campaign(kind, xml);
  const std::vector<std::string> outline = campaign_outline(*m_campaign);
  LogLine head = campaign_log().begin_line();
  head << "campaign " << xml.value("campaign/@type") << ": " << outline.size() << " levels";
  head.end();
  for (const std::string& text : outline) {
    LogLine line = campaign_log().begin_line();
    line << "level " << text;
    line.end();
  }
  for (const std::shared_ptr<Profile>& profile : m_profiles.profiles()) {
    const std::shared_ptr<CampaignPlayer> player = profile ? profile->campaign_player() : nullptr;
    if (!player) continue;
    player->set_packets_sender(&m_sender);
    if (player->init_campaign(*m_campaign)) continue;
    // When init_campaign fails, the player starts over and the old autosaves go with the old
    // progress. The folder is deleted first, so that the deletion cannot take anything the new
    // campaign writes there.
    expect_failed("Unsuccess player->init_campaign. Shall be new campaign");
    if (!m_user_folder.empty()) delete_folder_tree(m_user_folder + "saves/autosave/" + player->make_id());
    player->new_campaign(*m_campaign);
  }
  log_in_stand_in();
  // Until the loading screen applies the settings, an empty table gets its defaults here.
  if (result_entry(1).empty()) fill_default_best_results();
  if (CampaignProgressBase* current = progress()) {
    LogLine open = campaign_log().begin_line();
    open << "open levels:";
    for (StrDup id : current->open_levels()) open << " " << id.c_str();
    open.end();
  }
  // Counted last, so a start that throws further up is not included.
  ++m_starts;
}

void Session::log_in_stand_in() {
  const ProfilesList::Profiles& list = m_profiles.profiles();
  const size_t last = m_profiles.find(last_logged_player());
  if (last < list.size()) {
    log_in(list[last]);
  } else if (!list.empty()) {
    log_in(list.back());
  } else {
    auto player = std::make_shared<Profile>("Player");
    // Added to the list before logging in, so that a save made by log_in already includes the new
    // player.
    m_profiles.add_unique(player);
    log_in(player);
  }
}

// Defined here because the header only forward-declares CampaignBase and ObjsDataReader, and the
// unique_ptr members need the complete types to delete them.
Session::~Session() = default;

void Session::log_in(std::shared_ptr<Profile> profile) {
  if (profile == m_profile) return;
  // Posted while m_profile is still the old one, so subscribers can reach the player being left. A
  // logout posts nothing more and leaves "profiles/@last_logged" alone, so log_in_stand_in can
  // find the same player at the next start.
  if (m_profile) post(m_sender, logic::game_action_profile_changing);
  m_profile = std::move(profile);
  if (m_profile) {
    gleam::user_config().set<std::string>("profiles/@last_logged", m_profile->name());
    // The campaign player is attached before the logged-in action goes out, so subscribers already
    // find progress(). While no campaign is built, the profile becomes current without one.
    if (!m_profile->has_campaign_player() && VAROK_EXPECT(m_campaign)) {
      auto player = std::make_shared<CampaignPlayer>();
      player->set_packets_sender(&m_sender);
      player->new_campaign(*m_campaign);
      m_profile->set_campaign_player(player);
      m_profiles.save();
    }
    post(m_sender, logic::game_action_profile_logged_in);
  }
}

std::string Session::last_logged_player() const {
  return gleam::user_config().get<std::string>("profiles/@last_logged", std::string());
}

std::shared_ptr<CampaignPlayer> Session::campaign_player() const {
  return m_profile ? m_profile->campaign_player() : nullptr;
}

CampaignProgressBase* Session::progress() {
  const std::shared_ptr<CampaignPlayer> player = campaign_player();
  return player ? player->campaign_progress().get() : nullptr;
}

std::string Session::player_folder() {
  const std::shared_ptr<CampaignPlayer> player = campaign_player();
  if (!VAROK_EXPECT(player) || m_user_folder.empty()) return std::string();
  return m_user_folder + "saves/autosave/" + player->make_id();
}

std::vector<ResultEntry> Session::result_entry(int32_t n) const {
  // A negative count becomes 0; cast directly, -1 would ask for 4294967295 rows.
  return m_results.top_entries(best_results_table_name, n < 0 ? 0 : static_cast<uint32_t>(n));
}

int32_t Session::add_result_entry(const ResultEntry& entry) {
  return m_results.add_entry(best_results_table_name, entry);
}

void Session::fill_default_best_results() {
  for (const ResultEntry& row : default_best_results(gleam::skin_access())) add_result_entry(row);
}

ObjsDataReader& Session::objs_data_reader() {
  if (!m_objs_data_reader) m_objs_data_reader = std::make_unique<ObjsDataReader>();
  return *m_objs_data_reader;
}

void Session::write_stats(io::OStream& out) const {
  out.write_u8(0);
  out.write_u32(m_starts).write_u32(m_seconds);
  out.write_u32(static_cast<uint32_t>(m_counters.size()));
  for (const auto& [name, value] : m_counters) {
    out.write_string(name);
    out.write_u32(value);
  }
}

void Session::read_stats(io::IStream& in) {
  in.read_u8();
  const uint32_t starts = in.read_u32();
  const uint32_t seconds = in.read_u32();
  uint32_t n = 0;
  in.read_count(n, 8);
  std::map<std::string, uint32_t> counters;
  for (uint32_t i = 0; i < n && in.good(); ++i) {
    std::string name;
    in.read_string(name);
    counters[name] = in.read_u32();
  }
  // Everything above went into locals, so a stream that fails halfway changes none of the three
  // members. If a name occurs twice, its later value stays.
  if (!in.good()) return;
  m_starts = starts;
  m_seconds = seconds;
  m_counters = std::move(counters);
}

}  // namespace varok::game::core
