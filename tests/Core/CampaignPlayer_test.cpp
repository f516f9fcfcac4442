#include "Core/CampaignPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "Core/CampaignProgressBase.h"
#include "PlayerSample.h"
#include "RepositoryFolders.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "src/varok/MemBuf.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::core {
namespace {

using logic::test::LogCapture;

std::string body_of(const CampaignPlayer& player) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  player.write(out);
  return std::string(buffer.data(), buffer.size());
}

bool read_body(CampaignPlayer& player, const std::string& bytes) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  io::IStream in(&buffer);
  // Each read a file of its own: a file's report of a field is made once.
  static int reads = 0;
  in.set_name("body " + std::to_string(++reads));
  try {
    player.read(in);
  } catch (const io::Failure&) {
    return false;
  }
  return in.ok() && in.bytes_left() == 0;
}

std::string i32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The common skin's answer to whether a new campaign forgets the done level actions.
struct ClearSkin : gleam::SkinAccess {
  explicit ClearSkin(std::optional<bool> clear) : m_clear(clear) { gleam::set_common_skin_access(this); }
  ~ClearSkin() override { gleam::set_common_skin_access(nullptr); }
  bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override {
    if (path == "menu/CampaignProgress" && attribute == "clear_completed_levels_actions_when_new_campaign" && m_clear)
      return *m_clear;
    return fallback;
  }
  std::optional<bool> m_clear;
};

TEST(CampaignPlayerTest, TheIdComesFromSixteenBytesLowNibbleFirst) {
  const struct {
    std::array<uint8_t, 16> bytes;
    CampaignPlayer::Mode mode;
    const char* id;
  } cases[] = {
      {{}, CampaignPlayer::campaign_mode, "11111111111111111111111111111111"},
      {{}, CampaignPlayer::single_mode, "11111111111111111111111111111111S"},
      // 0x89ABCDEF little-endian: F, E, D ... then the rest zero.
      {{0xEF, 0xCD, 0xAB, 0x89}, CampaignPlayer::campaign_mode, "FEDCBA09111111111111111111111111"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x32, 0x54, 0x76}, CampaignPlayer::campaign_mode,
       "11111111111111111111111112345678"},
  };
  for (const auto& c : cases) {
    CampaignPlayer player;
    player.set_mode(c.mode);
    const std::string id = player.make_id(c.bytes);
    EXPECT_EQ(id, c.id);
    std::array<uint8_t, 16> other{};
    other.fill(0xFF);
    EXPECT_EQ(player.make_id(other), id);
    EXPECT_EQ(player.make_id(), id);
  }
  CampaignPlayer a, b;
  EXPECT_EQ(a.make_id().size(), 32u);
  EXPECT_NE(a.make_id(), b.make_id());
}

TEST(CampaignPlayerTest, TutorialRecordsGrowToTheLessonAsked) {
  CampaignPlayer player;
  EXPECT_EQ(player.add_tutor_record_show(5).count, 1);
  EXPECT_EQ(player.tutor_records().size(), 6u);
  EXPECT_FALSE(player.tutor_record_shown(9));
  EXPECT_EQ(player.tutor_record_show_count(9), 0);
  player.set_tutor_record_shown(7);
  EXPECT_EQ(player.tutor_records().size(), 8u);
  EXPECT_TRUE(player.tutor_record_shown(7));
  EXPECT_EQ(player.tutor_record_show_count(5), 1);
  player.set_tutor_records({{true, 4}});
  EXPECT_EQ(player.tutor_records(), (std::vector<TutorRecord>{{true, 4}}));
}

TEST(CampaignPlayerTest, TheSingleModeCarriesNothing) {
  for (const auto mode : {CampaignPlayer::campaign_mode, CampaignPlayer::single_mode}) {
    CampaignPlayer player;
    player.set_mode(mode);
    player.set_player_state_flag(true);
    player.set_player_state_value(3, 250);
    const bool single = mode == CampaignPlayer::single_mode;
    EXPECT_EQ(player.player_state_flag(), !single);
    EXPECT_EQ(player.player_state_value_address(), (std::array<int32_t, 2>{single ? 0 : 3, single ? 0 : 250}));
    player.mode_record().first = 9;
    EXPECT_EQ(player.mode_records()[single ? 1 : 0].first, 9);
    EXPECT_EQ(player.mode_records()[single ? 0 : 1].first, 0);
  }
  // A flag stored in the campaign mode reads false while the single mode is on.
  CampaignPlayer player;
  player.set_player_state_flag(true);
  player.set_mode(CampaignPlayer::single_mode);
  EXPECT_FALSE(player.player_state_flag());
}

