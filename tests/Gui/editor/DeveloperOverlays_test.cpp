#include "Gui/editor/DeveloperOverlays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gui/scene/DeviceSwitchApp.h"
#include "Gui/scene/SceneLevelFixture.h"
#include "logic/Shape.h"
#include "src/varok/gleam/Config.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

// The application's frame rates and the screen-data loader's overlay as the test sets them.
class OverlaysApp : public test::DeviceSwitchApp {
 public:
  OverlaysApp() : DeviceSwitchApp(false, 0.032f) {}
  float frame_rate() const override { return rate; }
  float frame_rate_min() const override { return rate_min; }
  void draw_screens_data_debug(Gleam::Graphics&) override { ++loader_overlays; }

  float rate = 0;
  float rate_min = 0;
  int loader_overlays = 0;
};

class DeveloperOverlaysTest : public test::SceneLevelTest {
 protected:
  DeveloperOverlaysTest() { skin.fonts["DebugFont"] = &font; }
  // The switches are read when the overlays are made.
  DeveloperOverlays overlays_with(const std::vector<std::pair<std::string, std::string>>& switches) {
    for (const auto& [key, value] : switches) gleam::app_config().set<std::string>(key, value);
    DeveloperOverlays made;
    for (const auto& [key, value] : switches)
      gleam::app_config().set<std::string>(key, key == "debug/@fps_out_pos" ? "0;0" : "false");
    return made;
  }
  void draw(const DeveloperOverlays& overlays) {
    Gleam::Graphics g(&target);
    overlays.draw(g, host);
  }

  testing_support::SpotTestFont font{10};
  OverlaysApp app;
};

// Each rate ends where its widest figure would ("Fps: 999" is 80 px, "fps_min: 999" 120 px in
// this font), the second a line (12 px) lower.
TEST_F(DeveloperOverlaysTest, TheFrameRatesStandRightAlignedAtTheirPlace) {
  struct Case {
    const char* pos;
    float rate, rate_min;
    std::vector<std::pair<std::u16string, std::pair<int, int>>> drawn;
  };
  const Case cases[] = {
      {"0;0", 59.6f, 12.4f, {{u"Fps:", {0, 0}}, {u"60", {60, 0}}, {u"fps_min:", {0, 12}}, {u"12", {100, 12}}}},
      {"500;40", 8.f, 120.5f, {{u"Fps:", {500, 40}}, {u"8", {570, 40}}, {u"fps_min:", {500, 52}}, {u"121", {590, 52}}}},
      // A place keeps to the screen's range, [-4096, 4096] each way; a text that is no pair
      // leaves the rates at the corner.
      {"-4096;4096", 1.f, 1.f,
       {{u"Fps:", {-4096, 4096}}, {u"1", {-4026, 4096}}, {u"fps_min:", {-4096, 4108}}, {u"1", {-3986, 4108}}}},
      {"-4097;4097", 1.f, 1.f,
       {{u"Fps:", {-4096, 4096}}, {u"1", {-4026, 4096}}, {u"fps_min:", {-4096, 4108}}, {u"1", {-3986, 4108}}}},
      {"99999999999;-inf", 1.f, 1.f,
       {{u"Fps:", {4096, -4096}}, {u"1", {4166, -4096}}, {u"fps_min:", {4096, -4084}}, {u"1", {4206, -4084}}}},
      {"nan;5", 1.f, 1.f, {{u"Fps:", {0, 0}}, {u"1", {70, 0}}, {u"fps_min:", {0, 12}}, {u"1", {110, 12}}}},
  };
  for (const Case& c : cases) {
    font.drawn.clear();
    app.rate = c.rate;
    app.rate_min = c.rate_min;
    draw(overlays_with({{"debug/@draw_fps", "true"}, {"debug/@fps_out_pos", c.pos}}));
    std::vector<std::pair<std::u16string, std::pair<int, int>>> drawn;
    for (const auto& d : font.drawn) drawn.push_back({d.text, {d.x, d.y}});
    EXPECT_EQ(drawn, c.drawn) << c.pos;
  }
  font.drawn.clear();
  draw(overlays_with({}));
  EXPECT_TRUE(font.drawn.empty());
}

// Only objects whose presentation asks for it have their shape painted black, pixel by pixel.
TEST_F(DeveloperOverlaysTest, ShapesArePaintedForPresentationsThatAskForThem) {
  add_object_data("marked", 0xffff0000u);
  add_object_data("plain", 0xffff0000u);
  level.data->presentations[StrDup("marked")]->draw_shape = true;
  const auto marked = place("marked", 20, 20);
  const auto plain = place("plain", 100, 100);
  frame(0.01f);
  const auto black_in = [this](const logic::MaterialObj& obj) {
    const logic::RectF box = obj.shape()->box();
    int black = 0;
    for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y)
      for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) black += (pixel(x, y) & 0xffffff) == 0;
    return black;
  };
  draw(overlays_with({{"debug/@draw_shapes", "true"}}));
  EXPECT_EQ(black_in(*marked), 20 * 10);
  EXPECT_EQ(black_in(*plain), 0);
}

TEST_F(DeveloperOverlaysTest, TheScreenDataLoaderDrawsOnlyWithItsSwitch) {
  for (const bool on : {false, true}) {
    app.loader_overlays = 0;
    draw(overlays_with({{"debug/@debug_out", on ? "true" : "false"}}));
    EXPECT_EQ(app.loader_overlays, on ? 1 : 0);
  }
}

}  // namespace
}  // namespace varok::game::gui
