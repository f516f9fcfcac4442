/*
 * Drives a SingleSession the way the program does and checks what it does to players, files and
 * listeners. A test builds the session over a ProfilesList, sends the packet that says the skins
 * are loaded, then logs profiles in and out. Log-in posts the profile changes, reads the fouls
 * kind from the common skin and makes a missing campaign player; the saved games' paths follow
 * from the player then current. The statistics are tested apart from this, as a stream that may
 * end early.
 */
#include "Core/Session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgress.h"
#include "Core/ProfilesList.h"
#include "Core/StreamFile.h"
#include "PlayerSample.h"
#include "RepositoryFolders.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "platform/MessageBox.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

namespace fs = std::filesystem;
using logic::test::LogCapture;

// The common skin's "menu/game/fouls" as a test sets it.
class FoulsSkin : public gleam::SkinAccess {
 public:
  // The skin registers itself by address for the whole process, so it has to take itself out again
  // when it goes. As a member of the fixture it outlives the sessions, which are locals of the
  // test bodies.
  FoulsSkin() { gleam::set_common_skin_access(this); }
  ~FoulsSkin() override { gleam::set_common_skin_access(nullptr); }
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return path == "menu/game/fouls" && (attribute == "type" || attribute == "value");
  }
  // Any other path gets the caller's fallback, so the rest of the session sees a skin without
  // settings. Tests change the two fields between log-ins to alter what the next one reads.
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    if (path != "menu/game/fouls") return fallback;
    return attribute == "type" ? type : attribute == "value" ? value : fallback;
  }
  std::string type = "cursor_hide";
  // The skin's text, as the program's skin gives it to the bounded readers.
  std::string value = "2.5";
};

// A session over a profiles list in a folder of its own, with the graph campaign of the fixtures
// built as the skins' loading builds it.
class SessionTest : public testing::Test {
 protected:
  // The campaign document is put at a path relative to the working folder, so the process has to
  // be inside the temporary folder before the copy. The campaign is forgotten once that file is in
  // place, and again in TearDown, so tests do not share one.
  void SetUp() override {
    old = fs::current_path();
    fs::current_path(folder.path());
    fs::create_directories("data/logic/levels");
    fs::copy_file(test::campaign_fixtures() + "/graph.xml", "data/logic/levels/campaign.xml");
    forget_campaign_xml();
    profiles.open(user() + "saves/profiles.dat");
  }
  void TearDown() override {
    forget_campaign_xml();
    // Leaves the temporary folder before the member that owns it is destroyed, which happens after
    // TearDown.
    fs::current_path(old);
  }
  // Ends with a slash because the callers append names such as "saves/profiles.dat" directly.
  std::string user() const { return std::string(folder / "user") + "/"; }
  // Sent before any log-in by the tests that need a campaign. Players already in the list are also
  // fitted to the campaign during this call.
  void skins_loaded(Session& session) {
    logic::GameAction loaded(logic::game_action_skins_loaded);
    session.game_packet_sender().send(loaded);
  }
  // Keeps the profile changes the session announces, in order.
  void listen(Session& session) {
    // The id is captured by value because the loop variable is gone when the packet arrives.
    for (int id : {logic::game_action_profile_logged_in, logic::game_action_profile_changing})
      session.game_packet_sender().subscribe(id, [this, id](const logic::GameAction&) { posted.push_back(id); });
  }

  fs::path old;
  testing_support::TempFolder folder;
  FoulsSkin skin;
  ProfilesList profiles;
  std::vector<int> posted;
};

