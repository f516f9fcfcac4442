#include "Core/CampaignProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Core/Campaign.h"
#include "Core/StreamFile.h"
#include "ProgressSample.h"
#include "RepositoryFolders.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "src/varok/MemBuf.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

using logic::test::LogCapture;
using logic::location_game;
using logic::location_level;
using logic::location_purse;

// Bodies written by progress_bytes.py (`progress_bytes.py hex` prints them again).
const char* const kGraphV3 =
    "000303000000303b300000c03f0200000000030000006b657902000000000400"
    "0000636f696e0100000005000000030000001e0000001e000000010000000300"
    "0000303b30000000000200000000000000010000000005000000642e786d6c00"
    "0000000200000001000000000c00000064696172795f656e2e786d6c02000000"
    "010000000100000000001e0000000000c03f01000000";
const char* const kGroupsV3 =
    "000305000000303b303b300000c03f0200000000030000006b65790200000000"
    "04000000636f696e0100000005000000000000001e0000001e00000001000000"
    "05000000303b303b30000000000200000000000000010000000005000000642e"
    "786d6c000000000200000001000000000c00000064696172795f656e2e786d6c"
    "0200000001000000010000000100000000011e0000000000c03f01000000";
const char* const kRandomV3 =
    "000303000000303b300000c03f0200000000030000006b657902000000000400"
    "0000636f696e0100000005000000010000001e0000001e000000010000000300"
    "0000303b30000000000200000000000000010000000005000000642e786d6c00"
    "0000000200000001000000000c00000064696172795f656e2e786d6c02000000"
    "010000000100000000011e0000000000c03f0100000003000000303b32";
const char* const kGraphV0 =
    "000003000000303b300000c03f0200000000030000006b657902000000000400"
    "0000636f696e0100000005000000030000001e0000001e000000010000000100"
    "000000001e0000000000c03f01000000";
const char* const kGraphV1 =
    "000103000000303b300000c03f0200000000030000006b657902000000000400"
    "0000636f696e0100000005000000030000001e0000001e000000010000000300"
    "0000303b3000000000010000000100000000001e0000000000c03f01000000";
const char* const kGraphV2 =
    "000203000000303b300000c03f0200000000030000006b657902000000000400"
    "0000636f696e0100000005000000030000001e0000001e000000010000000300"
    "0000303b30000000000200000001000000610200000062630100000001000000"
    "00001e0000000000c03f01000000";
const char* const kGraphMarkers =
    "000303000000303b300000c03ffeffffff0200000000030000006b6579020000"
    "000004000000636f696e0100000005000000030000001e0000001e000000feff"
    "ffff0100000003000000303b30000000000200000000000000feffffff010000"
    "000005000000642e786d6c0000000002000000feffffff01000000000c000000"
    "64696172795f656e2e786d6c02000000feffffff01000000feffffff01000000"
    "00001e0000000000c03f01000000";

std::string from_hex(const char* hex) {
  std::string bytes;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) bytes += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
  return bytes;
}

std::string body_of(const CampaignProgressBase& progress) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  progress.write(out);
  return std::string(buffer.data(), buffer.size());
}

// Reads the body into the progress; false when the stream failed.
bool read_body(CampaignProgressBase& progress, const std::string& bytes) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  io::IStream in(&buffer);
  // Each read a file of its own: a file's report of a field is made once.
  static int reads = 0;
  in.set_name("body " + std::to_string(++reads));
  try {
    progress.read(in);
  } catch (const io::Failure&) {
    return false;
  }
  return in.ok();
}

std::string joined(const std::vector<StrDup>& ids) {
  std::string text;
  for (StrDup id : ids) text += (text.empty() ? "" : " ") + id.str();
  return text;
}

// A campaign document written for one test.
struct Document {
  explicit Document(const std::string& campaign_element) {
    std::ofstream(folder / "campaign.xml") << "<root>" << campaign_element << "</root>";
    xml.load(folder / "campaign.xml");
    campaign = make_campaign(campaign_type_from_string(xml.value("campaign/@type")), xml);
    progress = campaign->create_progress();
    progress->init(*campaign);
  }
  testing_support::TempFolder folder;
  gleam::XmlAttributesReader xml;
  std::unique_ptr<CampaignBase> campaign;
  std::unique_ptr<CampaignProgressBase> progress;
};

class ConfigSwitch {
 public:
  explicit ConfigSwitch(std::string key) : m_key(std::move(key)) { set(true); }
  ~ConfigSwitch() { set(false); }

 private:
  void set(bool on) {
    gleam::app_config().set<bool>(m_key, on);
    gleam::app_config().sync_values();
  }
  std::string m_key;
};

// The purse a new campaign starts with, the skin's integer, as the skin file's text.
struct PurseSkin : gleam::SkinAccess {
  explicit PurseSkin(int purse = 250) : PurseSkin(std::to_string(purse)) {}
  explicit PurseSkin(std::string purse) : m_purse(std::move(purse)) { gleam::set_common_skin_access(this); }
  ~PurseSkin() override { gleam::set_common_skin_access(nullptr); }
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return path == "menu/game" && attribute == "score_initial";
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    return value_exist(path, attribute) ? m_purse : fallback;
  }
  std::string m_purse;
};

