/*
 * Checks how GleamAppBase shows and removes dialogs, opens message boxes and writes its error log.
 * DialogsTest moves the process into a temporary folder and installs a box handler that records a
 * call and returns a chosen answer, while DialogApp makes dialogs that report their own deletion.
 * A test drives the application, then reads those records, the widget manager or ScrError.txt. A
 * replaced dialog is deleted later, so tests run DeleteDeferredObjects before counting deletions.
 * One box test also needs headless windows over a fake DirectDraw.
 */
#include "framework/app/GleamAppBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Dialog.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "support/FakeDirectDraw.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace fs = std::filesystem;
using Gleam::Dialog;
using Gleam::GleamAppBase;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// A dialog whose preferred height needs no fonts, and that says when it is deleted.
class FixedDialog : public Dialog {
 public:
  FixedDialog(int id, bool isModal, std::vector<int>* deletions)
      : Dialog(nullptr, nullptr, id, isModal, u"Header", u"Lines", u"Footer", 2), deleted(deletions) {}
  ~FixedDialog() override {
    if (deleted != nullptr) deleted->push_back(dialogId);
  }
  // Answers 120 for any width and notes the width asked for, so layout can be checked exactly; -1
  // in askedWidth means layout never asked.
  int GetPreferredHeight(int forWidth) override {
    askedWidth = forWidth;
    return 120;
  }

  std::vector<int>* deleted;
  int askedWidth = -1;
};

class DialogApp : public GleamAppBase {
 public:
  DialogApp() {
    width = 1024;
    height = 768;
    GetWidgetManager()->SetMouseMapping(Gleam::Rect(0, 0, width, height), Gleam::Rect(0, 0, width, height));
  }
  // The dialogs' destructors write to the deleted vector, a member of this class that goes before
  // the base class is torn down. Both calls must therefore run in this body; the second also takes
  // dialogs still waiting from an earlier removal.
  ~DialogApp() override {
    DeleteAllDialogs();
    DeleteDeferredObjects();
  }

  // Replaces the factory behind ShowDialog. Returning nothing but a FixedDialog is what makes the
  // cast in Show valid.
  Dialog* MakeDialog(int dialogId, bool modal, const std::u16string&, const std::u16string&, const std::u16string&,
                     int) override {
    return new FixedDialog(dialogId, modal, &deleted);
  }
  void OnModalDialogOpened() override { modalEvents.push_back("opened"); }
  void OnModalDialogClosed() override { modalEvents.push_back("closed"); }
  void OnButtonPress(int id) override { pressed.push_back(id); }
  void OnButtonDepress(int id) override { released.push_back(id); }

  FixedDialog* Show(int id, bool modal = false) {
    return static_cast<FixedDialog*>(ShowDialog(id, modal, u"Header", u"Lines", u"Footer", 2));
  }
  bool InManager(Gleam::Widget* widget) { return GetWidgetManager()->HasWidget(widget); }

  std::vector<int> deleted;
  std::vector<std::string> modalEvents;
  std::vector<int> pressed;
  std::vector<int> released;
};

struct BoxCall {
  std::string text;
  std::string caption;
  unsigned type;
};

class DialogsTest : public ::testing::Test {
 protected:
  // The handler captures this fixture, so the destructor has to take it out again. It copies the
  // texts, as it receives only views.
  DialogsTest() {
    platform::set_current_folder(temp.path());
    platform::set_message_box_handler([this](std::string_view text, std::string_view caption, unsigned type) {
      boxes.push_back({std::string(text), std::string(caption), type});
      if (onBox) onBox();
      return answer;
    });
  }
  ~DialogsTest() override {
    platform::set_message_box_handler({});
    platform::set_current_folder(folder);
  }

  testing_support::TempFolder temp;
  // Initialised before the constructor body changes the folder, so it holds the one to go back to.
  std::string folder = platform::current_folder();
  std::vector<BoxCall> boxes;
  std::function<void()> onBox;
  int answer = platform::kIdOk;
};

}  // namespace

// --- Dialogs ---

TEST_F(DialogsTest, ShowingAnIdAgainReplacesTheDialogShownUnderIt) {
  DialogApp app;
  FixedDialog* first = app.Show(5);
  FixedDialog* second = app.Show(5);
  // The first dialog is still alive here, so the two addresses must differ.
  ASSERT_NE(first, second);
  EXPECT_EQ(app.GetDialog(5), second);
  EXPECT_EQ(app.GetDialogCount(), 1);
  EXPECT_FALSE(app.InManager(first));
  EXPECT_TRUE(app.InManager(second));
  // The old one may still be answering a click: it goes with the next deletion pass.
  EXPECT_THAT(app.deleted, IsEmpty());
  app.DeleteDeferredObjects();
  EXPECT_THAT(app.deleted, ElementsAre(5));
}

