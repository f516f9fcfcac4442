#include "Gui/screens/DiaryScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Gui/editor/GameScreensHost.h"
#include "Gui/screens/TestCampaignProgress.h"
#include "logic/LogCapture.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

using DiaryProgress = test::TestCampaignProgress;

constexpr const char* kPage = "menu/DiaryScreen/page_text";

class DiaryScreenTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  DiaryScreenTest() {
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
    for (const char* chapter : {"menu/DiaryScreen/chapter_0_button", "menu/DiaryScreen/chapter_1_button"})
      skin.values[{chapter, "position"}] = "0; 0";
    skin.values[{std::string(kPage) + "/font", "id"}] = "page";
    skin.fonts["page"] = &font;
    skin.positions[kPage] = {100, 100};
    player->set_campaign_progress(progress);
  }
  // Records of chapter 0 named by their texts; each text is kept under its own key.
  void File(const std::vector<std::u16string>& texts) {
    for (const std::u16string& text : texts) {
      const std::string key = "menu/diary/r" + std::to_string(skin.texts.size()) + "/@text";
      skin.texts[key] = text;
      progress->add_diary_record({key, 0});
    }
  }
  // The text area as high as the given text laid out in the page's font and width.
  void AreaFor(const std::u16string& text) {
    gleam::TextSpot probe;
    probe.set_font(&font);
    probe.set_dimensions({300, 1000});
    probe.set_text(text);
    skin.sizes[kPage] = {300, probe.text_extent().height};
  }
  std::shared_ptr<DiaryScreen> Make() {
    return std::make_shared<DiaryScreen>(system, [this] { return player; });
  }

  testing_support::SpotTestFont font;
  BasicScreen base{system, "base"};
  std::shared_ptr<DiaryProgress> progress = std::make_shared<DiaryProgress>();
  std::shared_ptr<core::CampaignPlayer> player = std::make_shared<core::CampaignPlayer>();
};

// A chapter opens on its last page of whole records, one empty line between two; the page buttons
// turn back and forth; a chapter without records leaves the page as it was; a record taller than
// the area stands alone on its page, and the chapter still opens.
TEST_F(DiaryScreenTest, PagesHoldWholeRecordsAndAChapterOpensOnItsLast) {
  enum Action { open0, open1, previous, next };
  struct Step {
    Action action;
    int first, after_last;
    std::u16string text;
    bool next_enabled, previous_enabled;
  };
  struct Case {
    const char* name;
    std::vector<std::u16string> records;
    std::u16string area;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"all fit", {u"a", u"b"}, u"a\n\nb", {{open0, 0, 2, u"a\n\nb", false, false}}},
      {"three with two per page",
       {u"a", u"b", u"c"},
       u"a\n\nb",
       {{open0, 2, 3, u"c", false, true}, {previous, 0, 2, u"a\n\nb", true, false}, {next, 2, 3, u"c", false, true}}},
      {"no records", {u"a"}, u"a\n\nb", {{open0, 0, 1, u"a", false, false}, {open1, 0, 0, u"a", false, false}}},
      {"a record taller than the area",
       {u"a", u"t\nt\nt\nt", u"c"},
       u"a\n\nb",
       {{open0, 2, 3, u"c", false, true},
        {previous, 1, 2, u"t\nt\nt\nt", true, true},
        {previous, 0, 1, u"a", true, false},
        {next, 1, 2, u"t\nt\nt\nt", true, true},
        {next, 2, 3, u"c", false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress = std::make_shared<DiaryProgress>();
    player->set_campaign_progress(progress);
    File(c.records);
    AreaFor(c.area);
    std::shared_ptr<DiaryScreen> screen = Make();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.action);
      if (step.action == open1) screen->open_chapter(1);
      if (step.action == previous) screen->previous_page();
      if (step.action == next) screen->next_page();
      EXPECT_EQ(screen->first_record(), step.first);
      EXPECT_EQ(screen->after_last_record(), step.after_last);
      EXPECT_EQ(screen->page_text().text(), step.text);
      EXPECT_EQ(screen->next_button().is_enabled(), step.next_enabled);
      EXPECT_EQ(screen->previous_button().is_enabled(), step.previous_enabled);
    }
  }
}

// Without chapter buttons nothing opens; without a player the diary is empty and says so; back
// (or Escape) pops the screen when it is on top.
TEST_F(DiaryScreenTest, WithoutChaptersOrPlayerTheDiaryIsEmptyAndBackLeaves) {
  logic::test::LogCapture log;
  skin.values.erase({"menu/DiaryScreen/chapter_0_button", "position"});
  auto no_chapters = Make();
  EXPECT_TRUE(log.has("EXPECT: нет chapters_buttons"));
  EXPECT_EQ(no_chapters->chapter(), -1);
  EXPECT_TRUE(no_chapters->chapter_buttons().empty());
  skin.values[{"menu/DiaryScreen/chapter_0_button", "position"}] = "0; 0";
  player = nullptr;
  auto screen = Make();
  EXPECT_TRUE(log.has("EXPECT: player()"));
  EXPECT_EQ(screen->after_last_record(), 0);
  system.push(*screen);
  system.calculate();
  ASSERT_EQ(system.top_screen(), screen.get());
  system.translate_message(platform::WM_KEYDOWN, 27, 0);
  system.calculate();
  EXPECT_EQ(system.top_screen(), &base);
}

}  // namespace
}  // namespace varok::game::gui