TEST(CampaignProgressTest, EachKindWritesTheBytesOfTheStructWriter) {
  const struct {
    const char* kind;
    const char* hex;
  } cases[] = {{"graph", kGraphV3}, {"groups", kGroupsV3}, {"random", kRandomV3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    test::ProgressSample sample(c.kind, test::campaign_fixtures());
    LogCapture log;
    EXPECT_EQ(body_of(*sample.progress), from_hex(c.hex));
    // Read into a fresh progress, it writes the same bytes again.
    std::unique_ptr<CampaignProgressBase> back = sample.campaign->create_progress();
    ASSERT_TRUE(read_body(*back, from_hex(c.hex)));
    EXPECT_EQ(body_of(*back), from_hex(c.hex));
    EXPECT_FALSE(log.has("EXPECT: ")) << log.text();
  }
}

// Older bodies and the long count form read into the same progress, less what they lack.
TEST(CampaignProgressTest, OlderVersionsAndTheCountMarkerRead) {
  const struct {
    const char* hex;
    size_t done_actions;
    size_t diary_records;
  } cases[] = {{kGraphV0, 0, 0}, {kGraphV1, 1, 0}, {kGraphV2, 1, 0}, {kGraphMarkers, 1, 1}};
  for (const auto& c : cases) {
    test::ProgressSample sample("graph", test::campaign_fixtures());
    CampaignGraphProgress progress;
    progress.attach(*sample.campaign, nullptr);
    ASSERT_TRUE(read_body(progress, from_hex(c.hex)));
    EXPECT_EQ(progress.level_id_curr(), StrDup("0;0"));
    EXPECT_EQ(progress.items(location_level), sample.progress->items(location_level));
    EXPECT_EQ(progress.score(location_purse), 30);
    EXPECT_EQ(progress.done_level_actions().size(), c.done_actions);
    EXPECT_EQ(progress.diary_records(2).size(), c.diary_records);
    EXPECT_EQ(progress.level_action_curr_index(StrDup("0;0")), 1);
  }
}

// A body cut anywhere fails with the stream's failure; a count beyond the bytes left is refused
// before anything is made for it.
TEST(CampaignProgressTest, ACutBodyFailsWithoutCrashing) {
  for (const char* hex : {kGraphV3, kGroupsV3, kRandomV3}) {
    const std::string bytes = from_hex(hex);
    test::ProgressSample sample(hex == kGroupsV3 ? "groups" : hex == kRandomV3 ? "random" : "graph", test::campaign_fixtures());
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      std::unique_ptr<CampaignProgressBase> progress = sample.campaign->create_progress();
      EXPECT_FALSE(read_body(*progress, bytes.substr(0, cut))) << cut;
    }
  }
  std::string huge = from_hex(kGraphV3);
  huge.replace(15, 4, std::string("\xff\xff\xff\x7f", 4));  // the item count
  CampaignGraphProgress progress;
  EXPECT_FALSE(read_body(progress, huge));
}

// Each foul left is a ghost the level lays out: a count above 100 from a file is reported with
// the file and the value, and the campaign's count stands in, whether the campaign is bound before
// the read or after it. A count below 0 (0xFFFFFFFF, which read as -1 and never ran out) is
// reported too and is none left.
TEST(CampaignProgressTest, FoulsLeftOutOfBoundsGiveTheCampaignsCount) {
  const std::string sample_body = from_hex(kGraphV3);
  constexpr size_t fouls_at = 46;
  ASSERT_EQ(sample_body.substr(fouls_at, 4), std::string("\3\0\0\0", 4));
  const struct {
    uint32_t stored;
    int32_t read;
  } cases[] = {{0, 0}, {3, 3}, {100, 100}, {101, 4}, {0x01000003, 4}, {0x7fffffff, 4}, {0xffffffff, 0}, {0x80000000, 0}};
  test::ProgressSample sample("graph", test::campaign_fixtures());
  testing_support::TempFolder folder;
  const std::string path = folder / "profiles.dat";
  for (const auto& c : cases) {
    for (const bool bound_first : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.stored << (bound_first ? " bound first" : " bound after"));
      std::string body = sample_body;
      for (size_t i = 0; i < 4; ++i) body[fouls_at + i] = static_cast<char>(c.stored >> (8 * i));
      std::ofstream(path, std::ios::binary) << stream_bytes([&body](io::OStream& out) {
        out.write_bytes(body.data(), body.size());
      });
      CampaignGraphProgress progress;
      if (bound_first) progress.attach(*sample.campaign, nullptr);
      LogCapture log;
      std::string error;
      ASSERT_EQ(read_stream_file(path, [&progress](io::IStream& in) { progress.read(in); }, error), StreamFileRead::read)
          << error;
      if (!bound_first) progress.attach(*sample.campaign, nullptr);
      EXPECT_EQ(progress.num_fouls(location_level), c.read);
      const bool damaged = c.read != static_cast<int32_t>(c.stored);
      EXPECT_EQ(log.has(path + ": fouls left " + std::to_string(static_cast<int32_t>(c.stored))), damaged) << log.text();
      EXPECT_EQ(progress.score(location_purse), 30) << "the rest of the progress reads on";
    }
  }
  // A campaign that gives more fouls than any progress holds gives the most it may.
  Document doc(R"(<campaign type="graph" num_fouls_for_level="4000000000">
      <chapter0 background="a"><level0 level_button_id="a0"><action0 type="game" fname="x"/></level0></chapter0>
    </campaign>)");
  LogCapture log;
  doc.progress->init(*doc.campaign);
  EXPECT_EQ(doc.progress->num_fouls(location_level), max_fouls_left);
  EXPECT_TRUE(log.has("campaign/@num_fouls_for_level 4000000000")) << log.text();
}