// The width is half the application's and the top edge a fifth of its height, both rounded down.
// For 641 by 480 that is 641 / 2 = 320 wide, (641 - 320) / 2 = 160 from the left and 480 / 5 = 96
// down; for 768 the top is 153.6, cut to 153.
TEST_F(DialogsTest, ADialogWithoutAWidthIsCentredInTheUpperPartOfTheApplication) {
  struct Case {
    int appWidth, appHeight;
    Gleam::Rect placed;
  } cases[] = {
      {1024, 768, {256, 153, 512, 120}},
      {641, 480, {160, 96, 320, 120}},
  };
  for (const Case& c : cases) {
    DialogApp app;
    app.width = c.appWidth;
    app.height = c.appHeight;
    FixedDialog* dialog = app.Show(1);
    EXPECT_EQ(dialog->GetRect(), c.placed) << c.appWidth;
    EXPECT_EQ(dialog->askedWidth, c.placed.width) << c.appWidth;
  }
}

// A width of its own marks a dialog as already laid out: AddDialog neither moves it nor asks its
// height.
TEST_F(DialogsTest, ADialogThatHasASizeKeepsItsPlace) {
  DialogApp app;
  auto* dialog = new FixedDialog(3, false, &app.deleted);
  dialog->Resize(10, 20, 300, 100);
  app.AddDialog(3, dialog);
  EXPECT_EQ(dialog->GetRect(), Gleam::Rect(10, 20, 300, 100));
  EXPECT_EQ(dialog->askedWidth, -1);
}

// Removing the upper modal dialog must bring the lower one back as the modal base. Dialog 9 isn't
// modal, so it leaves the base null when shown and adds no event when removed.
TEST_F(DialogsTest, ModalDialogsStackTheirLayersAndTakeThemAlongWhenRemoved) {
  DialogApp app;
  Gleam::WidgetManager& widgets = *app.GetWidgetManager();
  app.Show(9);
  EXPECT_EQ(widgets.baseModalWidget, nullptr);
  FixedDialog* lower = app.Show(1, true);
  FixedDialog* upper = app.Show(2, true);
  EXPECT_EQ(widgets.baseModalWidget, upper);
  EXPECT_EQ(widgets.modalLayers.size(), 2u);
  EXPECT_TRUE(app.RemoveDialogById(2));
  EXPECT_EQ(widgets.baseModalWidget, lower);
  EXPECT_TRUE(app.RemoveDialogById(1));
  EXPECT_EQ(widgets.baseModalWidget, nullptr);
  EXPECT_THAT(widgets.modalLayers, IsEmpty());
  EXPECT_TRUE(app.RemoveDialogById(9));
  EXPECT_THAT(app.modalEvents, ElementsAre("opened", "opened", "closed", "closed"));
}

// Deleting implies leaving the manager, so the third row ends outside it though removeWidget is
// false. With both flags false the id is forgotten but the widget stays.
TEST_F(DialogsTest, RemovingTakesTheDialogOutOfTheManagerOrDeletesItAsAsked) {
  struct Case {
    bool removeWidget, deleteWidget;
    bool inManager, deleted;
  } cases[] = {
      {false, false, true, false},
      {true, false, false, false},
      {false, true, false, true},
      {true, true, false, true},
  };
  for (const Case& c : cases) {
    DialogApp app;
    FixedDialog* dialog = app.Show(4);
    EXPECT_TRUE(app.RemoveDialog(4, c.removeWidget, c.deleteWidget));
    EXPECT_EQ(app.GetDialog(4), nullptr);
    EXPECT_EQ(app.GetDialogCount(), 0);
    app.DeleteDeferredObjects();
    EXPECT_EQ(app.deleted.size(), c.deleted ? 1u : 0u) << c.removeWidget << c.deleteWidget;
    // A deleted dialog's pointer dangles, so the checks below are for kept ones.
    if (c.deleted) continue;
    EXPECT_EQ(app.InManager(dialog), c.inManager) << c.removeWidget << c.deleteWidget;
    // Not deleted: it is the caller's again.
    app.GetWidgetManager()->RemoveWidget(dialog);
    delete dialog;
  }
}