TEST_F(SessionTest, LogInPostsAroundEachChangeAndMakesTheFirstPlayer) {
  SingleSession session(profiles, user());
  skins_loaded(session);
  listen(session);
  auto ann = std::make_shared<Profile>("Ann");
  auto bob = std::make_shared<Profile>("Bob");
  profiles.add_unique(ann);
  profiles.add_unique(bob);
  struct Case {
    std::shared_ptr<Profile> profile;  // null: log in nobody
    bool logout;
    std::vector<int> posted;
  };
  // 43 is posted on leaving a profile and 42 on entering one. From nobody to Ann gives 42, from
  // Bob to Ann gives 43 then 42, and a log-out gives 43. Naming the current state again, the same
  // profile or nobody twice, posts nothing. The order of the cases matters, as each starts from
  // the state the one before it left.
  const Case cases[] = {
      {ann, false, {42}},  {ann, false, {}},         {nullptr, false, {43}}, {nullptr, false, {}},
      {bob, false, {42}},  {ann, false, {43, 42}},   {nullptr, true, {43}},  {nullptr, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile ? c.profile->name() : c.logout ? "logout" : "null");
    posted.clear();
    if (c.logout)
      session.logout();
    else
      session.log_in(c.profile);
    EXPECT_EQ(posted, c.posted);
    EXPECT_EQ(session.profile(), c.profile);
    EXPECT_EQ(session.logged_in(), c.profile != nullptr);
    if (c.profile) {
      EXPECT_EQ(session.last_logged_player(), c.profile->name());
      EXPECT_EQ(gleam::user_config().get<std::string>("profiles/@last_logged", ""), c.profile->name());
      ASSERT_TRUE(c.profile->campaign_player());
      EXPECT_TRUE(c.profile->campaign_player()->campaign_progress());
    }
  }
  // The first log-in of each made its player and saved the list with it.
  ProfilesList again;
  // A second list reads the file from disk, so a player made in memory but not saved would be
  // missing here.
  again.open(user() + "saves/profiles.dat");
  ASSERT_EQ(again.profiles().size(), 2u);
  for (const auto& profile : again.profiles()) EXPECT_TRUE(profile->campaign_player()) << profile->name();
}

TEST_F(SessionTest, TheFoulsKindComesFromTheCommonSkinAtEachLogIn) {
  SingleSession session(profiles, user());
  skins_loaded(session);
  auto ann = std::make_shared<Profile>("Ann");
  session.log_in(ann);
  // The reference is held across the later log-ins while the parameter object behind it is
  // replaced, so the pointer has to be fetched again after each of them.
  FoulsParams& fouls = session.fouls_params();
  ASSERT_EQ(fouls.type, fouls_type_cursor_hide);
  const auto* hide = dynamic_cast<const FoulCursorHideParams*>(fouls.params.get());
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->value, 2.5f);
  skin.value = "4";
  // Ann is already logged in, so no profile change is posted, yet the skin is read again.
  session.log_in(ann);
  // Read twice, the kind keeps one parameter object, made anew with the value read last.
  hide = dynamic_cast<const FoulCursorHideParams*>(fouls.params.get());
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->value, 4.0f);
  // The seconds the cursor stays hidden hold the level: past a minute, below none, NaN, an infinity
  // or no number, they keep to [0, 60] (a "nan" once ended the program from this required value).
  const struct {
    const char* given;
    float read;
  } seconds[] = {{"1e30", 60.0f}, {"61", 60.0f}, {"-1", 0.0f}, {"nan", 0.0f}, {"inf", 60.0f}, {"abc", 0.0f}};
  for (const auto& c : seconds) {
    skin.value = c.given;
    session.log_in(ann);
    hide = dynamic_cast<const FoulCursorHideParams*>(fouls.params.get());
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->value, c.read) << c.given;
  }
  skin.value = "4";
  session.log_in(ann);
  hide = dynamic_cast<const FoulCursorHideParams*>(fouls.params.get());
  // Kept as a bare address for comparison: the kinds below have no cursor parameters to set and
  // must leave this very object in place.
  const FoulParamsBase* first = hide;

  const struct {
    const char* text;
    FoulsType type;
    bool logged;
  } kinds[] = {{"empty", fouls_type_empty, false}, {"ghosts", fouls_type_ghosts, false},
               {"score", fouls_type_score, false}, {"blot", fouls_type_blot, false},
               {"", fouls_type_empty, true},       {"Blot", fouls_type_empty, true}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.text);
    skin.type = k.text;
    // A capture of its own for each kind, so that a warning from an earlier round is not counted.
    // Known kinds must log nothing; "Blot" shows that the letter case counts.
    LogCapture log;
    session.log_in(ann);
    EXPECT_EQ(fouls.type, k.type);
    EXPECT_EQ(log.has(std::string("Wrong fouls_type: ") + k.text + "\n"), k.logged) << log.text();
    EXPECT_EQ(fouls.params.get(), first) << "other kinds keep the parameters held";
  }
}