// A number of the profiles file outside its range is reported with the file and the field and
// kept to the nearer end (NaN: the low end); the rest of the progress reads on. Scores and times
// far out overflowed the next points added or showed as garbage; an item held zero times wrapped to
// four billion when one was taken.
TEST(CampaignProgressTest, NumbersOutsideTheirRangesAreReportedAndKept) {
  const std::string sample_body = from_hex(kGraphV3);
  const size_t level_at = sample_body.size() - 12;  // the last level's score, then its time
  ASSERT_EQ(sample_body.substr(level_at, 8), std::string("\x1e\0\0\0\0\0\xc0\x3f", 8));
  const uint32_t nan = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
  const uint32_t inf = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
  const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  enum Field { play_time, item, counter, purse, game, level_score, level_time };
  const struct {
    Field field;
    uint32_t stored;
    double read;
    const char* report;  // null: none
  } cases[] = {
      {play_time, bits(0.0f), 0, nullptr},           {play_time, bits(1.0e9f), 1.0e9, nullptr},
      {play_time, bits(-1.0f), 0, "play time"},      {play_time, nan, 0, "play time"},
      {play_time, inf, 1.0e9, "play time"},          {play_time, bits(3.0e9f), 1.0e9, "play time"},
      {item, 1000000, 1000000, nullptr},             {item, 1000001, 1000000, "item count"},
      {item, 0xffffffff, 1000000, "item count"},     {item, 0, 0, nullptr},
      {counter, 1000000, 1000000, nullptr},          {counter, 1000001, 1000000, "counter"},
      {counter, 0xffffffff, 0, "counter"},           {purse, 1000000000, 1.0e9, nullptr},
      {purse, 1000000001, 1.0e9, "purse score"},     {purse, static_cast<uint32_t>(-1000000000), -1.0e9, nullptr},
      {purse, 0x80000000, -1.0e9, "purse score"},    {game, 0x7fffffff, 1.0e9, "game score"},
      {game, 0xc4653600, -1.0e9, nullptr},           {level_score, 1000000001, 1.0e9, "level score"},
      {level_score, 0x80000000, -1.0e9, "level score"}, {level_time, nan, 0, "level time"},
      {level_time, bits(-0.5f), 0, "level time"},    {level_time, bits(1.0e10f), 1.0e9, "level time"},
  };
  const size_t offsets[] = {9, 25, 42, 50, 54, level_at, level_at + 4};
  test::ProgressSample sample("graph", test::campaign_fixtures());
  testing_support::TempFolder folder;
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " stored " << c.stored);
    std::string body = sample_body;
    for (size_t i = 0; i < 4; ++i) body[offsets[c.field] + i] = static_cast<char>(c.stored >> (8 * i));
    // A file of its own for each case: each file and field is reported once.
    const std::string path = folder / ("profiles" + std::to_string(index++) + ".dat");
    std::ofstream(path, std::ios::binary) << stream_bytes([&body](io::OStream& out) {
      out.write_bytes(body.data(), body.size());
    });
    CampaignGraphProgress progress;
    progress.attach(*sample.campaign, nullptr);
    LogCapture log;
    std::string error;
    ASSERT_EQ(read_stream_file(path, [&progress](io::IStream& in) { progress.read(in); }, error), StreamFileRead::read)
        << error;
    const CampaignLevelInfo& level = progress.level_info(StrDup("0;0"));
    const auto key_item = [&progress]() -> double {
      for (const ItemCount& i : progress.items(location_level))
        if (i.name == StrDup("key")) return i.count;
      return 0;
    };
    const double read[] = {progress.play_time(), key_item(), static_cast<double>(progress.counter(location_level)),
                           static_cast<double>(progress.score(location_purse)),
                           static_cast<double>(progress.score(location_game)), static_cast<double>(level.score),
                           level.time};
    EXPECT_EQ(read[c.field], c.read);
    if (c.report)
      EXPECT_TRUE(log.has(std::string(c.report) + " in " + path)) << log.text();
    else
      EXPECT_FALSE(log.has(path)) << log.text();
    // The rest reads on: the other item, the fouls.
    EXPECT_EQ(progress.num_fouls(location_level), 3);
    EXPECT_EQ(progress.items(location_level).back(), (ItemCount{StrDup("coin"), 1}));
  }
  // None held is no entry, so taking one finds none rather than wrapping the count.
  std::string body = sample_body;
  body[25] = 0;
  CampaignGraphProgress progress;
  ASSERT_TRUE(read_body(progress, body));
  EXPECT_EQ(progress.items(location_level).size(), 1u);
  EXPECT_FALSE(progress.remove_item(location_level, StrDup("key")));
}