TEST_F(DialogsTest, AnUnknownIdIsAnsweredWithNothing) {
  DialogApp app;
  app.Show(1);
  EXPECT_EQ(app.GetDialog(2), nullptr);
  EXPECT_FALSE(app.RemoveDialog(2, true, true));
  EXPECT_FALSE(app.RemoveDialogById(2));
  EXPECT_EQ(app.GetDialogCount(), 1);
}

// Adding under a taken id drops the dialog shown there. Here that is the same object, so without a
// check it would be queued for deletion while in use, or its modal layer pushed twice.
TEST_F(DialogsTest, AddingTheDialogShownUnderItsIdAgainKeepsIt) {
  DialogApp app;
  FixedDialog* dialog = app.Show(6, true);
  app.AddDialog(6, dialog);
  app.AddDialogWidget(dialog);
  app.DeleteDeferredObjects();
  EXPECT_THAT(app.deleted, IsEmpty());
  EXPECT_EQ(app.GetDialog(6), dialog);
  EXPECT_TRUE(app.InManager(dialog));
  EXPECT_EQ(app.GetWidgetManager()->modalLayers.size(), 1u);
}

TEST_F(DialogsTest, TheWidgetFormsUseTheDialogsOwnId) {
  DialogApp app;
  auto* dialog = new FixedDialog(12, false, &app.deleted);
  app.AddDialogWidget(dialog);
  EXPECT_EQ(app.GetDialog(12), dialog);
  EXPECT_TRUE(app.RemoveDialogWidget(dialog));
  EXPECT_FALSE(app.InManager(dialog));
  app.DeleteDeferredObjects();
  EXPECT_THAT(app.deleted, ElementsAre(12));
}

TEST_F(DialogsTest, TheButtonsOfAMadeDialogReachTheApplicationAsButtonIds) {
  DialogApp app;
  // The qualified call bypasses the override and makes the real dialog. It is never added to the
  // application, so the test owns it.
  std::unique_ptr<Dialog> dialog(app.GleamAppBase::MakeDialog(5, true, u"Quit?", u"", u"", 2));
  EXPECT_EQ(dialog->width, 0);
  EXPECT_TRUE(dialog->IsModal());
  EXPECT_EQ(dialog->result, Dialog::kNoResult);
  dialog->OnButtonPress(Dialog::kFirstButtonId);
  dialog->OnButtonDepress(Dialog::kFirstButtonId);
  dialog->OnButtonPress(Dialog::kSecondButtonId);
  dialog->OnButtonDepress(Dialog::kSecondButtonId);
  // The first button arrives as 2000 plus the dialog's id and the second as 3000 plus it: 2005 and
  // 3005 for id 5.
  EXPECT_THAT(app.pressed, ElementsAre(2005, 3005));
  EXPECT_THAT(app.released, ElementsAre(2005, 3005));
  EXPECT_EQ(dialog->result, Dialog::kSecondButtonId);
}

// Dialogs 3 and 1 must go in id order, not in the order shown, and without a deferred pass. Dialog
// 2 reports to a vector that outlives the application, so a second deletion during teardown would
// show.
TEST_F(DialogsTest, AllDialogsGoAtOnceWithTheApplication) {
  std::vector<int> deleted;
  {
    DialogApp app;
    app.Show(3);
    app.Show(1, true);
    auto* kept = new FixedDialog(2, false, &deleted);
    app.AddDialog(2, kept);
    app.DeleteAllDialogs();
    EXPECT_EQ(app.GetDialogCount(), 0);
    EXPECT_THAT(app.GetWidgetManager()->children, IsEmpty());
    EXPECT_THAT(app.deleted, ElementsAre(1, 3));
  }
  EXPECT_THAT(deleted, ElementsAre(2));
}

// --- System boxes ---

