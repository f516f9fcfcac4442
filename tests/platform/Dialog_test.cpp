/*
 * Runs modal dialogs from templates built byte by byte in memory and checks what the dialog
 * procedure, the front end and the caller each see. A template goes through Run into
 * dialog_box_indirect, RecordingProc logs the messages it gets into the recorder behind
 * g_recorder, and Script plays the user by answering each view with an action. The front end
 * handler and that pointer are global, so the fixture sets the pointer before each test and clears
 * both after it. The last test takes the default front end instead, with a shell script standing
 * in for zenity.
 */
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using namespace platform;
using testing_support::ScopedEnv;

namespace {

using Bytes = std::vector<uint8_t>;

// Writes a classic Windows dialog template in its binary layout. Calls append in order and check
// nothing, so Header must come first, followed by as many items as its count says.
class TemplateBytes {
 public:
  TemplateBytes& Word(uint16_t v) {
    // Low byte first, as templates are little-endian: 0x1234 is stored as 34 12.
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  TemplateBytes& Dword(uint32_t v) {
    return Word(static_cast<uint16_t>(v & 0xFFFF)).Word(static_cast<uint16_t>(v >> 16));
  }
  // UTF-16 units with a closing zero word, so an empty text still takes two bytes.
  TemplateBytes& Text(std::u16string_view text) {
    for (char16_t c : text) Word(c);
    return Word(0);
  }
  TemplateBytes& Rect(int x, int y, int cx, int cy) {
    // Coordinates are signed 16-bit values; the double cast keeps a negative one in two's
    // complement, so -1 becomes 0xFFFF.
    for (int v : {x, y, cx, cy}) Word(static_cast<uint16_t>(static_cast<int16_t>(v)));
    return *this;
  }
  // Each item starts on a 4-byte boundary counted from the start of the template, which here is
  // the start of the vector.
  TemplateBytes& Align() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  TemplateBytes& Header(uint16_t count, int cx, int cy, std::u16string_view title) {
    // DS_SETFONT promises a point size and a font name after the title; without the flag those
    // last two fields would be read as the start of an item. The zero words before the title mean
    // no menu and the default window class.
    return Dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU)
        .Dword(0)
        .Word(count)
        .Rect(10, 10, cx, cy)
        .Word(0)
        .Word(0)
        .Text(title)
        .Word(8)
        .Text(u"Tahoma");
  }
  // The word 0xFFFF announces that the class follows as an atom and not as text. The closing zero
  // says that the item has no creation data.
  TemplateBytes& Item(uint32_t style, int id, uint16_t atom, std::u16string_view title, int x = 5, int y = 5) {
    return Align()
        .Dword(style)
        .Dword(0)
        .Rect(x, y, 40, 16)
        .Word(static_cast<uint16_t>(id))
        .Word(0xFFFF)
        .Word(atom)
        .Text(title)
        .Word(0);
  }