// A player's progress keeps its diary through a stray chapter number: the chapter is reported
// and taken at the nearer end, where a diary button opens it; the records of two chapters taken
// to one end are both kept.
TEST(CampaignProgressTest, ADiaryChapterOutsideItsRangeIsReportedAndTakenAtTheNearerEnd) {
  const std::string sample_body = from_hex(kGraphV3);
  const size_t path_at = sample_body.find("diary_en.xml");
  ASSERT_NE(path_at, std::string::npos);
  const size_t filed_at = path_at - 13, record_at = path_at + 12;
  ASSERT_EQ(sample_body.substr(filed_at, 4), std::string("\2\0\0\0", 4));
  ASSERT_EQ(sample_body.substr(record_at, 4), std::string("\2\0\0\0", 4));
  const struct {
    uint32_t stored;
    int32_t read;
  } cases[] = {{0, 0}, {99, 99}, {100, 99}, {0x7fffffff, 99}, {0x80000000, 0}, {0xffffffff, 0}};
  for (const size_t at : {filed_at, record_at}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (at == filed_at ? "filed under " : "record of ") << c.stored);
      std::string body = sample_body;
      for (size_t i = 0; i < 4; ++i) body[at + i] = static_cast<char>(c.stored >> (8 * i));
      LogCapture log;
      CampaignGraphProgress progress;
      ASSERT_TRUE(read_body(progress, body));
      EXPECT_EQ(log.has("diary chapter"), static_cast<int32_t>(c.stored) != c.read) << log.text();
      const int32_t filed = at == filed_at ? c.read : 2;
      const std::vector<gleam::quests::DiaryRecord>& records = progress.diary_records(filed);
      const auto record = std::find_if(records.begin(), records.end(),
                                       [](const auto& r) { return r.lang_xml_path == "diary_en.xml"; });
      ASSERT_NE(record, records.end());
      EXPECT_EQ(record->diary_chapter, at == record_at ? c.read : 2);
      // The sample's other record, filed under chapter 0, is kept beside it.
      EXPECT_EQ(progress.diary_records(0).size(), filed == 0 ? 2u : 1u);
    }
  }
  CampaignGraphProgress two;
  two.add_diary_record({"a.xml", 5});
  two.add_diary_record({"b.xml", 6});
  std::string body = body_of(two);
  for (const auto& [path, chapter] : {std::pair{"a.xml", 100u}, std::pair{"b.xml", 200u}}) {
    const size_t filed = body.find(path) - 13;
    for (size_t i = 0; i < 4; ++i) body[filed + i] = static_cast<char>(chapter >> (8 * i));
  }
  LogCapture log;
  CampaignGraphProgress back;
  ASSERT_TRUE(read_body(back, body));
  ASSERT_EQ(back.diary_records(99).size(), 2u);
  EXPECT_EQ(back.diary_records(99)[0].lang_xml_path, "a.xml");
  EXPECT_EQ(back.diary_records(99)[1].lang_xml_path, "b.xml");
}

TEST(CampaignProgressTest, AnItemEntryIsVersionNameAndCount) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write_item_count(out, ItemCount{StrDup(), 7});
  write_item_count(out, ItemCount{StrDup("key"), 2});
  EXPECT_EQ(std::string(buffer.data(), buffer.size()),
            std::string("\0\0\0\0\0\x07\0\0\0" "\0\x03\0\0\0key\x02\0\0\0", 21));
  // Any version byte reads the same, and equal names share one interned text.
  std::string bytes(buffer.data(), buffer.size());
  bytes[9] = 5;
  bytes += bytes.substr(9);
  io::MemBuf back;
  back.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  io::IStream in(&back);
  ItemCount items[3];
  for (ItemCount& item : items) read_item_count(in, item);
  EXPECT_EQ(items[0], (ItemCount{StrDup(), 7}));
  EXPECT_EQ(items[1], (ItemCount{StrDup("key"), 2}));
  EXPECT_EQ(items[1].name.c_str(), items[2].name.c_str());
}

TEST(CampaignProgressTest, ScoresMoveByEventAndLocation) {
  const struct {
    bool gain;
    int32_t amount;
    int event;
    int32_t level, purse, game;  // after, from 0, 250, 0
    const char* report;
  } cases[] = {
      {true, 10, logic::score_level_complete, 10, 260, 10, ""},
      {true, 10, logic::score_bonus_good_clicks, 10, 260, 10, ""},
      {true, 10, logic::score_bonus_without_tips, 10, 260, 10, ""},
      {true, 10, logic::score_bonus_task, 10, 260, 10, ""},
      {true, 10, logic::score_coin, 10, 260, 10, ""},
      {true, 10, logic::score_foul, 0, 250, 0, "EXPECT: inc_score for dec_score event"},
      {true, 10, logic::score_trophy_buy, 0, 250, 0, "EXPECT: inc_score for dec_score event"},
      {true, 10, 8, 0, 250, 0, ""},
      {false, 50, logic::score_foul, -50, 200, -50, ""},
      {false, 50, logic::score_tip_buy, -50, 200, -50, ""},
      {false, 50, logic::score_trophy_buy, 0, 200, 0, ""},
      {false, 50, logic::score_coin, 0, 250, 0, "EXPECT: dec_score for inc_score event"},
      {false, 50, 9, 0, 250, 0, ""},
  };
  PurseSkin skin;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.event) + (c.gain ? " gained" : " lost"));
    test::ProgressSample sample("graph", test::campaign_fixtures());
    CampaignProgressBase& progress = *sample.progress;
    progress.init(*sample.campaign);
    progress.start_level(StrDup("0;1"));
    LogCapture log;
    if (c.gain)
      progress.inc_score(c.amount, c.event);
    else
      progress.dec_score(c.amount, c.event);
    EXPECT_EQ(progress.score(location_level), c.level);
    EXPECT_EQ(progress.score(location_purse), c.purse);
    EXPECT_EQ(progress.score(location_game), c.game);
    EXPECT_EQ(progress.score(7), 0);
    if (*c.report)
      EXPECT_EQ(log.count(c.report), 1) << log.text();
    else
      EXPECT_FALSE(log.has("EXPECT: ")) << log.text();
  }
  // Without a level the level part is skipped and reported.
  test::ProgressSample sample("graph", test::campaign_fixtures());
  sample.progress->finish_level(StrDup("0;0"));
  LogCapture log;
  sample.progress->inc_score(5, logic::score_coin);
  EXPECT_EQ(sample.progress->score(location_level), 0);
  EXPECT_EQ(sample.progress->score(location_game), 35);
  EXPECT_EQ(log.count("EXPECT: !m_level_id_curr.empty()"), 2);
}

