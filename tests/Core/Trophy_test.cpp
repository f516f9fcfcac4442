#include "Core/Trophy.h"

#include <gtest/gtest.h>

#include <map>

#include "logic/LogCapture.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::core {
namespace {

// Skin values by "path/@attribute".
struct MapSkin : gleam::SkinAccess {
  std::map<std::string, std::string> values;
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return values.count(path + "/@" + attribute) != 0;
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? fallback : it->second;
  }
  float float_value_or(const std::string& path, const std::string& attribute, float fallback) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? fallback : std::stof(it->second);
  }
  int int_value_or(const std::string& path, const std::string& attribute, int fallback) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? fallback : std::stoi(it->second);
  }
};

// Price and depth are the skin's integers.
TEST(TrophyTest, AnItemNeedsItsPicturePriceAndPlace) {
  MapSkin skin;
  skin.values = {
      {"t/cup/@fname", "cup.png"}, {"t/cup/@price", "120"}, {"t/cup/@pos", "30;-4"}, {"t/cup/@depth", "2"},
      {"t/cup/@group", "shelf"},   {"t/vase/@fname", "vase.png"}, {"t/vase/@price", "80"}, {"t/vase/@pos", "7;8"},
      {"t/lamp/@fname", "lamp.png"}, {"t/lamp/@price", "50"}, {"t/odd/@fname", "odd.png"}, {"t/odd/@price", "5"},
      {"t/odd/@pos", "9"},
      // Beyond the integers a float holds exactly.
      {"t/gem/@fname", "gem.png"}, {"t/gem/@price", "16777217"}, {"t/gem/@pos", "1;1"}, {"t/gem/@depth", "-16777219"},
  };
  const struct {
    const char* path;
    bool read;
    Trophy item;
    bool reported;
  } cases[] = {
      {"t/cup", true, {"cup.png", 120, 30, -4, 2, "shelf", {}}, false},
      {"t/vase", true, {"vase.png", 80, 7, 8, 0, "", {}}, false},
      {"t/lamp", false, {"kept", 1, 2, 3, 4, "kept", {}}, false},
      {"t/odd", true, {"odd.png", 5, 9, 0, 0, "", {}}, true},
      {"t/gem", true, {"gem.png", 16777217, 1, 1, -16777219, "", {}}, false},
  };
  gleam::set_common_skin_access(&skin);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    game::logic::test::LogCapture log;
    Trophy item{"kept", 1, 2, 3, 4, "kept", {5, 6, 7}};
    EXPECT_EQ(read_trophy_item(item, c.path), c.read);
    EXPECT_EQ(item.fname, c.item.fname);
    EXPECT_EQ(item.price, c.item.price);
    EXPECT_EQ(item.x, c.item.x);
    EXPECT_EQ(item.y, c.item.y);
    EXPECT_EQ(item.depth, c.item.depth);
    EXPECT_EQ(item.group, c.item.group);
    EXPECT_EQ(item.key, (Key12{5, 6, 7})) << "the key is the list reader's to set";
    EXPECT_EQ(log.has("incorrect string for Vector2I: 9"), c.reported) << log.text();
  }
  gleam::set_common_skin_access(nullptr);
}

}  // namespace
}  // namespace varok::game::core