TEST_F(DialogsTest, BoxesShowTheirTextsInUtf8) {
  DialogApp app;
  answer = platform::kIdNo;
  // "Life" in the program's ANSI code page.
  EXPECT_EQ(app.ShowMessageBoxA("\xC6\xE8\xE7\xED\xFC", "Caption", platform::kMbYesNo), platform::kIdNo);
  EXPECT_EQ(app.ShowMessageBoxW(u"\u03A9 \u0416", u"\u00C5 caption", platform::kMbOkCancel), platform::kIdNo);
  // Sent before FATAL_ERROR has a string, so it gets the built-in caption; the two fatal errors
  // after it get the translated one.
  app.ShowFatalErrorA("Out of memory");
  app.SetString("FATAL_ERROR", u"\u041E\u0428\u0418\u0411\u041A\u0410");
  app.ShowFatalErrorW(u"Disk \u2116 2");
  app.ShowFatalErrorA("Disk 3");
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, "\u0416\u0438\u0437\u043D\u044C");
  EXPECT_EQ(boxes[0].caption, "Caption");
  EXPECT_EQ(boxes[0].type, platform::kMbYesNo);
  EXPECT_EQ(boxes[1].text, "\u03A9 \u0416");
  EXPECT_EQ(boxes[1].caption, "\u00C5 caption");
  EXPECT_EQ(boxes[2].text, "Out of memory");
  EXPECT_EQ(boxes[2].caption, "FATAL ERROR");
  EXPECT_EQ(boxes[2].type, platform::kMbIconError);
  // A translated caption reaches both forms whole.
  EXPECT_EQ(boxes[3].text, "Disk \u2116 2");
  EXPECT_EQ(boxes[3].caption, "\u041E\u0428\u0418\u0411\u041A\u0410");
  EXPECT_EQ(boxes[4].caption, "\u041E\u0428\u0418\u0411\u041A\u0410");
}

TEST_F(DialogsTest, FatalErrorsShowNothingOnceShuttingDown) {
  DialogApp app;
  app.Shutdown();
  app.ShowFatalErrorA("late");
  app.ShowFatalErrorW(u"late");
  EXPECT_THAT(boxes, IsEmpty());
  // Ordinary boxes still ask.
  app.ShowMessageBoxA("Save?", "Game", platform::kMbYesNo);
  EXPECT_EQ(boxes.size(), 1u);
}

namespace {

class PressableWidget : public Gleam::Widget {
 public:
  void MouseUp(int mouseX, int mouseY, int button, int clickCount) override {
    ups.push_back(button);
    Widget::MouseUp(mouseX, mouseY, button, clickCount);
  }
  std::vector<int> ups;
};

}  // namespace

// The key and the mouse button are held when the box opens, so the application must clear both
// itself. The widget learns of it through an ordinary MouseUp, expected once with button 0.
TEST_F(DialogsTest, AfterABoxTheKeysAreUpAndTheHeldButtonsReleased) {
  DialogApp app;
  Gleam::WidgetManager& widgets = *app.GetWidgetManager();
  PressableWidget widget;
  widget.Resize(0, 0, 100, 100);
  widgets.AddWidget(&widget);
  widgets.OnKeyDown('A');
  widgets.OnMouseDown(10, 10, 1);
  ASSERT_NE(widgets.heldOnCapture, 0);
  ASSERT_TRUE(widgets.keyDown['A']);

  // The box takes the releases: the widgets never see them.
  app.ShowMessageBoxA("Paused", "Game", platform::kMbOk);
  EXPECT_FALSE(widgets.keyDown['A']);
  EXPECT_EQ(widgets.heldOnCapture, 0);
  EXPECT_THAT(widget.ups, ElementsAre(0));
  // The widget is on the stack and is destroyed before app, so the manager must let go of it here.
  widgets.RemoveWidget(&widget);
}

namespace {

// The drivers are set in the environment before SetUp first asks for video. Messages left in the
// queue are cleared so the next test doesn't get them.
class FullScreenTest : public DialogsTest {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  }
  void TearDown() override { platform::clear_messages(); }
};

class DisplayApp : public DialogApp {
 public:
  // The fake library must be in place before a window is created. It logs its calls in script,
  // which has to outlive the application.
  explicit DisplayApp(testing_support::FakeDisplayScript& script) {
    RegisterWindowClasses();
    SetDirectDrawLibrary(testing_support::MakeFakeLibrary(script));
    width = 640;
    height = 480;
    want3D = false;
  }
  ~DisplayApp() override {
    DestroyAppWindow(GetMainWindow());
    DestroyAppWindow(GetInvisibleWindow());
  }
};

}  // namespace

// In exclusive full screen the page on display may not be the one GDI draws to, so a box could
// open unseen; FlipToGDISurface brings that page up. In a window the call must be absent.
TEST_F(FullScreenTest, InFullScreenABoxShowsOverTheSystemsSurface) {
  for (bool windowed : {false, true}) {
    testing_support::FakeDisplayScript script;
    DisplayApp app(script);
    app.windowedWanted = windowed;
    app.CreateMainWindow();
    ASSERT_EQ(app.IsWindowedNow(), windowed);
    // Drops the calls made by the display set-up, leaving those of the box.
    script.calls.clear();
    bool markedDuringBox = false;
    onBox = [&] { markedDuringBox = app.IsSystemPopupShowing(); };
    app.ShowMessageBoxW(u"Quit?", u"Game", platform::kMbYesNo);
    EXPECT_EQ(markedDuringBox, !windowed);
    EXPECT_FALSE(app.IsSystemPopupShowing());
    if (windowed) {
      EXPECT_THAT(script.calls, Not(Contains("FlipToGDISurface")));
    } else {
      EXPECT_THAT(script.calls, Contains("FlipToGDISurface"));
    }
  }
}

