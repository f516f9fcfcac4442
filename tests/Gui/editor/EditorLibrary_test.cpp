/*
 * Checks how EditorLibrary drives a dialog module that a loader hands it, using a fake module
 * instead of a real library. The loader and the module both write to one LibraryRecord owned by
 * the test, so load counts, call order and the callbacks pointer can be read back after the
 * library has acted. Test cases vary which entries the module claims to have and what it answers
 * when asked if it is inited.
 */
#include "Gui/editor/EditorLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Gui/editor/EditorCallbacks.h"
#include "logic/LogCapture.h"

namespace varok::game::gui {
namespace {

// What the bridge did to its library.
struct LibraryRecord {
  std::vector<std::string> calls;
  int loads = 0;
  bool inited = true;
  std::set<std::string> missing;
  // Stays null unless init runs, which is how a test can tell that callbacks were never handed
  // over.
  EditorCallbacks* given = nullptr;
};

class RecordingModule : public EditorDialogModule {
 public:
  explicit RecordingModule(LibraryRecord& record) : m_record(record) {}
  // Entries count as present unless listed in missing, so an empty set means a complete module.
  bool has_entry(const std::string& name) const override { return m_record.missing.count(name) == 0; }
  void init_editor_dialog(EditorCallbacks* callbacks) override {
    m_record.calls.push_back("init");
    m_record.given = callbacks;
  }
  void show_editor_dialog() override { m_record.calls.push_back("show"); }
  void hide_editor_dialog() override { m_record.calls.push_back("hide"); }
  bool inited_editor_dialog() override {
    m_record.calls.push_back("inited");
    return m_record.inited;
  }

 private:
  // Held by reference, so the record must outlive the module; the tests declare it before the
  // library, which makes it be destroyed after it.
  LibraryRecord& m_record;
};

EditorDialogLoader recording_loader(LibraryRecord& record) {
  return [&record](const std::string& name) -> std::unique_ptr<EditorDialogModule> {
    // Counted before the name check, so a request for a wrong name still shows up in loads.
    ++record.loads;
    if (name != "editor") return nullptr;
    return std::make_unique<RecordingModule>(record);
  };
}

TEST(EditorLibraryTest, TheLibraryIsLoadedAndInitialisedOnceAndShowsAndHidesItsDialog) {
  struct Case {
    const char* what;
    bool inited;
    std::set<std::string> missing;
    std::vector<std::string> calls;  // of show, show, hide
    bool shown_after_show;
  };
  // With no show entry, neither show asks inited, so the single "inited" comes from the hide. With
  // no inited entry, nothing after init reaches the module. With inited false, all three requests
  // ask and stop there.
  const Case cases[] = {
      {"complete", true, {}, {"init", "inited", "show", "inited", "show", "inited", "hide"}, true},
      {"no dialog yet", false, {}, {"init", "inited", "inited", "inited"}, false},
      {"no show entry", true, {"show_editor_dialog"}, {"init", "inited", "hide"}, false},
      {"no inited entry", true, {"inited_editor_dialog"}, {"init"}, false},
      {"no init entry", true, {"init_editor_dialog"}, {"inited", "show", "inited", "show", "inited", "hide"}, true},
  };
  for (const Case& c : cases) {
    LibraryRecord record;
    record.inited = c.inited;
    record.missing = c.missing;
    EditorCallbacks callbacks;
    EditorLibrary library(recording_loader(record));
    library.set_callbacks(&callbacks);
    EXPECT_EQ(record.loads, 0) << c.what << ": loaded on first use only";
    library.show_dialog();
    EXPECT_EQ(library.shown(), c.shown_after_show) << c.what;
    library.show_dialog();
    library.hide_dialog();
    EXPECT_EQ(record.loads, 1) << c.what;
    EXPECT_EQ(record.calls, c.calls) << c.what;
    EXPECT_FALSE(library.shown()) << c.what;
    // Without an init entry there is no call that could pass the pointer on, so that case is left
    // out.
    if (!c.missing.count("init_editor_dialog")) EXPECT_EQ(record.given, &callbacks) << c.what;
  }
}

TEST(EditorLibraryTest, WithoutALibraryNothingShowsAndNothingIsReported) {
  int loads = 0;
  for (const bool with_loader : {false, true}) {
    logic::test::LogCapture log;
    EditorLibrary library(with_loader ? EditorDialogLoader([&loads](const std::string&) {
      ++loads;
      return std::unique_ptr<EditorDialogModule>();
    })
                                      : EditorDialogLoader());
    EditorCallbacks callbacks;
    library.set_callbacks(&callbacks);
    library.show_dialog();
    library.hide_dialog();
    EXPECT_FALSE(library.loaded());
    EXPECT_FALSE(library.shown());
    EXPECT_EQ(log.text(), "");
  }
  // The pass without a loader adds nothing; in the other, show and hide together ask once, so a
  // failed load is not retried.
  EXPECT_EQ(loads, 1);
}

// The record must be there when the library is loaded; one handed over later never reaches it,
// since loading never runs again.
TEST(EditorLibraryTest, CallbacksMissingAtLoadAreReportedAndNeverHandedOver) {
  LibraryRecord record;
  EditorLibrary library(recording_loader(record));
  {
    logic::test::LogCapture log;
    // Hiding is enough to trigger the load, here before any callbacks are set.
    library.hide_dialog();
    EXPECT_EQ(log.count("EXPECT: m.callbacks"), 1);
  }
  EditorCallbacks callbacks;
  library.set_callbacks(&callbacks);
  library.show_dialog();
  EXPECT_EQ(record.given, nullptr);
  EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "init"), 0);
  EXPECT_EQ(record.loads, 1);
}

}  // namespace
}  // namespace varok::game::gui
