#include "Core/ProgressRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <set>

#include "Core/LevelActionID.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "logic/LogCapture.h"

namespace varok::game::core {
namespace {

ProgressRecord sample(int seed) {
  ProgressRecord record;
  record.flag = seed % 2 == 1;
  for (size_t i = 0; i < ProgressRecord::entries_count; ++i) {
    record.entries[i].value = static_cast<uint32_t>(seed * 100 + static_cast<int>(i));
    record.entries[i].values = {seed, -static_cast<int32_t>(i), 7};
    record.entries[i].text = i % 3 == 0 ? "" : "entry " + std::to_string(i);
  }
  record.set_float_entry(1.5f * static_cast<float>(seed));
  record.count = 1000000000u - static_cast<uint32_t>(seed);  // near the top of its range
  record.set_bonus_count(-seed);
  record.set_bonus_time(0.25f * static_cast<float>(seed));
  return record;
}

std::string bytes_of(const ProgressRecordMap& records) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write_progress_records(out, records);
  return std::string(buffer.data(), buffer.size());
}

ProgressRecordMap map_of(const std::string& bytes, bool* ok = nullptr) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  io::IStream in(&buffer);
  ProgressRecordMap records{{"stale", ProgressRecord{}}};
  bool read_whole = true;
  try {
    read_progress_records(in, records);
  } catch (const io::Failure&) {
    read_whole = false;
  }
  if (ok) *ok = read_whole && in.ok();
  return records;
}

TEST(ProgressRecordTest, ANamedMapReadsBackInNameOrder) {
  const ProgressRecordMap written{{"relaxed", sample(2)}, {"expert", sample(1)}};
  const ProgressRecordMap read = map_of(bytes_of(written));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read.begin()->first, "expert");
  EXPECT_EQ(read, written);
  EXPECT_FLOAT_EQ(read.at("relaxed").float_entry(), 3.0f);

  ProgressRecord reset = sample(3);
  reset.game_params();
  EXPECT_EQ(reset, ProgressRecord{});
}

// A stream cut anywhere fails: its count asks for more than the bytes left, or a record ends
// early. A repeated name keeps the last record.
TEST(ProgressRecordTest, ACutStreamFailsAndARepeatedNameKeepsTheLastRecord) {
  const ProgressRecordMap written{{"a", sample(1)}, {"b", sample(2)}};
  const std::string bytes = bytes_of(written);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    bool ok = true;
    const ProgressRecordMap read = map_of(bytes.substr(0, cut), &ok);
    EXPECT_FALSE(ok) << cut;
    EXPECT_TRUE(read.empty() || read.size() == 1) << cut;
    EXPECT_EQ(read.count("stale"), 0u) << cut;
  }
  io::MemBuf buffer;
  io::OStream out(&buffer);
  out.write_u32(2);
  out.write_string("a");
  sample(1).write(out);
  out.write_string("a");
  sample(2).write(out);
  const ProgressRecordMap read = map_of(std::string(buffer.data(), buffer.size()));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.at("a"), sample(2));
}