TEST(CampaignProgressTest, ItemsFoulsAndPlayTimeLastFromLevelToLevel) {
  test::ProgressSample sample("graph", test::campaign_fixtures());
  CampaignProgressBase& progress = *sample.progress;
  EXPECT_TRUE(progress.remove_item(location_level, StrDup("coin")));
  EXPECT_FALSE(progress.remove_item(location_purse, StrDup("coin")));
  EXPECT_EQ(progress.items(location_game), (logic::ItemCounts{{StrDup("key"), 2}}));
  progress.finish_level(StrDup("0;0"));
  progress.start_level(StrDup("0;1"));
  EXPECT_EQ(progress.num_fouls(location_level), 3) << "one of the four spent in the level before";
  progress.dec_fouls(location_level, 3);
  progress.add_play_time(0.5f);
  EXPECT_EQ(progress.num_fouls(location_game), 0);
  EXPECT_FLOAT_EQ(progress.play_time(), 2.0f);
  EXPECT_FLOAT_EQ(progress.level_info(StrDup("0;1")).time, 0.5f);
  progress.init(*sample.campaign);
  EXPECT_EQ(progress.num_fouls(location_level), 4);
  EXPECT_TRUE(progress.items(location_level).empty());
  EXPECT_TRUE(progress.done_level_actions().empty());
}

// Beyond the integers a float holds exactly, the purse is still the skin's number; past a
// thousand million it keeps to that end, so that a score added to it stays an int; below nothing
// it starts with nothing, so that a free trophy is the player's.
TEST(CampaignProgressTest, ANewCampaignStartsWithTheSkinsPurse) {
  const struct {
    const char* text;
    int purse;
  } cases[] = {{"250", 250},           {"16777217", 16777217}, {"-3", 0}, {"0", 0},
               {"3000000000", 1000000000}, {"-2147483648", 0},     {"1e12", 1000000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PurseSkin skin{std::string(c.text)};
    test::ProgressSample sample("graph", test::campaign_fixtures());
    sample.progress->init(*sample.campaign);
    EXPECT_EQ(sample.progress->score(location_purse), c.purse);
    EXPECT_EQ(sample.progress->score(location_game), 0);
  }
}

// Points are held to the ends the players' file reads them by: a full purse that gains a level's
// points is written as the next start reads it, with nothing to cut or report.
TEST(CampaignProgressTest, ScoresKeepToTheEndsTheFileReadsThemBy) {
  for (const char* purse : {"1000000000", "0"}) {
    SCOPED_TRACE(purse);
    PurseSkin skin{std::string(purse)};
    test::ProgressSample sample("graph", test::campaign_fixtures());
    CampaignProgressBase& progress = *sample.progress;
    progress.init(*sample.campaign);
    progress.start_level(StrDup("0;1"));
    for (int i = 0; i < 3; ++i) progress.inc_score(600000000, logic::score_level_complete);
    EXPECT_EQ(progress.score(location_purse), 1000000000);
    EXPECT_EQ(progress.score(location_game), 1000000000);
    EXPECT_EQ(progress.score(location_level), 1000000000);
    for (int i = 0; i < 5; ++i) progress.dec_score(900000000, logic::score_foul);
    progress.dec_score(2000000000, logic::score_trophy_buy);
    EXPECT_EQ(progress.score(location_purse), -1000000000);
    EXPECT_EQ(progress.score(location_game), -1000000000);
    EXPECT_EQ(progress.score(location_level), -1000000000);
    LogCapture log;
    CampaignGraphProgress back;
    ASSERT_TRUE(read_body(back, body_of(progress)));
    EXPECT_EQ(back.score(location_purse), -1000000000);
    EXPECT_FALSE(log.has("score")) << log.text();
  }
}

// A saved action index outside the level's actions would leave its map button with nothing to
// play: it is reported, and the level starts from its first action.
TEST(CampaignProgressTest, ASavedActionIndexOutsideTheLevelsActionsStartsTheLevelAfresh) {
  test::ProgressSample sample("graph", test::campaign_fixtures());
  const StrDup level("0;2");
  const auto count = static_cast<int32_t>(sample.campaign->level_actions(level).size());
  ASSERT_GT(count, 1);
  const struct {
    int32_t stored;
    bool complete;
    int32_t read;
  } cases[] = {{0, false, 0},     {count - 1, false, count - 1}, {count, false, 0}, {-1, false, 0},
               {0x7fffffff, false, 0}, {count, true, count}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << (c.complete ? " complete" : ""));
    sample.progress->level_info(level).action_index = c.stored;
    sample.progress->level_info(level).complete = c.complete;
    CampaignGraphProgress back;
    ASSERT_TRUE(read_body(back, body_of(*sample.progress)));
    back.attach(*sample.campaign, nullptr);
    LogCapture log;
    EXPECT_EQ(back.level_action_curr_index(level), c.read);
    EXPECT_EQ(log.has("action index " + std::to_string(c.stored)), c.read != c.stored) << log.text();
    // Played from there, the level completes after its last action.
    back.start_level(level);
    for (int32_t i = back.level_action_curr_index(level); i < count && !c.complete; ++i) back.on_level_action_done(level, i);
    EXPECT_TRUE(back.level_info(level).complete);
  }
}

