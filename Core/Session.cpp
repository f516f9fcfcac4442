/*
 * Ties the players of the profiles list to one campaign and serves the current player's progress,
 * saves and results. Session's methods work on the state held in Session_Impl_. When the
 * skins-loaded action arrives on the bus, on_skin_loaded builds the campaign and attaches each
 * player to it; log_in needs that to have happened before it can give a new profile its player.
 * The paths of saved games and restart copies all start from player_folder, so an empty path there
 * makes the later ones empty too.
 */
#include "Core/Session.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "Core/BestResults.h"
#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/LevelStateIo.h"
#include "Core/ObjsDataReader.h"
#include "Core/ProfilesList.h"
#include "Core/ResultsManager.h"
#include "Core/StreamFile.h"
#include "framework/app/GleamAppBase.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "src/varok/Error.h"
#include "src/varok/File.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::core {

namespace {

constexpr const char* kFoulsPath = "menu/game/fouls";

LogCategory& campaign_log() {
  static LogCategory category("Game.Campaign", log_information_bit);
  return category;
}

// The folder is joined as it is, so it must end with its separator. An empty folder gives an empty
// path, which ResultsManager takes as memory only.
std::string results_path(const std::string& user_folder) {
  return user_folder.empty() ? std::string() : user_folder + "saves/results.bin";
}

void post(logic::GamePacketSender& sender, int action_id) {
  logic::GameAction action(action_id);
  sender.send(action);
}

}  // namespace

FoulsType fouls_type_from_string(const std::string& text) {
  static const std::array<const char*, 5> names = {"empty", "ghosts", "score", "cursor_hide", "blot"};
  // The index of a name is cast to the enum, so the array must keep the order of FoulsType:
  // "score" is found at 2, which is fouls_type_score. Testing i before the decrement lets the
  // unsigned index count from 4 down to 0 and stop.
  for (size_t i = names.size(); i-- > 0;)
    if (text == names[i]) return static_cast<FoulsType>(i);
  LogLine line = log_unnamed_error().begin_line_with_text("Wrong fouls_type: ");
  line << text;
  line.end();
  return fouls_type_empty;
}

void FoulCursorHideParams::load() {
  // The seconds the cursor stays hidden after a foul: it holds the level, so it has an end. A
  // missing value is the skin's read error; NaN, an infinity or no number is clamped with a
  // report, as every bounded number of a skin is.
  gleam::SkinAccess& skin = gleam::common_skin_access();
  if (!skin.value_exist(kFoulsPath, "value")) skin.float_value(kFoulsPath, "value");
  value = skin.float_value_in(kFoulsPath, "value", 0.0f, bounds::effect_seconds);
}

void FoulsParams::reload() {
  type = fouls_type_from_string(gleam::common_skin_access().string(kFoulsPath, "type", std::string()));
  // Each reload that finds cursor_hide makes a new object, so a pointer to the previous one must
  // not be kept across reloads. With another kind the object already held stays and is loaded
  // again below.
  if (type == fouls_type_cursor_hide) params = std::make_unique<FoulCursorHideParams>();
  if (params) params->load();
}

struct Session_Impl_ {
  // The results path is built from the member user_folder, as the parameter has been moved from.
  // That works because members are initialised in the order of their declaration, so user_folder
  // must stay declared above results.
  Session_Impl_(ProfilesList& list, std::string folder)
      : profiles(list), user_folder(std::move(folder)), results(results_path(user_folder), best_results_limit) {
    // The handler captures this, so the object must keep its address; Session holds it through a
    // unique_ptr and never copies it.
    sender.subscribe(logic::game_action_skins_loaded, [this](const logic::GameAction&) { on_skin_loaded(); });
  }
  // Virtual because Session deletes a SingleSession_Impl_ through a pointer to this base.
  virtual ~Session_Impl_() {
    // The campaign goes first: the players' progress still points at it until the profiles go.
    m_campaign.reset();
  }

  void on_skin_loaded();
  // Writes the player's old progress into the player's folder of saved games and moves the folder
  // aside; the folder's new name, or empty when nothing could be kept.
  std::string keep_player_aside(const std::string& player_id, const std::shared_ptr<CampaignProgressBase>& old_progress);
  void tell_player(const std::string& text);

  // Not owned: the list must outlive the session.
  ProfilesList& profiles;
  std::string user_folder;
  // Null while nobody is logged in.
  std::shared_ptr<Profile> profile;
  std::unique_ptr<CampaignBase> m_campaign;
  ProgressRecordMap stats_records;
  ProgressRecord stats_record;
  // Made by the first call of Session::objs_data_reader.
  std::unique_ptr<ObjsDataReader> objs_data_reader;
  logic::GamePacketSender sender;
  FoulsParams fouls;
  ResultsManager results;
};

