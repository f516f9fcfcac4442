/*
 * These tests drive the list panel that lets the user pick files, against a real temporary folder.
 * A test opens the panel with a title and the wanted extensions, points it at the folder, then
 * clicks rows or presses keys and reads the answer, which holds either the chosen paths or
 * nothing. Other tests go through the platform's file chooser, which a panel serves once
 * installed: it keeps calling the installed step until the panel is answered or the step returns
 * false. That chooser is shared by the whole process, so installing and clearing it in the right
 * order matters.
 */
#include "Gui/editor/FileListPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/FileChooser.h"
#include "src/varok/gleam/InputEvents.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

namespace fs = std::filesystem;

// A folder with a subfolder, pictures of two spellings, a text and a hidden picture.
class FileListPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder / "sub");
    // Each stream is a temporary that closes its file at once. The subfolder has to exist by now,
    // or sub/c.png would silently not be created.
    for (const char* name : {"b.png", "a.PNG", "notes.txt", ".hidden.png", "sub/c.png"}) std::ofstream(folder / name) << "x";
    root.set_dimensions({1024, 768});
  }
  // The installed steps capture the fixture or a test's locals, so the process-wide handler is
  // cleared before those are gone.
  void TearDown() override { platform::set_file_chooser_handler({}); }
  // The row in the list as it stands now: opening or changing folder can move it, so ask again
  // after either. A missing name gives entries.size(), one past the last row.
  size_t index_of(const std::string& entry) const {
    const std::vector<std::string>& entries = panel.entries();
    return static_cast<size_t>(std::find(entries.begin(), entries.end(), entry) - entries.begin());
  }
  // A left click at the middle of a rectangle of the panel.
  void click(const math::Rect2<int>& r) { panel.on_left_down((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  // Members go in reverse order, so the panel is destroyed before the root it was built on.
  testing_support::TempFolder folder;
  gleam::Control root;
  FileListPanel panel{root};
};

TEST_F(FileListPanelTest, ListsSubfoldersThenTheFilesOfTheAskedKinds) {
  struct Case {
    std::vector<std::string> extensions;
    std::vector<std::string> entries;
  };
  // Extensions match whatever their case, so .png also lists a.PNG. An empty list admits files of
  // every kind but still not the hidden one, and a kind with no files leaves just the folders.
  for (const Case& c : {Case{{".png"}, {"../", "sub/", "a.PNG", "b.png"}},
                        Case{{".png", ".txt"}, {"../", "sub/", "a.PNG", "b.png", "notes.txt"}},
                        Case{{}, {"../", "sub/", "a.PNG", "b.png", "notes.txt"}}, Case{{".a3d"}, {"../", "sub/"}}}) {
    panel.open("Pictures", c.extensions);
    panel.set_folder(folder.path());
    EXPECT_EQ(panel.entries(), c.entries);
    // A folder that does not exist lists nothing at all, not even the way up.
    panel.set_folder(folder / "nowhere");
    EXPECT_TRUE(panel.entries().empty());
  }
}

TEST_F(FileListPanelTest, ClicksChooseAndLetGoInOrderAndEnterFolders) {
  panel.open("Pictures", {".png"});
  panel.set_folder(folder.path());
  EXPECT_TRUE(panel.is_visible());
  panel.click_entry(index_of("b.png"));
  panel.click_entry(index_of("a.PNG"));
  // The order is that of the clicks, not of the list, where a.PNG comes first.
  EXPECT_EQ(panel.chosen(), (std::vector<std::string>{folder / "b.png", folder / "a.PNG"}));
  // A second click on a chosen row lets it go and leaves the others chosen.
  panel.click_entry(index_of("b.png"));
  EXPECT_EQ(panel.chosen(), (std::vector<std::string>{folder / "a.PNG"}));
  panel.click_entry(index_of("sub/"));
  EXPECT_EQ(panel.folder(), folder / "sub");
  EXPECT_EQ(panel.entries(), (std::vector<std::string>{"../", "c.png"}));
  panel.click_entry(index_of("c.png"));
  panel.click_entry(index_of("../"));
  // Compared as paths, so that a doubled separator left by going up does not count as a
  // difference.
  EXPECT_EQ(fs::path(panel.folder()), fs::path(folder.path()));
  // A row past the end of the list is ignored: the choice below is unchanged by it.
  panel.click_entry(99);
  panel.press_ok();
  ASSERT_TRUE(panel.answered());
  // The choice outlives changes of folder: a.PNG was chosen before entering sub and c.png inside
  // it.
  EXPECT_EQ(panel.answer(), (std::vector<std::string>{folder / "a.PNG", folder / "sub/c.png"}));
}

TEST_F(FileListPanelTest, CancelAndAnEmptyOkChooseNothing) {
  for (const bool cancel : {true, false}) {
    panel.open("Pictures", {".png"});
    panel.set_folder(folder.path());
    if (cancel) {
      panel.click_entry(index_of("b.png"));
      panel.press_cancel();
    } else {
      // This round reuses the panel cancelled in the round before, so the b.png chosen there must
      // not come back as an answer.
      panel.press_ok();
    }
    EXPECT_TRUE(panel.answered());
    EXPECT_FALSE(panel.answer().has_value()) << cancel;
  }
}

// The developer's clicks arrive while the program runs its loop; the loop's end answers too.
TEST_F(FileListPanelTest, TheChooserRunsTheProgramUntilAnswered) {
  panel.install_as_chooser([this] {
    // The first call only moves the panel to the test's folder and lets the loop go on; the second
    // finds it there, chooses b.png and presses OK.
    if (panel.folder() != folder.path()) {
      panel.set_folder(folder.path());
      return true;
    }
    const int row = static_cast<int>(index_of("b.png"));
    click(panel.entry_rect(row));
    click(panel.ok_rect());
    return true;
  });
  EXPECT_EQ(platform::choose_files("Objects from images", {".png", ".jpg"}),
            (std::vector<std::string>{folder / "b.png"}));
  EXPECT_FALSE(panel.is_visible());
  int steps = 0;
  // The step returns true on calls 1 and 2 and false on call 3, which ends the wait with nothing
  // chosen.
  panel.install_as_chooser([&steps] { return ++steps < 3; });
  EXPECT_FALSE(platform::choose_files("Animation", {".a3d"}).has_value());
  EXPECT_EQ(steps, 3);
  panel.install_as_chooser([this] {
    click(panel.cancel_rect());
    return true;
  });
  EXPECT_FALSE(platform::choose_files("Animation", {".a3d"}).has_value());
  {
    FileListPanel gone(root);
    // This step neither answers nor ends the loop, so the call below could not return if it were
    // still being run.
    gone.install_as_chooser([] { return true; });
  }
  // The chooser went with its panel: nobody is there to choose.
  EXPECT_FALSE(platform::choose_files("Animation", {".a3d"}).has_value());
}

// Every play field of the developer's setup installs its panel as the chooser. One that goes after a
// newer one was built (the backdrop popped after the next level's play field came) leaves the
// newer one's chooser in place; the newest going leaves nobody to choose.
TEST_F(FileListPanelTest, APanelThatGoesTakesOnlyItsOwnChooserAway) {
  auto older = std::make_unique<FileListPanel>(root);
  auto newer = std::make_unique<FileListPanel>(root);
  std::vector<std::string> asked;
  older->install_as_chooser([&asked] {
    asked.push_back("older");
    // Returning false ends the wait after one call, so each choice adds a single name to the list.
    return false;
  });
  newer->install_as_chooser([&asked] {
    asked.push_back("newer");
    return false;
  });
  older.reset();
  EXPECT_FALSE(platform::choose_files("Objects from images", {".png"}).has_value());
  EXPECT_EQ(asked, std::vector<std::string>{"newer"}) << "the newer play field's chooser answers";
  newer.reset();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::choose_files("Objects from images", {".png"}).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[file chooser] Objects from images: nobody to choose, cancelled\n");
  // Still the one entry from before: with both panels gone, neither step ran.
  EXPECT_EQ(asked.size(), 1u);
}

// While shown it takes every key first; Enter is OK and Escape Cancel. Hidden, it takes none.
TEST_F(FileListPanelTest, KeysGoToTheOpenPanelAlone) {
  gleam::Input input;
  const gleam::KeyPressEvent v(input, 'V', false);
  gleam::CaptureResult hidden;
  panel.accept_event(hidden, v);
  EXPECT_FALSE(hidden.get());
  struct Case {
    int key;
    bool answered;
    bool files;
  };
  // V is swallowed without answering. Enter answers with the chosen b.png, while Escape answers
  // with nothing although the same file is chosen.
  for (const Case& c : {Case{'V', false, false}, Case{0x0D, true, true}, Case{0x1B, true, false}}) {
    panel.open("Pictures", {".png"});
    panel.set_folder(folder.path());
    panel.click_entry(index_of("b.png"));
    const gleam::KeyPressEvent key(input, c.key, false);
    gleam::CaptureResult taken;
    panel.accept_event(taken, key);
    EXPECT_TRUE(taken.get());
    gleam::ProcessResult used;
    panel.process_event(used, key);
    EXPECT_TRUE(used.get()) << c.key;
    EXPECT_EQ(panel.answered(), c.answered) << c.key;
    if (c.answered) EXPECT_EQ(panel.answer().has_value(), c.files) << c.key;
  }
}

// Every row, the field and the buttons lie inside the panel and apart; a chosen row is drawn
// in the highlight colour.
TEST_F(FileListPanelTest, LayoutAndTheChosenRow) {
  // The panel's rectangles are relative to its own top left corner, so they are held against 0 and
  // its size.
  const auto within = [](const math::Rect2<int>& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= FileListPanel::kWidth && r.bottom <= FileListPanel::kHeight;
  };
  EXPECT_TRUE(within(panel.field_rect()));
  EXPECT_TRUE(within(panel.ok_rect()));
  EXPECT_TRUE(within(panel.cancel_rect()));
  EXPECT_LE(panel.ok_rect().right, panel.cancel_rect().left);
  EXPECT_LE(panel.field_rect().bottom, panel.entry_rect(0).top);
  EXPECT_TRUE(within(panel.entry_rect(FileListPanel::kRows - 1)));
  EXPECT_LE(panel.entry_rect(FileListPanel::kRows - 1).bottom, panel.ok_rect().top);

  panel.open("Pictures", {".png"});
  panel.set_folder(folder.path());
  const size_t row = index_of("b.png");
  panel.click_entry(row);
  Gleam::MemoryImage frame;
  frame.CreateBlank(FileListPanel::kWidth, FileListPanel::kHeight);
  Gleam::Graphics g(&frame);
  panel.on_draw(g);
  // The list is ../, sub/, a.PNG, b.png, so the chosen row is 3 and the plain one compared with it
  // is 2.
  const math::Rect2<int> chosen = panel.entry_rect(static_cast<int>(row));
  const math::Rect2<int> other = panel.entry_rect(static_cast<int>(index_of("a.PNG")));
  // Pixels lie row by row, kWidth to a row; the mask drops the alpha byte so that colour alone is
  // compared.
  const auto pixel = [&frame](int x, int y) { return frame.GetBits()[y * FileListPanel::kWidth + x] & 0xFFFFFF; };
  EXPECT_EQ(pixel(chosen.right - 3, chosen.top + 1), 0x316AC5u);
  EXPECT_EQ(pixel(other.right - 3, other.top + 1), 0xFFFFFFu);
}

}  // namespace
}  // namespace varok::game::gui
