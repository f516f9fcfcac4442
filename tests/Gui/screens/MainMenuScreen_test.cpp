#include "Gui/screens/MainMenuScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "support/ScreenTestApp.h"

namespace varok::game::gui {
namespace {

// A logo's scale keeps to [0, 16]: one past either end, or no number, is clamped and reported,
// rather than a logo of no size or one thousands of screens wide.
TEST(MainMenuScreenTest, ALogoScaleKeepsToItsRange) {
  testing_support::TestSkin skin;
  Gleam::MemoryImage image;
  image.CreateBlank(8, 4);
  const struct {
    const char* text;  // null: missing
    float scale;
    bool reported;
  } cases[] = {{nullptr, 1.f, false}, {"0", 0.f, false},   {"16", 16.f, false},  {"2.5", 2.5f, false},
               {"-0.5", 0.f, true},   {"16.5", 16.f, true}, {"1e30", 16.f, true}, {"inf", 16.f, true},
               {"nan", 0.f, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "missing");
    const std::string path = "menu/logo" + std::to_string(++n);
    skin.images[path] = &image;
    skin.positions[path] = {5, 6};
    if (c.text) skin.values[{path, "scale"}] = c.text;
    logic::test::LogCapture log;
    gleam::ImageSpot logo;
    place_logo(logo, path);
    EXPECT_FLOAT_EQ(logo.scale(), c.scale);
    EXPECT_EQ(logo.position(), (math::Point2<int>{5, 6}));
    EXPECT_EQ(log.has(path + "/@scale"), c.reported) << log.text();
  }
}

}  // namespace
}  // namespace varok::game::gui