// --- Error log ---

namespace {

class FixedClock : public platform::Clock {
 public:
  uint32_t tick_count_ms() override { return 4242; }
  int64_t performance_counter() override { return 0; }
  int64_t performance_frequency() override { return 1000; }
  void sleep_ms(uint32_t) override {}
};

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// A run is one application object, not one process: the second object starts the file again, so
// "third" stands alone. A line holds the text, the time of day and the clock's tick count, such as
// "first 12:34:56 4242".
TEST_F(DialogsTest, TheFirstLineOfARunReplacesTheOldLogAndLaterLinesFollowIt) {
  FixedClock clock;
  platform::set_clock(&clock);
  std::ofstream(temp / "ScrError.txt") << "from the run before\n";
  {
    DialogApp app;
    app.AppendErrorLog("first");
    app.AppendErrorLog("second");
  }
  const char* stamp = " [0-2][0-9]:[0-5][0-9]:[0-6][0-9] 4242";
  std::vector<std::string> lines = Lines(temp / "ScrError.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], ::testing::MatchesRegex(std::string("first") + stamp));
  EXPECT_THAT(lines[1], ::testing::MatchesRegex(std::string("second") + stamp));
  {
    DialogApp app;
    app.AppendErrorLog("third");
  }
  lines = Lines(temp / "ScrError.txt");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::MatchesRegex(std::string("third") + stamp));
  // The clock is a local, so the platform must drop its pointer before the test returns.
  platform::set_clock(nullptr);
}

// The folder the program runs in may be shared or read-only: an application with a per-user
// folder keeps its log there (made when missing), and writes nothing where it runs.
TEST_F(DialogsTest, TheLogGoesIntoThePerUserFolder) {
  testing_support::TempFolder user;
  testing_support::UserFolders folders(user);
  Gleam::SetAppDataFolder("\\Vantorel41\\Product\\publisher\\");
  {
    DialogApp app;
    app.AppendErrorLog("first");
    app.AppendErrorLog("second");
  }
  // The setting is global. It is put back before the assertion, which would leave the test early
  // on failure.
  Gleam::SetAppDataFolder("");
  const std::vector<std::string> lines = Lines(user / "data/Vantorel41/Product/publisher/ScrError.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("first "));
  EXPECT_THAT(lines[1], ::testing::StartsWith("second "));
  EXPECT_FALSE(fs::exists(temp / "ScrError.txt"));
}

// A folder with the log's name keeps the file from being opened. Two lines are sent because the
// first replaces the log and the second appends.
TEST_F(DialogsTest, ALogThatCannotBeWrittenIsLeftAlone) {
  fs::create_directory(temp / "ScrError.txt");
  DialogApp app;
  app.AppendErrorLog("first");
  app.AppendErrorLog("second");
  EXPECT_TRUE(fs::is_directory(temp / "ScrError.txt"));
  EXPECT_TRUE(fs::is_empty(temp / "ScrError.txt"));
}

// No box opens in this mode: the call returns kIdOk, even with yes and no offered, and the text
// goes to the log. There U+0416 becomes byte C6 and U+00E9 byte E9.
TEST_F(DialogsTest, InScreenSaverModeWideTextBeyondLatinStillReachesTheLog) {
  DialogApp app;
  app.screenSaverMode = true;
  EXPECT_EQ(app.ShowMessageBoxW(u"\u0416 file missing", u"Error", platform::kMbYesNo), platform::kIdOk);
  app.ShowFatalErrorW(u"caf\u00E9");
  EXPECT_THAT(boxes, IsEmpty());
  std::vector<std::string> lines = Lines(temp / "ScrError.txt");
  ASSERT_EQ(lines.size(), 2u);
  // Narrow text is kept in the program's ANSI code page.
  EXPECT_THAT(lines[0], ::testing::StartsWith("\xC6 file missing "));
  EXPECT_THAT(lines[1], ::testing::StartsWith("caf\xE9 "));
}