TEST(CampaignProgressTest, TheInfiniteScoreSwitchFillsThePurseAndEveryNewLevel) {
  ConfigSwitch on("debug/@score_initial_infinity");
  test::ProgressSample sample("random", test::campaign_fixtures());
  sample.progress->init(*sample.campaign);
  EXPECT_EQ(sample.progress->score(location_purse), 1000000000);
  EXPECT_EQ(sample.progress->level_info(StrDup("0;1")).score, 1000000000);
}

// An id outside the campaign, or no id of its kind at all, gets a state of its own that is not
// kept: nothing grows for it, and a damaged id never stands for the first level.
TEST(CampaignProgressTest, IdsOutsideTheCampaignGetADetachedState) {
  for (const char* kind : {"graph", "groups", "random"}) {
    SCOPED_TRACE(kind);
    test::ProgressSample sample(kind, test::campaign_fixtures());
    const std::string before = body_of(*sample.progress);
    const std::vector<const char*> two = {"0;2147483647", "2147483647;0", "-1;0", "0;-1", "9;9", "0;3",
                                           "", "abc", "0", "0;0;7", "0;0x"};
    const std::vector<const char*> three = {"0;0;2147483647", "0;2147483647;0", "2147483647;0;0", "0;0;-1", "-1;0;0", "4;2;0",
                                             "", "0;0", "0;1", "0;0;0;1"};
    for (const char* id : std::string(kind) == "groups" ? three : two) {
      LogCapture log;
      CampaignLevelInfo& outside = sample.progress->level_info(StrDup(id));
      EXPECT_EQ(outside, CampaignLevelInfo{}) << id;
      outside.complete = true;
      EXPECT_FALSE(sample.progress->level_info(StrDup(id)).complete) << id;
      EXPECT_TRUE(log.has("EXPECT: ")) << id;
    }
    EXPECT_EQ(body_of(*sample.progress), before);
  }
}

// Every action of the first open level, in turn, until the campaign is complete: the open levels
// on the way, and game action 26 once at the very end.
TEST(CampaignProgressTest, TheDemoCampaignPlaysThroughItsProgress) {
  gleam::XmlAttributesReader xml;
  ASSERT_TRUE(xml.load(std::string(VAROK_REPOSITORY) + "/data/logic/levels/campaign.xml"));
  const std::unique_ptr<CampaignBase> campaign = make_campaign(campaign_type_graph, xml);
  std::unique_ptr<CampaignProgressBase> progress = campaign->create_progress();
  logic::GamePacketSender sender;
  int completions = 0;
  sender.subscribe(logic::game_action_level_action_done, [&](const logic::GameAction&) { ++completions; });
  ASSERT_TRUE(progress->attach(*campaign, &sender));
  progress->init(*campaign);
  const char* const expected[] = {"0;0",   "0;1", "1;0 1;1", "1;1 1;3", "1;2 1;3", "1;3",
                                  "2;0",   "2;1", "2;2", ""};
  LogCapture log;
  for (const char* open : expected) {
    ASSERT_EQ(joined(progress->open_levels()), open);
    EXPECT_EQ(completions, *open ? 0 : 1);
    if (!*open) break;
    const StrDup level = progress->open_levels().front();
    progress->start_level(level);
    for (size_t i = 0; i < campaign->level_actions(level).size(); ++i) {
      progress->on_level_action_start(level, static_cast<int32_t>(i));
      progress->on_level_action_done(level, static_cast<int32_t>(i));
    }
    progress->finish_level(level);
  }
  EXPECT_EQ(progress->chapter_curr(), nullptr);
  EXPECT_EQ(progress->done_level_actions().size(), 32u);
  EXPECT_FALSE(log.has("EXPECT: ")) << log.text();
  // The last action once more: reported, but no second entry and no second 26.
  progress->start_level(StrDup("2;2"));
  progress->on_level_action_done(StrDup("2;2"), 2);
  EXPECT_EQ(progress->done_level_actions().size(), 32u);
  EXPECT_EQ(completions, 2) << "a complete campaign answers every late action with 26";
  EXPECT_TRUE(log.has("EXPECT: !level_info_.complete"));
}

// A progress not bound to a campaign has no chapter left, which is no end of a campaign.
TEST(CampaignProgressTest, WithoutACampaignNothingCompletes) {
  std::vector<std::unique_ptr<CampaignProgressBase>> kinds;
  kinds.push_back(std::make_unique<CampaignGraphProgress>());
  kinds.push_back(std::make_unique<CampaignGraphGroupsProgress>());
  kinds.push_back(std::make_unique<CampaignRandomLevelProgress>());
  for (const auto& progress : kinds) {
    LogCapture log;
    progress->start_level(StrDup("0;0"));
    progress->on_level_action_done(StrDup("0;0"), 0);
    EXPECT_TRUE(progress->open_levels().empty());
    EXPECT_TRUE(log.has("EXPECT: m_campaign")) << log.text();
    EXPECT_FALSE(log.has("EXPECT: m_packets_sender")) << log.text();
  }
}