void Session_Impl_::on_skin_loaded() {
  const gleam::XmlAttributesReader& xml = campaign_xml();
  const CampaignType kind = campaign_type_from_string(xml.value("campaign/@type"));
  // Thrown before m_campaign is assigned, so a campaign built earlier stays in place.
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
  std::string restarted;
  for (const std::shared_ptr<Profile>& each : profiles.profiles()) {
    const std::shared_ptr<CampaignPlayer> player = each ? each->campaign_player() : nullptr;
    if (!player) continue;
    player->set_packets_sender(&sender);
    // A copy of the pointer, taken before init_campaign and new_campaign run, keeps the old
    // progress alive until keep_player_aside has written it.
    const std::shared_ptr<CampaignProgressBase> old_progress = player->campaign_progress();
    if (player->init_campaign(*m_campaign)) continue;
    expect_failed("Unsuccess player->init_campaign. Shall be new campaign");
    // The folder moves away before the new campaign starts, so that its saves cannot land among
    // those of the old one.
    const std::string kept = keep_player_aside(player->make_id(), old_progress);
    player->new_campaign(*m_campaign);
    restarted += "The saved progress of " + each->name() +
                 " belongs to another campaign: the campaign starts anew for this player. " +
                 (kept.empty() ? std::string("The old progress could not be kept.")
                               : "The old progress and saved games are kept in " + kept + ".") +
                 "\n";
  }
  // The texts of all the players concerned are gathered first, so that one box is shown instead of
  // one for each player.
  if (!restarted.empty()) tell_player(restarted);
}

std::string Session_Impl_::keep_player_aside(const std::string& player_id,
                                             const std::shared_ptr<CampaignProgressBase>& old_progress) {
  if (user_folder.empty()) return {};
  // The saved games of the old progress are no use to the new one, but what the player earned is
  // not thrown away: the progress joins them in their folder, which moves aside as a damaged file
  // does.
  const std::string folder = user_folder + "saves/autosave/" + player_id;
  std::string error;
  // A failed write is reported but does not end the method: the saved games in the folder are
  // still moved aside.
  if (old_progress &&
      !write_stream_file(folder + "/progress.dat", [&](io::OStream& out) { io::write_value(out, old_progress); }, error))
    report_data_fault("the old progress of a restarted player was not kept: " + error);
  // Without a folder there is nothing to move, and the empty answer makes the caller say that the
  // progress could not be kept.
  if (!file_exists(folder)) return {};
  return gleam::Config::keep_aside(folder);
}

void Session_Impl_::tell_player(const std::string& text) {
  // The report leaves out the last character, the line break that on_skin_loaded puts after each
  // player's text. The caller passes only text that is not empty.
  report_data_fault(text.substr(0, text.size() - 1));
  // The box shows UTF-8; the names are in the product's code page.
  const std::optional<std::u16string> wide = platform::to_utf16(text, platform::kCodePageAnsi);
  // When either conversion fails the text is shown unconverted, so the player is told in any case.
  const std::string shown = wide ? platform::from_utf16(*wide, platform::kCodePageUtf8).value_or(text) : text;
  platform::message_box(shown, "Saved progress", platform::kMbOk | platform::kMbIconWarning);
}

Session::Session(std::unique_ptr<Session_Impl_> impl) : m_impl(std::move(impl)) {}

// Defined here, where Session_Impl_ is a complete type, because the unique_ptr must be able to
// delete it.
Session::~Session() = default;

ProfilesList& Session::profiles() { return m_impl->profiles; }
const std::shared_ptr<Profile>& Session::profile() const { return m_impl->profile; }
bool Session::logged_in() const { return m_impl->profile != nullptr; }

// Logging in a null profile ends the current login as logout does, but also reads the fouls
// parameters again. The same profile a second time changes nothing else and posts no action.
void Session::log_in(std::shared_ptr<Profile> profile) {
  Session_Impl_& m = *m_impl;
  if (profile != m.profile) {
    // Posted before the pointer is replaced, so handlers that ask the session still find the
    // profile that is leaving.
    if (m.profile) post(m.sender, logic::game_action_profile_changing);
    m.profile = std::move(profile);
    if (m.profile) {
      gleam::user_config().set<std::string>("profiles/@last_logged", m.profile->name());
      // The campaign is expected only when a player has to be made. If it is missing, the profile
      // still becomes current, but without a campaign player.
      if (!m.profile->has_campaign_player() && VAROK_EXPECT(m.m_campaign)) {
        auto player = std::make_shared<CampaignPlayer>();
        player->set_packets_sender(&m.sender);
        player->new_campaign(*m.m_campaign);
        m.profile->set_campaign_player(player);
        m.profiles.save();
      }
      // Posted last, so that handlers find the new profile current and its player, if one was just
      // made, already set.
      post(m.sender, logic::game_action_profile_logged_in);
    }
  }
  m.fouls.reload();
}

// The action goes out while the old profile is still current, and a second call does nothing. The
// configuration keeps the name, so last_logged_player still returns it afterwards.
void Session::logout() {
  if (!m_impl->profile) return;
  post(m_impl->sender, logic::game_action_profile_changing);
  m_impl->profile.reset();
}

std::string Session::last_logged_player() const {
  return gleam::user_config().get<std::string>("profiles/@last_logged", std::string());
}

