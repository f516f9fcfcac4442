#include "Core/ProgressRecord.h"

#include <gtest/gtest.h>

#include <set>

#include "Core/LevelActionID.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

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
  record.count = 0xFFFFFFF0u + static_cast<uint32_t>(seed);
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
