/*
 * Checks that number pairs stored as text in the common skin are read as integer and float
 * vectors, with each number kept to a range. A test puts text into an in-memory table, then reads
 * it back by path and attribute. The reading functions take no skin argument, so the fixture has
 * to register its table as the common skin before the test body runs.
 */
#include "logic/SkinVectors.h"

#include <gtest/gtest.h>

#include <map>

#include "logic/LogCapture.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::lib {
namespace {

// Entries are keyed by path, "/@" and attribute, so path game/hud with attribute shift finds
// game/hud/@shift. An absent entry gives the caller's fallback, while an entry holding empty text
// gives that text.
class TableSkin : public gleam::SkinAccess {
 public:
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return values.count(path + "/@" + attribute) != 0;
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? fallback : it->second;
  }
  std::map<std::string, std::string> values;
};

class SkinVectorsTest : public ::testing::Test {
 protected:
  // The global access points at this fixture's own member, so the destructor must clear it or it
  // would outlive the table.
  SkinVectorsTest() { gleam::set_common_skin_access(&skin); }
  ~SkinVectorsTest() override { gleam::set_common_skin_access(nullptr); }
  TableSkin skin;
};

TEST_F(SkinVectorsTest, ReadsPairsFromTheCommonSkin) {
  skin.values["game/hud/@shift"] = "12;-3";
  skin.values["game/hud/@scale"] = "0.5; 2.25";
  EXPECT_EQ(skin_vector2i("game/hud", "shift"), (logic::Vector2I{12, -3}));
  EXPECT_EQ(skin_vector2f("game/hud", "scale"), (logic::Vector2F{0.5f, 2.25f}));
}

// Each number is kept to the range, a place's by default, at and past both ends.
TEST_F(SkinVectorsTest, PairsKeepToTheirRange) {
  const struct {
    const char* text;
    logic::Vector2I whole;
    logic::Vector2F decimal;
  } cases[] = {
      {"4096; -4096", {4096, -4096}, {4096, -4096}},
      {"4097; -4097", {4096, -4096}, {4096, -4096}},
      {"3e9; -1e30", {4096, -4096}, {4096, -4096}},
      {"inf; 5", {4096, 5}, {4096, 5}},
      {"12", {0, 0}, {0, 0}},  // no pair
  };
  // 3e9 is beyond a 32-bit int yet reads as 4096, so the limit has to apply before the conversion
  // to int.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    skin.values["game/hud/@shift"] = c.text;
    EXPECT_EQ(skin_vector2i("game/hud", "shift"), c.whole);
    EXPECT_EQ(skin_vector2f("game/hud", "shift"), c.decimal);
  }
  skin.values["game/hud/@shift"] = "nan; 900";
  // As floats the two numbers are limited separately: NaN becomes the lower end, 1, and 900
  // becomes 800. As integers the NaN spoils the whole pair, so 900 is dropped too and the zero
  // fallback is raised to {1, 1}.
  EXPECT_EQ(skin_vector2f("game/hud", "shift", Range<float>{1, 800}), (logic::Vector2F{1, 800}));
  EXPECT_EQ(skin_vector2i("game/hud", "shift", Range<int>{1, 800}), (logic::Vector2I{1, 1}))
      << "NaN is no integer: the fallback, kept to the range";
}

TEST_F(SkinVectorsTest, AnEmptyValueIsReportedAndReadsAsZero) {
  logic::test::LogCapture log;
  EXPECT_EQ(skin_vector2f("game/hud", "missing"), (logic::Vector2F{0, 0}));
  EXPECT_TRUE(log.has("Empty value for Vector2F in skin_common. skin_path = game/hud attr_name = missing"));
  EXPECT_EQ(skin_vector2i("game/hud", "missing"), (logic::Vector2I{0, 0}));
  EXPECT_TRUE(log.has("Empty value for Vector2I in skin_common."));
}

}  // namespace
}  // namespace varok::game::lib