ObjsDataReader& Session::objs_data_reader() {
  if (!m_impl->objs_data_reader) {
    m_impl->objs_data_reader = std::make_unique<ObjsDataReader>();
    // The level editor's masks are the user's until they are copied into the data by hand.
    ObjsDataReader& reader = *m_impl->objs_data_reader;
    reader.set_masks_user_file(gleam::user_copy_path(m_impl->user_folder, reader.masks_file()));
  }
  return *m_impl->objs_data_reader;
}

logic::GamePacketSender& Session::game_packet_sender() { return m_impl->sender; }

// The session owns the campaign, and the next loading of the skins replaces it, so the pointer
// must not be kept beyond that.
const CampaignBase* Session::campaign() const {
  const std::unique_ptr<CampaignBase>& m_campaign = m_impl->m_campaign;
  VAROK_EXPECT(m_campaign);
  return m_campaign.get();
}

ResultsManager& Session::results_manager() { return m_impl->results; }
FoulsParams& Session::fouls_params() { return m_impl->fouls; }

int32_t Session::add_result_entry(const ResultEntry& entry) {
  return m_impl->results.add_entry(best_results_table_name, entry);
}

std::vector<ResultEntry> Session::result_entry(int32_t n) const {
  // A negative n asks for no rows. Cast directly, -1 would become 4294967295 and return the whole
  // table.
  return m_impl->results.top_entries(best_results_table_name, n < 0 ? 0 : static_cast<uint32_t>(n));
}

bool Session::results_cleared_check() { return m_impl->results.clear_all(); }

void Session::fill_default_best_results() {
  // Rows already in the table are not removed, and the table's limit applies to the whole. Each
  // row added also saves the file once.
  for (const ResultEntry& row : default_best_results(gleam::skin_access())) add_result_entry(row);
}

std::shared_ptr<CampaignPlayer> Session::campaign_player() const {
  return m_impl->profile ? m_impl->profile->campaign_player() : nullptr;
}

// The raw pointer does not keep the progress alive: it is good only as long as the player holds
// that object, so fetch it again after a login or a new campaign.
CampaignProgressBase* Session::progress() {
  const std::shared_ptr<CampaignPlayer> player = campaign_player();
  return player ? player->campaign_progress().get() : nullptr;
}

std::string Session::player_folder() {
  const std::shared_ptr<CampaignPlayer> player = campaign_player();
  if (!VAROK_EXPECT(player) || m_impl->user_folder.empty()) return std::string();
  // keep_player_aside builds the same path for any player by its id, so the two must change
  // together.
  return m_impl->user_folder + "saves/autosave/" + player->make_id();
}

std::string Session::saved_game_path(const std::string& level_id) {
  const std::string folder = player_folder();
  // The qualification is needed: inside the class the bare name finds this member, which hides the
  // function of the namespace.
  return folder.empty() ? std::string() : game::saved_game_path(folder, level_id);
}

bool Session::saved_game_exists(const std::string& level_id) {
  ProfileBlock scope("Session::saved_game_exists()");
  const std::string path = saved_game_path(level_id);
  return !path.empty() && file_exists(path);
}

void Session::delete_saved_game(const std::string& level_id) {
  const std::string path = saved_game_path(level_id);
  // The blot picture beside it goes too: it belongs to no later save.
  if (!path.empty()) delete_level_save(path);
}

std::string Session::restart_folder(const std::string& level_id) {
  // The same check of the id as a saved game's name: a restart copy stays inside the folder.
  const std::string save = saved_game_path(level_id);
  // The path in save serves only as the test; the restart folder is built from the player folder
  // and the id.
  return save.empty() ? std::string() : player_folder() + "/restart_for_" + level_id;
}

void Session::clear_player_saves() {
  const std::string folder = player_folder();
  if (!folder.empty()) delete_folder_tree(folder);
}

void Session::write_stats(io::OStream& out) const {
  // read_stats reads this byte first and drops it, so the two methods must keep the same order of
  // fields.
  out.write_u8(0);
  m_impl->stats_record.write(out);
  write_progress_records(out, m_impl->stats_records);
}

void Session::read_stats(io::IStream& in) {
  in.read_u8();
  m_impl->stats_record.read(in);
  // When the stream has failed by now, the named records are left as they were.
  if (in.good()) read_progress_records(in, m_impl->stats_records);
}

ProgressRecord& Session::stats_record() { return m_impl->stats_record; }
ProgressRecordMap& Session::stats_records() { return m_impl->stats_records; }

void Session::on_update(int64_t /*elapsed_us*/) {}

namespace {
// Adds no state or behaviour of its own; the inherited constructor takes the profiles list and the
// folder.
struct SingleSession_Impl_ : Session_Impl_ {
  using Session_Impl_::Session_Impl_;
  ~SingleSession_Impl_() override = default;
};
}  // namespace

SingleSession::SingleSession(ProfilesList& profiles, const std::string& user_folder)
    : Session(std::make_unique<SingleSession_Impl_>(profiles, user_folder)) {}

// Hands the application data folder to the other constructor, so the results go to disk unless
// that folder is empty.
SingleSession::SingleSession(ProfilesList& profiles) : SingleSession(profiles, Gleam::GetAppDataFolder()) {}

SingleSession::~SingleSession() = default;

}  // namespace varok::game::core