// The statistics live in the profiles file with the rest of a player's history: a number outside
// its range is reported with the file and the field and kept to the nearer end (NaN: the low end),
// and the record still reads. Points and times far out overflowed the sums made of them.
TEST(ProgressRecordTest, NumbersOutsideTheirRangesAreReportedAndKept) {
  const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  const uint32_t nan = bits(std::numeric_limits<float>::quiet_NaN());
  enum Field { value, float_value, values, count, bonus_count, bonus_time };
  const struct {
    Field field;
    uint32_t stored;
    double read;
    const char* report;  // null: none
  } cases[] = {
      {value, 1000000000, 1.0e9, nullptr},          {value, 1000000001, 1.0e9, "statistics value"},
      {value, 0xffffffff, 1.0e9, "statistics value"}, {float_value, bits(-1.0e9f), -1.0e9, nullptr},
      {float_value, nan, -1.0e9, "statistics float value"},
      {float_value, bits(2.0e9f), 1.0e9, "statistics float value"},
      {values, static_cast<uint32_t>(-1000000000), -1.0e9, nullptr},
      {values, 0x80000000, -1.0e9, "statistics value"}, {values, 0x7fffffff, 1.0e9, "statistics value"},
      {count, 0, 0, nullptr},                       {count, 0xfffffff0, 1.0e9, "statistics count"},
      {bonus_count, 1000000000, 1.0e9, nullptr},    {bonus_count, 0x80000001, -1.0e9, "bonus count"},
      {bonus_time, bits(0.0f), 0, nullptr},         {bonus_time, bits(-3.0f), 0, "bonus time"},
      {bonus_time, nan, 0, "bonus time"},           {bonus_time, bits(1.0e30f), 1.0e9, "bonus time"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " stored " << c.stored);
    const auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // A record by hand: versions, twelve entries of value, three values and an empty text, then
    // the count, the bonus count and the bonus time. The first entry and the last carry the case.
    std::string body(2, '\0');
    for (size_t i = 0; i < ProgressRecord::entries_count; ++i) {
      const bool last = i + 1 == ProgressRecord::entries_count;
      body += '\0';
      body += u32(i == 0 && c.field == value ? c.stored : last && c.field == float_value ? c.stored : 0);
      body += u32(i == 0 && c.field == values ? c.stored : 0) + u32(0) + u32(0) + u32(0);
    }
    body += u32(c.field == count ? c.stored : 0) + u32(c.field == bonus_count ? c.stored : 0) +
            u32(c.field == bonus_time ? c.stored : 0);
    io::MemBuf buffer;
    buffer.sputn(body.data(), static_cast<std::streamsize>(body.size()));
    io::IStream in(&buffer);
    // A name of its own for each case: each file and field is reported once.
    const std::string name = "profiles" + std::to_string(index++) + ".dat";
    in.set_name(name);
    logic::test::LogCapture log;
    ProgressRecord record;
    record.bonus_count = 5;
    record.read(in);
    ASSERT_TRUE(in.ok());
    const double read[] = {static_cast<double>(record.entries[0].value), record.float_entry(),
                           static_cast<double>(record.entries[0].values[0]), static_cast<double>(record.count),
                           static_cast<double>(record.bonus_count), record.bonus_time};
    EXPECT_EQ(read[c.field], c.read);
    if (c.report)
      EXPECT_TRUE(log.has(std::string(c.report) + " in " + name)) << log.text();
    else
      EXPECT_FALSE(log.has(name)) << log.text();
  }
}

TEST(ProgressRecordTest, KeysOrderByTheSignOfTheirWrappingDifference) {
  const Key12Less less;
  const struct {
    Key12 a, b;
    bool a_less;
  } cases[] = {
      {{1, 5, 0}, {1, 5, 1}, true},
      {{0, 9, 9}, {1, 5, 0}, true},
      {{0, 9, 9}, {1, 5, 1}, true},
      {{1, 5, 1}, {1, 5, 1}, false},
      {{2147483647, 0, 0}, {-2147483647 - 1, 0, 0}, true},  // counted past the top
      {{0, -1, 0}, {0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(less(c.a, c.b), c.a_less) << c.a.a << "," << c.a.b << "," << c.a.c;
    if (!(c.a == c.b)) EXPECT_EQ(less(c.b, c.a), !c.a_less);
  }
  std::set<Key12, Key12Less> keys{{1, 5, 1}, {0, 9, 9}, {1, 5, 0}, {1, 5, 0}};
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_EQ(*keys.begin(), (Key12{0, 9, 9}));
}

TEST(ProgressRecordTest, ALevelActionIdClearsToNoLevel) {
  LevelActionID id(StrDup("0;1"), 2);
  EXPECT_EQ(id.level_id, StrDup("0;1"));
  level_action_id_clear(id);
  EXPECT_EQ(id, LevelActionID());
  EXPECT_TRUE(id.level_id.empty());
}

}  // namespace
}  // namespace varok::game::core