  Bytes bytes;
};

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr int kEdit = 100;
constexpr int kList = 200;

// An edit, an OK button and a list box (its class given by name rather than by atom).
Bytes ThreeItems() {
  TemplateBytes t;
  t.Header(3, 200, 100, u"Three")
      .Item(kChild, kEdit, kEditAtom, u"start")
      .Item(kChild | BS_DEFPUSHBUTTON, kIdOk, kButtonAtom, u"Ok", 8, 40);
  // Written out by hand because Item can only give a class by atom. The lower-case name must still
  // be recognised, as Windows class names ignore case.
  t.Align()
      .Dword(kChild | LBS_NOTIFY)
      .Dword(WS_EX_CLIENTEDGE)
      .Rect(60, 5, 100, 80)
      .Word(kList)
      .Text(u"listbox")
      .Text(u"")
      .Word(0);
  return t.bytes;
}

Bytes EntryDialog() {
  // On a desktop this shape becomes a zenity text entry; its Cancel button is what lets a
  // cancelled entry arrive as a Cancel command.
  TemplateBytes t;
  t.Header(3, 200, 50, u"Jump")
      .Item(kChild, kEdit, kEditAtom, u"")
      .Item(kChild, kIdOk, kButtonAtom, u"Ok")
      .Item(kChild, kIdCancel, kButtonAtom, u"Cancel");
  return t.bytes;
}

Bytes ListDialog() {
  // With no buttons, a choice can only come back as a double click on the list, and a cancelled
  // one as a close.
  TemplateBytes t;
  t.Header(1, 200, 200, u"Pick").Item(kChild | LBS_NOTIFY, kList, kListBoxAtom, u"");
  return t.bytes;
}

// What the procedure saw, as lines; it fills the list and the edit as the dialog starts.
struct Recorder {
  std::vector<std::string> log;
  // Whether WM_CLOSE is reported as handled. When false, the close is left to the system and
  // endOnClose has no effect.
  bool handleClose = true;
  // Set to false while handleClose stays true, it gives a procedure that swallows the close and
  // leaves the dialog open.
  bool endOnClose = true;
  // Kept past the end of the dialog so that a test can try a handle that is no longer valid.
  DialogHandle handle = nullptr;
};
// RecordingProc is a plain function with no room for a context pointer, so it finds its recorder
// here; it has to be set before a dialog runs.
Recorder* g_recorder = nullptr;

intptr_t RecordingProc(DialogHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Recorder& r = *g_recorder;
  switch (message) {
    case WM_INITDIALOG:
      r.handle = dialog;
      r.log.push_back("init " + std::to_string(lParam));
      for (const char* text : {"alpha", "beta", "gamma"}) {
        int index = list_add_string(dialog, kList, text);
        // Data is 10, 20, 30 for indices 0, 1, 2, so a test can tell an item's data from its
        // index. EntryDialog has no list box, so there these calls name an item that doesn't
        // exist.
        list_set_item_data(dialog, kList, index, 10 * (index + 1));
      }
      return 1;
    case WM_COMMAND: {
      // WM_COMMAND packs the item's id in the low word and the notification code in the high word;
      // a button click has code 0.
      int id = static_cast<int>(low_word(wParam));
      unsigned code = high_word(wParam);
      std::string line = "command " + std::to_string(id) + "/" + std::to_string(code);
      if (code == LBN_DBLCLK) {
        int selected = list_selection(dialog, id);
        line += " data " + std::to_string(list_item_data(dialog, id, selected));
        // The item's data becomes the dialog's result: a double click on index 2 ends it with 30.
        end_dialog(dialog, list_item_data(dialog, id, selected));
      } else if (id == kIdOk) {
        line += " text " + get_dialog_item_text(dialog, kEdit, 100);
        end_dialog(dialog, kIdOk);
      } else if (id == kIdCancel) {
        end_dialog(dialog, kIdCancel);
      }
      r.log.push_back(line);
      return 1;
    }
    case WM_CLOSE:
      r.log.push_back("close");
      // 77 differs from the button ids and the list data, so this result can only come from a
      // handled close.
      if (r.endOnClose && r.handleClose) end_dialog(dialog, 77);
      // Returning 0 passes the close on, and the system's answer to that is a Cancel command,
      // which comes back into this procedure.
      return r.handleClose ? 1 : 0;
    default:
      return 0;
  }
}

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() { g_recorder = &recorder; }
  ~DialogTest() override {
    // A handler made by Script holds a pointer to this fixture, so it must be gone before the
    // fixture is.
    set_dialog_handler({});
    g_recorder = nullptr;
  }

  intptr_t Run(const Bytes& bytes, intptr_t param = 0) {
    // Passes the real length so that the reader can stop at the end of the bytes, which the
    // truncation test depends on.
    return dialog_box_indirect(bytes.data(), bytes.size(), kNoWindowId, RecordingProc, param);
  }
  // Answers with the actions in turn, then closes; keeps every view it was shown.
  void Script(std::vector<DialogAction> actions) {
    // The lambda owns its position in the list and moves it on with each view, so a new Script
    // starts from the first action. The views, in contrast, pile up over all scripts of a test.
    set_dialog_handler([this, actions, next = size_t{0}](const DialogView& view) mutable {
      views.push_back(view);
      return next < actions.size() ? actions[next++] : DialogAction::close();
    });
  }

  Recorder recorder;
  std::vector<DialogView> views;
  // No desktop: the default front end answers without asking anyone.
  ScopedEnv display{"DISPLAY", std::nullopt};
  ScopedEnv wayland{"WAYLAND_DISPLAY", std::nullopt};
};

}  // namespace

