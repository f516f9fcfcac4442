#include "Gui/screens/GalleryPictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/Campaign.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "logic/LogCapture.h"
#include "support/DataFolder.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

std::unique_ptr<core::CampaignBase> DemoCampaign() {
  gleam::XmlAttributesReader xml;
  EXPECT_TRUE(xml.load(testing_support::RepositoryData() + "/logic/levels/campaign.xml"));
  return core::make_campaign(core::campaign_type_from_string(xml.value("campaign/@type")), xml);
}

core::LevelActionID Id(const char* level, uint32_t action) { return {StrDup(level), action}; }

// The demo campaign: pier "0;0" plays its game as action 1 after a dialog, garden "0;1" as action
// 0; chapter 1 has the pantry "1;0", the study "1;1" (game 1) and the orchard "1;2"; chapter 2
// the attic "2;0" and the twins "2;1", whose level is not screen-sized here.
TEST(GalleryPicturesTest, OnlyScreenSizedGamesOfTheChapterInOrderOfFirstWin) {
  const std::unique_ptr<core::CampaignBase> campaign = DemoCampaign();
  ASSERT_NE(campaign, nullptr);
  const ScreenSizedLevel screen_sized = [](const std::string& name) { return name != "twins/twins"; };
  const std::vector<core::LevelActionID> done = {
      Id("0;0", 0),  // the pier's dialog
      Id("1;2", 0),  // the orchard
      Id("0;0", 1),  // the pier
      Id("0;1", 7),  // outside the garden's actions
      Id("2;1", 0),  // the twins: a window smaller than the screen
      Id("1;1", 1),  // the study
      Id("0;1", 0),  // the garden
      Id("2;0", 0),  // the attic
  };
  const struct {
    int chapter;
    std::vector<const char*> names;
  } cases[] = {
      {-1, {"orchard/orchard", "pier/pier", "study/study", "garden/garden", "attic/attic"}},
      {0, {"pier/pier", "garden/garden"}},
      {1, {"orchard/orchard", "study/study"}},
      {2, {"attic/attic"}},
      {3, {}},
  };
  for (const auto& c : cases) {
    for (size_t n = 0; n <= c.names.size(); ++n) {
      const core::LevelActionID id = gallery_picture(*campaign, done, c.chapter, static_cast<int>(n), screen_sized);
      const std::string expected = n < c.names.size() ? c.names[n] : "";
      EXPECT_EQ(gallery_level_name(*campaign, id), expected) << "chapter " << c.chapter << " picture " << n;
      EXPECT_EQ(id.level_id.empty(), expected.empty());
    }
  }
  EXPECT_TRUE(gallery_picture(*campaign, {}, -1, 0, screen_sized).level_id.empty()) << "nothing won: no picture";
  EXPECT_TRUE(gallery_picture(*campaign, done, -1, -1, screen_sized).level_id.empty());
}


// A level is in the gallery when its room is the screen: one window of the screen's size, or
// side-by-side windows over a plane of the screen's size (the twins' differences).
TEST(GalleryPicturesTest, ALevelFillsTheScreenByItsWindowOrByThePlaneItsWindowsShare) {
  const testing_support::TempFolder folder;
  const struct {
    const char* name;
    const char* body;  // inside <level>; none: no document
    bool fills;
  } cases[] = {
      {"one_window", R"(<window0 position="0;0" dimensions="1024;768"/><plane0 dimensions="1024;768"/>)", true},
      {"wide_plane", R"(<window0 position="0;0" dimensions="1024;768"/><plane0 dimensions="2048;768"/>)", true},
      {"twins", R"(<window0 position="0;0" dimensions="512;584"/><window1 position="512;0" dimensions="512;584"/>)"
                R"(<plane0 dimensions="1024;768"/>)", true},
      {"twins_wide", R"(<window0 position="0;0" dimensions="512;584"/><window1 position="512;0" dimensions="512;584"/>)"
                     R"(<plane0 dimensions="2048;768"/>)", false},
      {"twins_no_plane", R"(<window0 position="0;0" dimensions="512;584"/><window1 position="512;0" dimensions="512;584"/>)",
       false},
      {"small_window", R"(<window0 position="0;0" dimensions="512;584"/><plane0 dimensions="1024;768"/>)", false},
      {"no_position", R"(<window0 dimensions="1024;768"/><plane0 dimensions="1024;768"/>)", false},
      {"missing", nullptr, false},
  };
  for (const auto& c : cases) {
    const std::string path = folder / (std::string(c.name) + ".xml");
    if (c.body != nullptr) std::ofstream(path) << "<?xml version=\"1.0\"?>\n<level>" << c.body << "</level>\n";
    logic::test::LogCapture log;
    EXPECT_EQ(level_document_fills_screen(path), c.fills) << c.name;
    EXPECT_EQ(log.has("Could not load window size"), c.body == nullptr || std::string(c.name) == "no_position")
        << c.name << log.text();
  }
  // The demo's own levels: every hidden-object room, the twins' included.
  for (const char* level : {"garden", "pier", "pantry", "study", "orchard", "cellar", "attic", "twins", "loft"}) {
    const std::string document = testing_support::RepositoryData() + "/logic/levels/" + level + "/" + level + ".xml";
    EXPECT_TRUE(level_document_fills_screen(document)) << level;
  }
}

}  // namespace
}  // namespace varok::game::gui