TEST(SessionDemoDataTest, TheCommonSkinNamesAFoulsKind) {
  gleam::XmlAttributesReader common;
  ASSERT_TRUE(common.load(std::string(VAROK_REPOSITORY) + "/data/common_skin.xml"));
  const std::string type = common.value("game/fouls/@type");
  // An unknown text also gives the empty kind, so the returned value alone proves little. The
  // silent log shows that the skin's text was recognised.
  LogCapture log;
  EXPECT_EQ(fouls_type_from_string(type), fouls_type_empty);
  EXPECT_FALSE(log.has("Wrong fouls_type")) << type;
}

TEST_F(SessionTest, SavedGamesLieInTheCurrentPlayersFolder) {
  SingleSession session(profiles, user());
  skins_loaded(session);
  {
    // With nobody logged in, the questions answer false or an empty string and the deletions do
    // nothing. The log has to mention the missing player.
    LogCapture log;
    EXPECT_EQ(session.player_folder(), "");
    EXPECT_FALSE(session.saved_game_exists("0;3"));
    EXPECT_EQ(session.saved_game_path("0;3"), "");
    EXPECT_EQ(session.restart_folder("0;3"), "");
    session.delete_saved_game("0;3");
    session.clear_player_saves();
    EXPECT_TRUE(log.has("EXPECT: player")) << log.text();
  }
  test::PlayerSample sample(test::campaign_fixtures());
  profiles.add_unique(sample.profile);
  session.log_in(sample.profile);
  const std::string id = CampaignPlayer::id_from_bytes({});
  // The mode is part of the folder name: single mode adds an "S" to the player's id. The session
  // has to follow a change of mode at once, without a new log-in, and the saves of one mode stay
  // apart from those of the other.
  for (const auto mode : {CampaignPlayer::campaign_mode, CampaignPlayer::single_mode}) {
    sample.player->set_mode(mode);
    const std::string folder = user() + "saves/autosave/" + id + (mode == CampaignPlayer::single_mode ? "S" : "");
    SCOPED_TRACE(folder);
    EXPECT_EQ(session.player_folder(), folder);
    EXPECT_EQ(session.saved_game_path("0;3"), folder + "/level_0;3");
    EXPECT_EQ(session.restart_folder("0;3"), folder + "/restart_for_0;3");
    // A level name that would climb out of the player's folder gives an empty path.
    EXPECT_EQ(session.restart_folder("../x"), "");
    EXPECT_FALSE(session.saved_game_exists("0;3"));
    // The folder is made first because opening a file for writing does not create its directories.
    fs::create_directories(folder + "/restart_for_0;3");
    std::ofstream(folder + "/level_0;3") << "saved";
    EXPECT_TRUE(session.saved_game_exists("0;3"));
    session.delete_saved_game("0;3");
    // Deleting again finds no file and must do no harm. Only the level's file goes: its restart
    // folder stays until clear_player_saves removes the whole player folder.
    session.delete_saved_game("0;3");
    EXPECT_FALSE(fs::exists(folder + "/level_0;3"));
    EXPECT_TRUE(fs::exists(folder + "/restart_for_0;3"));
    session.clear_player_saves();
    EXPECT_FALSE(fs::exists(folder));
  }
  // Without a player nothing is deleted.
  const std::string kept = user() + "saves/autosave/" + id;
  // The folder is made again under the id of the player just used. After the log-out it must
  // survive, which shows that the session does not go on using the last player's folder.
  fs::create_directories(kept);
  session.logout();
  LogCapture log;
  session.clear_player_saves();
  EXPECT_TRUE(fs::exists(kept));
}