TEST_F(DialogTest, TheTemplateReachesTheFrontEndAsWritten) {
  Script({});
  EXPECT_EQ(Run(ThreeItems(), 1234), 77);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"init 1234", "close"}));
  ASSERT_EQ(views.size(), 1u);
  const DialogView& view = views[0];
  EXPECT_EQ(view.title, u"Three");
  EXPECT_EQ(view.font, u"Tahoma");
  EXPECT_EQ(view.point_size, 8);
  // 8 points make base units of 6 x 13 pixels: a dialog unit is a quarter and an eighth of them.
  EXPECT_EQ(view.client.width, 300);
  // In pixels, 200 units wide is 200 * 6 / 4 = 300, and 100 units high is 100 * 13 / 8 = 162.5,
  // cut to 162.
  EXPECT_EQ(view.client.height, 162);
  ASSERT_EQ(view.items.size(), 3u);
  EXPECT_EQ(view.items[0].item_class, DialogItemClass::Edit);
  EXPECT_EQ(view.items[0].id, kEdit);
  EXPECT_EQ(view.items[0].text, u"start");
  EXPECT_EQ(view.items[1].item_class, DialogItemClass::Button);
  EXPECT_EQ(view.items[1].class_name, u"Button");
  EXPECT_EQ(view.items[1].id, kIdOk);
  EXPECT_EQ(view.items[1].text, u"Ok");
  EXPECT_EQ(view.items[1].style, kChild | BS_DEFPUSHBUTTON);
  // The button's corner at 8, 40 units turns into 8 * 6 / 4 = 12 and 40 * 13 / 8 = 65 pixels.
  EXPECT_EQ(view.items[1].rect.x, 12);
  EXPECT_EQ(view.items[1].rect.y, 65);
  EXPECT_EQ(view.items[2].item_class, DialogItemClass::ListBox);
  EXPECT_EQ(view.items[2].id, kList);
  EXPECT_EQ(view.items[2].ex_style, WS_EX_CLIENTEDGE);
  // The template has no entries; RecordingProc added these during WM_INITDIALOG, so the front end
  // gets its view after that message.
  ASSERT_EQ(view.items[2].entries.size(), 3u);
  EXPECT_EQ(view.items[2].entries[1].text, u"beta");
  EXPECT_EQ(view.items[2].entries[1].data, 20);
}

TEST_F(DialogTest, ADamagedTemplateGivesMinusOneWithoutCallingTheProcedure) {
  Script({});
  const Bytes whole = ThreeItems();
  // Tries each length short of the full one, so every field is cut off once, down to the last
  // item's creation data word.
  for (size_t size = 0; size < whole.size(); ++size) {
    // A copy of just the truncated length, so that a read past its end is caught by the sanitizer.
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(Run(cut), -1) << size << " of " << whole.size() << " bytes";
  }
  Bytes extended = whole;
  // Version 1 and the signature 0xFFFF where the style would be.
  extended[0] = 1;
  extended[1] = 0;
  extended[2] = 0xFF;
  extended[3] = 0xFF;
  EXPECT_EQ(Run(extended), -1) << "the extended layout";
  // A whole template without a procedure is refused with the same -1.
  EXPECT_EQ(dialog_box_indirect(whole.data(), whole.size(), kNoWindowId, nullptr, 0), -1);
  EXPECT_TRUE(recorder.log.empty());
}

TEST_F(DialogTest, UserActionsArriveAsTheSystemSendsThem) {
  // Each row gives the user's actions, the messages they must turn into and the result. For
  // example, a double click on index 2 logs code 2 (LBN_DBLCLK) with data 10 * (2 + 1) = 30.
  struct Case {
    const char* name;
    std::vector<DialogAction> actions;
    bool handleClose;
    std::vector<std::string> log;
    intptr_t result;
  } cases[] = {
      {"typing then OK",
       {DialogAction::type(kEdit, u"hello"), DialogAction::click(kIdOk)},
       true,
       {"init 0", "command 1/0 text hello"},
       kIdOk},
      {"double click", {DialogAction::double_click(kList, 2)}, true, {"init 0", "command 200/2 data 30"}, 30},
      {"close", {DialogAction::close()}, true, {"init 0", "close"}, 77},
      {"a close left to the system is Cancel", {}, false, {"init 0", "close", "command 2/0"}, kIdCancel},
  };
  for (const Case& c : cases) {
    // Assigns into the same object, so g_recorder stays valid while the log and the flags start
    // afresh.
    recorder = Recorder{};
    recorder.handleClose = c.handleClose;
    Script(c.actions);
    EXPECT_EQ(Run(ThreeItems()), c.result) << c.name;
    EXPECT_EQ(recorder.log, c.log) << c.name;
  }
}

