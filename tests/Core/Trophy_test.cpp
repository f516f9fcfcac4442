#include "Core/Trophy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "logic/LogCapture.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

// Read through the skin the program reads: its file, its number reader and its ends.
class TrophyTest : public ::testing::Test {
 protected:
  std::unique_ptr<gleam::Skin> MakeSkin(const std::string& items) {
    const std::string file = temp / "common_skin.xml";
    std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<t>" << items
                                          << "</t>\n";
    return std::make_unique<gleam::Skin>(gleam::Skin::kCommon, nullptr, file, "en", "");
  }

  testing_support::TempFolder temp;
};

// Price and depth are the skin's integers, read as integers: a price past the integers a float
// holds exactly keeps its last digit.
TEST_F(TrophyTest, AnItemNeedsItsPicturePriceAndPlace) {
  auto skin = MakeSkin(
      "<cup fname=\"cup.png\" price=\"120\" pos=\"30;-4\" depth=\"2\" group=\"shelf\"/>"
      "<vase fname=\"vase.png\" price=\"80\" pos=\"7;8\"/>"
      "<lamp fname=\"lamp.png\" price=\"50\"/>"
      "<odd fname=\"odd.png\" price=\"5\" pos=\"9\"/>"
      "<gem fname=\"gem.png\" price=\"16777217\" pos=\"1;1\" depth=\"-4097\"/>");
  const struct {
    const char* path;
    bool read;
    Trophy item;
    bool reported;
  } cases[] = {
      {"t/cup", true, {"cup.png", 120, 30, -4, 2, "shelf", {}}, false},
      {"t/vase", true, {"vase.png", 80, 7, 8, 0, "", {}}, false},
      {"t/lamp", false, {"kept", 1, 2, 3, 4, "kept", {}}, false},
      {"t/odd", true, {"odd.png", 5, 0, 0, 0, "", {}}, true},  // no pair: the fallback, reported
      {"t/gem", true, {"gem.png", 16777217, 1, 1, -4097, "", {}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    game::logic::test::LogCapture log;
    Trophy item{"kept", 1, 2, 3, 4, "kept", {5, 6, 7}};
    EXPECT_EQ(read_trophy_item(item, c.path, *skin), c.read);
    EXPECT_EQ(item.fname, c.item.fname);
    EXPECT_EQ(item.price, c.item.price);
    EXPECT_EQ(item.x, c.item.x);
    EXPECT_EQ(item.y, c.item.y);
    EXPECT_EQ(item.depth, c.item.depth);
    EXPECT_EQ(item.group, c.item.group);
    EXPECT_EQ(item.key, (Key12{5, 6, 7})) << "the key is the list reader's to set";
    EXPECT_EQ(log.has("/@pos"), c.reported) << log.text();
  }
}

// A price below nothing or past a thousand million, a place past the scene's range and a depth
// past its own are each held at their nearer end and reported with the skin's file and key.
TEST_F(TrophyTest, NumbersOutsideTheirEndsAreClampedAndReported) {
  auto skin = MakeSkin(
      "<low fname=\"a.png\" price=\"-5\" pos=\"-9000;9000\" depth=\"99999999\"/>"
      "<high fname=\"b.png\" price=\"3000000000\" pos=\"4096;-4096\" depth=\"-65536\"/>"
      "<word fname=\"c.png\" price=\"free\" pos=\"1;2\" depth=\"nan\"/>");
  const struct {
    const char* path;
    int32_t price, x, y, depth;
    const char* report;
  } cases[] = {
      {"t/low", 0, -4096, 4096, 65536, "t/low/@price in "},
      {"t/high", 1000000000, 4096, -4096, -65536, "t/high/@price in "},
      {"t/word", 0, 1, 2, 0, "t/word/@price in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    game::logic::test::LogCapture log;
    Trophy item;
    ASSERT_TRUE(read_trophy_item(item, c.path, *skin));
    EXPECT_EQ(item.price, c.price);
    EXPECT_EQ(item.x, c.x);
    EXPECT_EQ(item.y, c.y);
    EXPECT_EQ(item.depth, c.depth);
    EXPECT_TRUE(log.has(std::string(c.report) + temp.path())) << log.text();
  }
}

}  // namespace
}  // namespace varok::game::core