// A player whose progress is of another campaign kind starts anew; the old progress and its saved
// games are moved out of the new campaign's way, not deleted, and the player is told where.
TEST_F(SessionTest, AProgressOfAnotherKindStartsAnewAndIsKeptAside) {
  test::PlayerSample keeps(test::campaign_fixtures());
  test::ProgressSample random("random", test::campaign_fixtures());
  auto other = std::make_shared<CampaignPlayer>();
  const std::array<uint8_t, 16> bytes{1};
  // Gives this player an id other than that of the sample that keeps its progress, so their saved
  // games lie in separate folders and one can be moved without the other.
  other->make_id(bytes);
  other->set_campaign_progress(std::shared_ptr<CampaignProgressBase>(std::move(random.progress)));
  // Taken before the session sees the player, since the progress is replaced below. The copy read
  // back from disk is a new object, so bytes are compared, not pointers.
  const std::string old_body = stream_bytes([&](io::OStream& out) { io::write_value(out, other->campaign_progress()); });
  auto wanderer = std::make_shared<Profile>("Wanderer");
  wanderer->set_campaign_player(other);
  profiles.add_unique(keeps.profile);
  profiles.add_unique(wanderer);
  const std::string kept = user() + "saves/autosave/" + keeps.player->make_id() + "/level_0;0";
  const std::string other_folder = user() + "saves/autosave/" + other->make_id();
  for (const std::string& file : {kept, other_folder + "/level_0;0"}) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << "saved";
  }
  // Remembers the object itself: a player whose progress fits the campaign must keep it, not
  // receive an equal one.
  const CampaignProgressBase* kept_progress = keeps.player->campaign_progress().get();
  std::vector<std::string> boxes;
  // Collects the texts and answers OK at once, so no real box waits for a click. The handler
  // refers to a local of this test and is therefore taken out again right after the call that may
  // use it.
  platform::set_message_box_handler([&](std::string_view text, std::string_view, unsigned) {
    boxes.emplace_back(text);
    return platform::kIdOk;
  });

  SingleSession session(profiles, user());
  LogCapture log;
  // Nobody logs in here, so the change of campaign is found and settled for the players of the
  // list while the skins' loading is handled.
  skins_loaded(session);
  platform::set_message_box_handler({});
  EXPECT_TRUE(log.has("EXPECT: Unsuccess player->init_campaign. Shall be new campaign")) << log.text();
  EXPECT_NE(dynamic_cast<CampaignGraphProgress*>(other->campaign_progress().get()), nullptr);
  EXPECT_FALSE(fs::exists(other_folder)) << "the new campaign starts without the old saved games";
  const std::string aside = other_folder + ".damaged";
  EXPECT_TRUE(fs::exists(aside + "/level_0;0"));
  std::shared_ptr<CampaignProgressBase> read_back;
  std::string error;
  // The old progress lies beside its saved games in the folder set aside, and is read with the
  // ordinary stream reader.
  EXPECT_EQ(read_stream_file(aside + "/progress.dat", [&](io::IStream& in) { io::read_value(in, read_back); }, error),
            StreamFileRead::read)
      << error;
  EXPECT_NE(dynamic_cast<CampaignRandomLevelProgress*>(read_back.get()), nullptr);
  EXPECT_EQ(stream_bytes([&](io::OStream& out) { io::write_value(out, read_back); }), old_body);
  ASSERT_EQ(boxes.size(), 1u) << "one box for the players restarted";
  EXPECT_NE(boxes[0].find("Wanderer"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find(aside), std::string::npos) << boxes[0];
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_EQ(keeps.player->campaign_progress().get(), kept_progress);
  EXPECT_FALSE(session.logged_in()) << "the session logs nobody in by itself";
  EXPECT_NE(session.campaign(), nullptr);
}

TEST_F(SessionTest, TheStatisticsReadBackAndADamagedFileKeepsWhatWasRead) {
  SingleSession session(profiles, "");
  session.stats_record().count = 3;
  session.stats_record().entries[1].text = "harbour";
  session.stats_records()["b"].bonus_count = 2;
  session.stats_records()["a"].flag = true;
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    session.write_stats(out);
  }
  const std::string bytes(buffer.data(), buffer.size());
  ProfilesList none;
  // The record is written first, then the named ones in order, "a" before "b" although "b" was set
  // first. One byte short, "b" is incomplete and must not appear at all, while "a" stays. After a
  // single byte not even the record is there.
  const struct {
    size_t cut;
    bool record;
    std::vector<std::string> names;
  } cases[] = {{bytes.size(), true, {"a", "b"}}, {bytes.size() - 1, true, {"a"}}, {1, false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    SingleSession back(none, "");
    io::MemBuf in_buffer;
    in_buffer.sputn(bytes.data(), static_cast<std::streamsize>(c.cut));
    // Puts the read position at the start of the bytes just stored.
    in_buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&in_buffer);
    // The application reads the file as far as it goes and ignores the error.
    try {
      back.read_stats(in);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(back.stats_record() == session.stats_record(), c.record);
    std::vector<std::string> names;
    for (const auto& [name, record] : back.stats_records()) {
      names.push_back(name);
      // Being listed is not enough: a record that was kept must equal the one written, so a
      // half-filled one would fail here.
      EXPECT_EQ(record, session.stats_records()[name]) << name;
    }
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
}  // namespace varok::game::core