TEST_F(DialogTest, ItemOperationsWorkOnTheDialogsItems) {
  struct Seen {
    std::string cut;
    std::string cyrillic;
    int added = 0;
    int count = 0;
    intptr_t badData = 0;
    int avg = 0;
    int width = 0;
    bool unknownId = true;
    bool editIsNoList = true;
  } seen;
  // The procedure is passed as a plain function pointer, which a lambda with captures cannot
  // become, so it reaches the local results through this static.
  static Seen* out;
  out = &seen;
  auto proc = [](DialogHandle dialog, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    if (message != WM_INITDIALOG) return 0;
    // The limit of 4 includes the terminator, so "start" comes back as "sta".
    out->cut = get_dialog_item_text(dialog, kEdit, 4);
    set_dialog_item_text(dialog, kEdit, "\xC0\xE1");  // windows-1251 for "Аб"
    out->cyrillic = get_dialog_item_text(dialog, kEdit, 100);
    edit_select_all(dialog, kEdit);
    list_add_string(dialog, kList, "one");
    // Adding returns the new entry's index, so the second text gives 1 while the count is 2.
    out->added = list_add_string(dialog, kList, "two");
    out->count = list_count(dialog, kList);
    // With two entries, index 5 is out of range and must give kListError.
    out->badData = list_item_data(dialog, kList, 5);
    out->avg = dialog_average_char_width(dialog);
    // Four characters at the average width of 6 pixels come to 24.
    out->width = dialog_text_width(dialog, "abcd");
    out->unknownId = set_dialog_item_text(dialog, 999, "x");
    out->editIsNoList = list_add_string(dialog, kEdit, "x") == kListError;
    set_dialog_item_rect(dialog, kList, {1, 2, 3, 4});
    list_set_horizontal_extent(dialog, kList, 250);
    // Ends the dialog inside WM_INITDIALOG; dialog_box_indirect must then return 5 without asking
    // the front end.
    end_dialog(dialog, 5);
    return 1;
  };
  bool asked = false;
  set_dialog_handler([&](const DialogView&) {
    asked = true;
    return DialogAction::close();
  });
  const Bytes bytes = ThreeItems();
  EXPECT_EQ(dialog_box_indirect(bytes.data(), bytes.size(), kNoWindowId, proc, 0), 5);
  EXPECT_FALSE(asked) << "a dialog ended while starting is never shown";
  EXPECT_EQ(seen.cut, "sta");
  EXPECT_EQ(seen.cyrillic, "\xC0\xE1");
  EXPECT_EQ(seen.added, 1);
  EXPECT_EQ(seen.count, 2);
  EXPECT_EQ(seen.badData, kListError);
  EXPECT_EQ(seen.avg, 6);
  EXPECT_EQ(seen.width, 4 * seen.avg);
  EXPECT_FALSE(seen.unknownId);
  EXPECT_TRUE(seen.editIsNoList);

  // The same operations, now seen by a front end.
  auto show = [](DialogHandle dialog, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    if (message == WM_INITDIALOG) {
      set_dialog_item_text(dialog, kEdit, "\xC0\xE1");
      edit_select_all(dialog, kEdit);
      set_dialog_item_rect(dialog, kList, {1, 2, 3, 4});
      list_set_horizontal_extent(dialog, kList, 250);
    }
    if (message == WM_CLOSE) end_dialog(dialog, 0);
    return 1;
  };
  // Stays empty unless the front end is asked, so the assertion below stops the test before a
  // missing view is used.
  std::optional<DialogView> view;
  set_dialog_handler([&](const DialogView& v) {
    view = v;
    return DialogAction::close();
  });
  dialog_box_indirect(bytes.data(), bytes.size(), kNoWindowId, show, 0);
  ASSERT_TRUE(view);
  // The procedure speaks windows-1251 and the view UTF-16: byte C0 becomes U+0410 and E1 becomes
  // U+0431.
  EXPECT_EQ(view->items[0].text, u"\u0410\u0431");
  EXPECT_TRUE(view->items[0].text_selected);
  // The width stays 3, so rectangles set at run time are taken as they are, without the scaling
  // that template units get.
  EXPECT_EQ(view->items[2].rect.width, 3);
  EXPECT_EQ(view->items[2].horizontal_extent, 250);
}

