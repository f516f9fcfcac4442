#include "Core/Trophy.h"

#include <gtest/gtest.h>

#include <fstream>

#include "logic/LogCapture.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

TEST(TrophyTest, AnItemNeedsItsPicturePriceAndPlace) {
  testing_support::TempFolder folder;
  std::ofstream(folder / "skin.xml") << R"(<menu><trophies>
    <cup fname="cup.png" price="120" pos="30;-4" depth="2" group="shelf"/>
    <vase fname="vase.png" price="80" pos="7;8"/>
    <lamp fname="lamp.png" price="50"/>
    <odd fname="odd.png" price="5" pos="9"/>
  </trophies></menu>)";
  gleam::Skin skin(gleam::Skin::kCommon, nullptr, folder / "skin.xml", "en", "");
  const struct {
    const char* path;
    bool read;
    Trophy item;
    bool reported;
  } cases[] = {
      {"menu/trophies/cup", true, {"cup.png", 120, 30, -4, 2, "shelf"}, false},
      {"menu/trophies/vase", true, {"vase.png", 80, 7, 8, 0, ""}, false},
      {"menu/trophies/lamp", false, {"kept", 1, 2, 3, 4, "kept"}, false},
      {"menu/trophies/odd", true, {"odd.png", 5, 9, 0, 0, ""}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    game::logic::test::LogCapture log;
    Trophy item{"kept", 1, 2, 3, 4, "kept"};
    EXPECT_EQ(read_trophy_item(item, c.path, skin), c.read);
    EXPECT_EQ(item.fname, c.item.fname);
    EXPECT_EQ(item.price, c.item.price);
    EXPECT_EQ(item.x, c.item.x);
    EXPECT_EQ(item.y, c.item.y);
    EXPECT_EQ(item.depth, c.item.depth);
    EXPECT_EQ(item.group, c.item.group);
    EXPECT_EQ(log.has("incorrect string for Vector2I: 9"), c.reported) << log.text();
  }
}

}  // namespace
}  // namespace varok::game::core