TEST(CampaignProgressTest, GraphLevelsOpenChapterByChapter) {
  Document doc(R"(<campaign type="graph" num_fouls_for_level="1">
      <chapter0 background="a">
        <level0 level_button_id="a0"><action0 type="game" fname="x"/></level0>
        <level1 level_button_id="a1" level_for_activation_0="0"><action0 type="game" fname="x"/></level1>
        <level2 level_button_id="a2" level_for_activation_0="7"><action0 type="game" fname="x"/></level2>
      </chapter0>
      <chapter1 background="b">
        <level0 level_button_id="b0"><action0 type="game" fname="x"/></level0>
      </chapter1>
    </campaign>)");
  auto& graph = dynamic_cast<CampaignGraphProgress&>(*doc.progress);
  EXPECT_EQ(joined(graph.open_levels()), "0;0");
  graph.level_info(StrDup("0;0")).complete = true;
  EXPECT_EQ(joined(graph.open_levels()), "0;1");
  graph.level_info(StrDup("0;1")).complete = true;
  // 0;2 names a level its chapter does not have: closed for good. Chapter 0 stays the current
  // one, but offers nothing, so the next chapter with open levels does.
  EXPECT_EQ(joined(graph.open_levels()), "1;0");
  const ChapterDescriptor* first = &dynamic_cast<const CampaignGraph&>(*doc.campaign).chapters()[0];
  EXPECT_EQ(graph.chapter_curr(), first);
  graph.level_info(StrDup("1;0")).complete = true;
  EXPECT_EQ(joined(graph.open_levels()), "");
  EXPECT_EQ(graph.chapter_curr(), first);
  graph.level_info(StrDup("0;2")).complete = true;
  EXPECT_EQ(graph.chapter_curr(), nullptr);
}

// The level or group that opens another is an index in its chapter: past any chapter's size, or no
// integer, the document is refused naming the key and the file.
TEST(CampaignProgressTest, AnActivationIndexPastItsRangeRefusesTheDocument) {
  struct Case {
    const char* value;
    bool ok;
  };
  const Case cases[] = {{"0", true},     {"1000", true},  {"-1", false},          {"1001", false},
                        {"1e30", false}, {"nan", false},  {"99999999999", false}, {"-inf", false}};
  for (const Case& c : cases) {
    const std::string v = c.value;
    const std::string levels = R"(<campaign type="graph" num_fouls_for_level="1"><chapter0 background="a">
        <level0 level_button_id="a0" level_for_activation_0=")" + v + R"("><action0 type="game" fname="x"/>
        </level0></chapter0></campaign>)";
    const std::string groups = R"(<campaign type="graph_groups" num_fouls_for_level="1"><chapter0 background="a">
        <group0 level_button_id="g" group_for_activation_0=")" + v + R"("><level0><action0 type="game" fname="x"/>
        </level0></group0></chapter0></campaign>)";
    for (const auto& [document, key] :
         {std::pair{levels, "level_for_activation_0"}, std::pair{groups, "group_for_activation_0"}}) {
      SCOPED_TRACE(testing::Message() << key << " = " << c.value);
      LogCapture quiet;
      std::string reason;
      try {
        Document doc(document);
      } catch (const std::domain_error& e) {  // a ValueError, or no integer at all
        reason = e.what();
      }
      EXPECT_EQ(reason.empty(), c.ok) << reason;
      if (!c.ok) {
        EXPECT_NE(reason.find(key), std::string::npos) << reason;
        EXPECT_NE(reason.find("campaign.xml"), std::string::npos) << reason;
      }
    }
  }
}

TEST(CampaignProgressTest, GroupsOpenWhenTheGroupsTheyNameAreComplete) {
  LogCapture quiet;
  Document doc(R"(<campaign type="graph_groups" num_fouls_for_level="1">
      <chapter0 background="a">
        <group0 level_button_id="empty"/>
        <group1 level_button_id="first" group_for_activation_0="0">
          <level0><action0 type="game" fname="x"/></level0>
          <level1><action0 type="game" fname="x"/></level1>
        </group1>
        <group2 level_button_id="self" group_for_activation_0="2">
          <level0><action0 type="game" fname="x"/></level0>
        </group2>
        <group3 level_button_id="after" group_for_activation_0="1">
          <level0><action0 type="game" fname="x"/></level0>
        </group3>
        <group4 level_button_id="missing" group_for_activation_0="9">
          <level0><action0 type="game" fname="x"/></level0>
        </group4>
      </chapter0>
    </campaign>)");
  auto& groups = dynamic_cast<CampaignGraphGroupsProgress&>(*doc.progress);
  EXPECT_TRUE(groups.group_complete(0, 0)) << "a group without levels";
  EXPECT_EQ(joined(groups.open_levels()), "0;1;0 0;1;1");
  groups.level_info(StrDup("0;1;0")).complete = true;
  groups.level_info(StrDup("0;1;1")).complete = true;
  EXPECT_EQ(joined(groups.open_levels()), "0;3;0");
  groups.level_info(StrDup("0;3;0")).complete = true;
  LogCapture log;
  EXPECT_EQ(joined(groups.open_levels()), "") << "a group naming itself, or no group, never opens";
  EXPECT_FALSE(groups.group_open(0, 2));
  EXPECT_FALSE(groups.group_complete(0, 5));
  EXPECT_FALSE(groups.group_open(-1, 0));
  EXPECT_NE(groups.chapter_curr(), nullptr);
  EXPECT_TRUE(log.has("EXPECT: chapter_index < campaign_().chapters().size() && group_index < "
                      "campaign_().chapters()[chapter_index].groups.size()"));
}