TEST(CampaignPlayerTest, EveryTrophyFormReadsIntoThePurchaseList) {
  CampaignPlayer sample;
  sample.make_id({});
  sample.add_tutor_record_show(1);
  std::string body = body_of(sample);
  // Without a progress the body ends in two zero keys and the trophy count.
  body.resize(body.size() - 4);
  const struct {
    uint8_t version;
    std::string trophies;
    std::vector<TrophyKey> keys;
  } cases[] = {
      {0, i32(2) + i32(2) + i32(7) + i32(1) + i32(3), {{-1, 1, 3}, {-1, 2, 7}}},
      {1, i32(3) + i32(1) + i32(1) + i32(1) + i32(-1) + i32(4) + i32(0) + i32(1) + i32(1) + i32(1),
       {{-1, 4, 0}, {1, 1, 1}}},
      {2, i32(2) + i32(1) + i32(1) + i32(1) + i32(-1) + i32(4) + i32(0), {{1, 1, 1}, {-1, 4, 0}}},
      {7, i32(-2) + i32(1) + i32(0) + i32(0) + i32(5), {{0, 0, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.version});
    std::string bytes = body + c.trophies;
    bytes[0] = static_cast<char>(c.version);
    CampaignPlayer player;
    ASSERT_TRUE(read_body(player, bytes));
    EXPECT_EQ(player.trophies(), c.keys);
    EXPECT_EQ(player.stored_id(), sample.stored_id());
    EXPECT_EQ(player.tutor_records(), sample.tutor_records());
  }
  // A count larger than the bytes left is refused before anything is made.
  CampaignPlayer player;
  EXPECT_FALSE(read_body(player, body + i32(0x10000000)));
}

TEST(CampaignPlayerTest, ANewCampaignKeepsDoneActionsOnlyWhenTheSkinSaysSo) {
  const struct {
    std::optional<bool> clear;
    size_t done_kept;
  } cases[] = {{std::nullopt, 0}, {true, 0}, {false, 1}};
  for (const auto& c : cases) {
    ClearSkin skin(c.clear);
    test::PlayerSample sample(test::campaign_fixtures());
    logic::GamePacketSender sender;
    CampaignPlayer& player = *sample.player;
    player.set_packets_sender(&sender);
    ASSERT_EQ(player.campaign_progress()->done_level_actions().size(), 1u);
    const CampaignPlayer copy = player;
    EXPECT_EQ(copy.campaign_progress(), player.campaign_progress());

    player.new_campaign(*sample.progress.campaign);
    const CampaignProgressBase& progress = *player.campaign_progress();
    EXPECT_NE(&progress, copy.campaign_progress().get());
    EXPECT_EQ(progress.done_level_actions().size(), c.done_kept);
    EXPECT_EQ(progress.items(logic::location_purse), (logic::ItemCounts{{StrDup("torch"), 1}}));
    EXPECT_TRUE(player.done_dialogs().empty());
    EXPECT_TRUE(player.trophies().empty());
    // What a new campaign does not touch.
    EXPECT_EQ(player.tutor_records(), copy.tutor_records());
    EXPECT_EQ(player.stored_id(), copy.stored_id());
  }
}

TEST(CampaignPlayerTest, AProgressOfAnotherKindStartsANewCampaign) {
  ClearSkin skin(std::nullopt);
  test::PlayerSample graph(test::campaign_fixtures());
  test::ProgressSample groups("groups", test::campaign_fixtures());
  logic::GamePacketSender sender;
  CampaignPlayer fresh;
  fresh.set_packets_sender(&sender);
  EXPECT_TRUE(fresh.init_campaign(*graph.progress.campaign));
  EXPECT_EQ(fresh.campaign_progress(), nullptr);

  CampaignPlayer& player = *graph.player;
  player.set_packets_sender(&sender);
  EXPECT_TRUE(player.init_campaign(*graph.progress.campaign));
  EXPECT_EQ(player.campaign_progress()->done_level_actions().size(), 1u);
  EXPECT_FALSE(player.init_campaign(*groups.campaign));
  EXPECT_TRUE(player.campaign_progress()->is_campaign_kind());
  EXPECT_TRUE(player.campaign_progress()->done_level_actions().empty());
  EXPECT_EQ(player.campaign(), groups.campaign.get());
}

TEST(CampaignPlayerTest, TheBodyReadsBackWhole) {
  test::PlayerSample sample(test::campaign_fixtures());
  const std::string bytes = body_of(*sample.player);
  CampaignPlayer back;
  ASSERT_TRUE(read_body(back, bytes));
  EXPECT_EQ(body_of(back), bytes);
  EXPECT_EQ(back.make_id(), std::string(32, '1'));
  EXPECT_EQ(back.done_dialogs(), (std::set<std::string>{"intro"}));
}

// Only 0 and 1 are game modes: any other number is reported and taken at the nearer of the two,
// not a third mode that the records take for the single mode and the player id for the campaign
// mode, and the player is read whole.
TEST(CampaignPlayerTest, AGameModeOtherThanCampaignOrSingleIsTakenAtTheNearerMode) {
  test::PlayerSample sample(test::campaign_fixtures());
  sample.player->set_mode(CampaignPlayer::campaign_mode);
  const std::string campaign = body_of(*sample.player);
  sample.player->set_mode(CampaignPlayer::single_mode);
  const std::string single = body_of(*sample.player);
  ASSERT_EQ(campaign.size(), single.size());
  // The bodies differ only in the low byte of the mode, its first byte.
  const auto differ = std::mismatch(campaign.begin(), campaign.end(), single.begin());
  ASSERT_NE(differ.first, campaign.end());
  const auto mode_at = static_cast<size_t>(differ.first - campaign.begin());
  for (const int32_t mode : {0, 1, 7, 2, -1, 256}) {
    SCOPED_TRACE(mode);
    std::string bytes = campaign;
    bytes.replace(mode_at, 4, i32(mode));
    LogCapture log;
    CampaignPlayer back;
    ASSERT_TRUE(read_body(back, bytes));
    const int32_t taken = std::clamp(mode, 0, 1);
    EXPECT_EQ(back.mode(), static_cast<CampaignPlayer::Mode>(taken));
    EXPECT_EQ(back.make_id().back() == 'S', taken == 1);
    EXPECT_EQ(log.has("game mode"), mode != taken) << log.text();
    EXPECT_EQ(back.done_dialogs(), (std::set<std::string>{"intro"}));
  }
}

// A lesson's show count is counted up from 0 and stops once the lesson is taught: one far past, or
// negative, is a damaged number (the next show would overflow it). The profiles file holds every
// player's history, so it costs the player nothing but that number: reported with its field and
// taken at the nearer end.
TEST(CampaignPlayerTest, ATutorialShowCountOutsideItsRangeIsReportedAndTakenAtTheNearerEnd) {
  test::PlayerSample sample(test::campaign_fixtures());
  constexpr int32_t marker = 0x13572468;
  sample.player->set_tutor_records({{true, marker}});
  const std::string stored = body_of(*sample.player);
  const size_t at = stored.find(i32(marker));
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(stored.find(i32(marker), at + 1), std::string::npos);
  const struct {
    int32_t count;
    int32_t read;
  } cases[] = {{0, 0}, {1000000, 1000000}, {-1, 0}, {1000001, 1000000}, {0x7FFFFFFF, 1000000}, {-0x7FFFFFFF - 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::string bytes = stored;
    bytes.replace(at, 4, i32(c.count));
    LogCapture log;
    CampaignPlayer back;
    ASSERT_TRUE(read_body(back, bytes));
    EXPECT_EQ(back.tutor_record_show_count(0), c.read);
    EXPECT_EQ(log.has("tutorial show count"), c.count != c.read) << log.text();
    // The rest of the player is read whole.
    EXPECT_EQ(back.trophies().size(), sample.player->trophies().size());
  }
}

TEST(CampaignPlayerTest, CarriedLivesAndPointsOutsideTheirRangesAreTakenAtTheNearerEnd) {
  constexpr int32_t lives_marker = 0x24681357;
  constexpr int32_t points_marker = 0x1357A468;
  const struct {
    bool lives;
    int32_t value;
    int32_t read;
  } cases[] = {{true, 0, 0},
               {true, 100, 100},
               {true, -1, 0},
               {true, 101, 100},
               {true, 0x7FFFFFFF, 100},
               {false, -1000000000, -1000000000},
               {false, 1000000000, 1000000000},
               {false, 1000000001, 1000000000},
               {false, -0x7FFFFFFF - 1, -1000000000}};
  for (const auto& c : cases) {
    const char* field = c.lives ? "carried lives" : "carried points";
    SCOPED_TRACE(std::string(field) + " " + std::to_string(c.value));
    test::PlayerSample sample(test::campaign_fixtures());
    sample.player->set_player_state_value(lives_marker, points_marker);
    std::string bytes = body_of(*sample.player);
    // Both markers are out of range: each case puts the other in range so that only its own value
    // counts.
    const size_t lives_at = bytes.find(i32(lives_marker)), points_at = bytes.find(i32(points_marker));
    ASSERT_NE(lives_at, std::string::npos);
    ASSERT_NE(points_at, std::string::npos);
    bytes.replace(lives_at, 4, i32(c.lives ? c.value : 1));
    bytes.replace(points_at, 4, i32(c.lives ? 1 : c.value));
    LogCapture log;
    CampaignPlayer back;
    ASSERT_TRUE(read_body(back, bytes));
    EXPECT_EQ(back.player_state_value_address()[c.lives ? 0 : 1], c.read);
    EXPECT_EQ(log.has(field), c.value != c.read) << log.text();
    EXPECT_EQ(back.trophies().size(), sample.player->trophies().size());
  }
}

}  // namespace
}  // namespace varok::game::core