TEST_F(DialogTest, AHandleIsRefusedOnceItsDialogHasEnded) {
  Script({});
  Run(ThreeItems());
  // A stale handle is recognised and answered with false or kListError, so code that kept one gets
  // an ordinary error.
  EXPECT_FALSE(end_dialog(recorder.handle, 1));
  EXPECT_EQ(list_count(recorder.handle, kList), kListError);
}

TEST_F(DialogTest, WithoutAFrontEndTheDialogIsClosed) {
  EXPECT_EQ(Run(ThreeItems()), 77);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"init 0", "close"}));

  // A procedure that ignores the close must not keep the program waiting for nobody.
  recorder = Recorder{};
  // WM_CLOSE is now reported as handled but the dialog stays open. With nobody there to act again,
  // the run ends itself with the Cancel id.
  recorder.endOnClose = false;
  EXPECT_EQ(Run(ThreeItems()), kIdCancel);
}

TEST_F(DialogTest, OnADesktopZenityAnswersForTheUser) {
  testing_support::TempFolder bin;
  const std::string argsFile = bin / "args";
  {
    // The inner block closes the stream, so the script is complete on disk before it is made
    // executable and run.
    std::ofstream script(bin / "zenity");
    // Writes its arguments one to a line, prints the prepared reply and exits with the prepared
    // status. It uses only shell builtins, because PATH will hold nothing but this folder.
    script << "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FAKE_ZENITY_ARGS\"\n"
              "printf '%s' \"$FAKE_ZENITY_REPLY\"\n"
              "exit \"$FAKE_ZENITY_EXIT\"\n";
  }
  std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
  // Serves as a PATH without zenity, so a copy installed on the machine can't answer in its place.
  testing_support::TempFolder empty;

  // Replies end in a newline, as a command prints them, and must arrive without it: "2:00\n"
  // becomes the text 2:00. For a list the reply is an index, so "1\n" picks the second entry with
  // data 20.
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reply;
    const char* exit;
    const char* videoDriver;  // nullptr: unset
    bool zenityInstalled;
    std::vector<std::string> log;
    const char* argument;  // one of the arguments zenity must get; nullptr: it must not run
  } cases[] = {
      {"entry answered",
       EntryDialog(),
       "2:00\n",
       "0",
       nullptr,
       true,
       {"init 0", "command 1/0 text 2:00"},
       "--entry-text="},
      {"entry cancelled", EntryDialog(), "", "1", nullptr, true, {"init 0", "command 2/0"}, "--entry"},
      {"list answered", ListDialog(), "1\n", "0", nullptr, true, {"init 0", "command 200/2 data 20"}, "--column=Pick"},
      {"list cancelled", ListDialog(), "", "1", nullptr, true, {"init 0", "close"}, "gamma"},
      {"offscreen video is no desktop", ListDialog(), "1\n", "0", "offscreen", true, {"init 0", "close"}, nullptr},
      {"no zenity installed", EntryDialog(), "x", "0", "x11", false, {"init 0", "close"}, nullptr},
  };
  // No display server is needed behind this name; it only has to be set for the machine to count
  // as a desktop.
  ScopedEnv desktop{"DISPLAY", ":99"};
  ScopedEnv argsVar{"FAKE_ZENITY_ARGS", argsFile};
  for (const Case& c : cases) {
    // Removes the previous case's arguments, so that a file found afterwards proves zenity ran in
    // this case.
    std::filesystem::remove(argsFile);
    recorder = Recorder{};
    ScopedEnv path{"PATH", c.zenityInstalled ? bin.path() : empty.path()};
    ScopedEnv reply{"FAKE_ZENITY_REPLY", c.reply};
    ScopedEnv exitCode{"FAKE_ZENITY_EXIT", c.exit};
    ScopedEnv driver{"SDL_VIDEODRIVER", c.videoDriver ? std::optional<std::string>(c.videoDriver) : std::nullopt};
    Run(c.bytes);
    EXPECT_EQ(recorder.log, c.log) << c.name;
    // If zenity didn't run there is no file, the stream fails to open and the list stays empty,
    // which is what rows with a null argument expect.
    std::ifstream in(argsFile);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    if (c.argument == nullptr) {
      EXPECT_TRUE(args.empty()) << c.name;
    } else {
      // Looks for a whole argument and not a part of one, so "--entry-text=" also shows that the
      // edit's empty text was passed on.
      EXPECT_NE(std::find(args.begin(), args.end(), c.argument), args.end()) << c.name << ": " << c.argument;
    }
  }
}