TEST(CampaignProgressTest, ARandomLevelIsDrawnOnceAndKeptUntilComplete) {
  Document doc(R"(<campaign type="random_level" num_fouls_for_level="1">
      <chapter0 background="a">
        <level0 level_button_id="a0"><action0 type="game" fname="x"/></level0>
        <level1 level_button_id="a1"><action0 type="game" fname="x"/><action1 type="dialog" id="d"/></level1>
        <level2 level_button_id="a2"><action0 type="game" fname="x"/></level2>
      </chapter0>
      <chapter1 background="b">
        <level0 level_button_id="b0"><action0 type="game" fname="x"/></level0>
        <level1 level_button_id="b1"><action0 type="game" fname="x"/></level1>
      </chapter1>
    </campaign>)");
  auto& random = dynamic_cast<CampaignRandomLevelProgress&>(*doc.progress);
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    platform::srand(seed);
    random.init(*doc.campaign);
    std::set<std::string> played;
    std::string last_chapter = "0";
    LogCapture quiet;  // leaving a level without a sender is reported
    while (true) {
      const std::vector<StrDup> open = random.open_levels();
      EXPECT_EQ(open, random.open_levels()) << "two calls agree";
      if (open.empty()) break;
      ASSERT_EQ(open.size(), 1u);
      const std::string id = open.front().str();
      EXPECT_FALSE(played.count(id));
      EXPECT_GE(id.substr(0, 1), last_chapter) << "chapter by chapter";
      last_chapter = id.substr(0, 1);
      // Left unfinished, saved and read back: still the same level.
      random.start_level(open.front());
      random.exit_level(open.front());
      CampaignRandomLevelProgress copy;
      copy.attach(*doc.campaign, nullptr);
      ASSERT_TRUE(read_body(copy, body_of(random)));
      EXPECT_EQ(copy.open_levels(), open);
      random.start_level(open.front());
      for (size_t i = 0; i < doc.campaign->level_actions(open.front()).size(); ++i)
        random.on_level_action_done(open.front(), static_cast<int32_t>(i));
      random.finish_level(open.front());
      played.insert(id);
    }
    EXPECT_EQ(played.size(), 5u);
    EXPECT_EQ(random.chapter_curr(), nullptr);
    EXPECT_EQ(random.chapter_curr_index(), -1);
  }
}

// A stored choice that the campaign cannot play (another campaign's level, or one already played
// to its end) is reported and drawn anew, instead of being offered for ever.
TEST(CampaignProgressTest, AStoredChoiceTheCampaignCannotPlayIsDrawnAnew) {
  Document doc(R"(<campaign type="random_level" num_fouls_for_level="1">
      <chapter0 background="a">
        <level0 level_button_id="a0"><action0 type="game" fname="x"/></level0>
        <level1 level_button_id="a1"><action0 type="game" fname="x"/></level1>
      </chapter0>
      <chapter1 background="b">
        <level0 level_button_id="b0"><action0 type="game" fname="x"/></level0>
      </chapter1>
    </campaign>)");
  struct Case {
    const char* chosen;
    bool complete;  // the chosen level is marked complete after the read
    bool kept;
  };
  const Case cases[] = {
      {"0;1", false, true}, {"7;0", false, false}, {"0;9", false, false},
      {"level", false, false}, {"0;1", true, false},
  };
  // The fixtures' body with its chosen level ("0;2", the last field) replaced.
  const std::string stored = from_hex(kRandomV3);
  const std::string head = stored.substr(0, stored.size() - 7);
  const std::vector<StrDup> levels = doc.campaign->all_levels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::string body = head;
    const auto n = static_cast<uint32_t>(std::string(c.chosen).size());
    for (int shift = 0; shift < 32; shift += 8) body += static_cast<char>((n >> shift) & 0xFFu);
    body += c.chosen;
    CampaignRandomLevelProgress progress;
    progress.attach(*doc.campaign, nullptr);
    ASSERT_TRUE(read_body(progress, body));
    EXPECT_EQ(progress.chosen_level(), StrDup(c.chosen)) << "read as it was stored";
    for (const StrDup id : levels) progress.level_info(id).complete = false;
    if (c.complete) progress.level_info(StrDup(c.chosen)).complete = true;
    LogCapture log;
    const std::vector<StrDup> open = progress.open_levels();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front() == StrDup(c.chosen), c.kept);
    EXPECT_NE(std::find(levels.begin(), levels.end(), open.front()), levels.end()) << open.front().str();
    EXPECT_FALSE(progress.level_info(open.front()).complete);
    EXPECT_EQ(progress.open_levels(), open) << "the new choice is kept";
    EXPECT_EQ(log.has(std::string("the chosen level ") + c.chosen + " is no level of the campaign left to play"), !c.kept)
        << log.text();
  }
}

}  // namespace
}  // namespace varok::game::core
