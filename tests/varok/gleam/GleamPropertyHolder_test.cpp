/*
 * Reads values through GleamPropertyHolder from a common store and a language store and checks
 * what each read returns, registers, moves or leaves alone. The fixture installs a registry,
 * load() writes the input files and creates both stores, and the tests then look at the holder's
 * answers, at the stores' groups and, once the stores are removed, at the bytes on disk. The
 * stores are reached through global functions, so the registry has to be installed before load()
 * runs. Removing a modified store is what writes its file, which is why some tests call TearDown()
 * themselves before they compare files.
 */
#include "src/varok/gleam/GleamPropertyHolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "src/varok/Properties.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "support/TempFolder.h"

using varok::gleam::GleamPropertyHolder;
using varok::gleam::GleamPropertyManager;
using varok::math::Dimensions2;
using varok::math::Point2;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n";

// Binary mode keeps each CRLF as given, which the byte comparisons rely on. The stream is a
// temporary, so the file is flushed and closed when the statement ends.
void write_bytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string read_bytes(const std::string& path) { return platform::read_whole_file(path).value_or("<missing>"); }

// Looks into the store directly, because a read through a holder can itself register or move a
// value. A missing group and a missing property give different marker texts, so a failed
// comparison tells which of the two was absent.
std::string text_of(GleamPropertyManager* store, const std::string& group, const std::string& name) {
  auto g = store->find_properties(group);
  if (!g) return "<no group>";
  auto p = g->find_own(name);
  return p ? p->value() : "<none>";
}

// The two stores of the application, loaded from files of a temporary data folder.
class HolderTest : public testing::Test {
 protected:
  void SetUp() override {
    registry = varok::gleam::init_property_manager_registry();
    varok::gleam::set_property_managers(registry.get());
  }
  // Runs twice in tests that call it by hand; the second run finds no registry installed, so the
  // removals must tolerate that. The global pointer is cleared last because both removals go
  // through it.
  void TearDown() override {
    varok::gleam::remove_property_manager(varok::gleam::common_property_manager_id);
    varok::gleam::remove_property_manager(varok::gleam::lang_property_manager_id);
    varok::gleam::set_property_managers(nullptr);
  }
  // An empty text writes no file, so that store starts from a path that does not exist.
  void load(const std::string& common_text, const std::string& lang_text) {
    if (!common_text.empty()) write_bytes(common_path(), common_text);
    if (!lang_text.empty()) write_bytes(lang_path(), lang_text);
    varok::gleam::create_property_manager(varok::gleam::lang_property_manager_id, lang_path());
    varok::gleam::create_property_manager(varok::gleam::common_property_manager_id, common_path());
  }
  GleamPropertyManager* common() { return varok::gleam::common_property_manager(); }
  GleamPropertyManager* lang() { return varok::gleam::lang_property_manager(); }
  std::string common_path() const { return temp / "properties.xml"; }
  std::string lang_path() const { return temp / "properties_en.xml"; }

  // Declared before the registry and therefore destroyed after it, so the folder outlives a store
  // that the registry might still hold.
  testing_support::TempFolder temp;
  std::unique_ptr<varok::gleam::PropertyManagerRegistry> registry;
};

}  // namespace

TEST_F(HolderTest, AReadRegistersTheDefaultWithoutMarkingTheStoreModified) {
  load(kDecl + "<menu>\r\n  <game\r\n    position=\"5; 6\"\r\n  />\r\n</menu>", "");
  {
    // The flag chooses the store: true reads from the common one, false from the language one.
    GleamPropertyHolder holder("menu/game", true);
    EXPECT_EQ(holder.value("position", "1; 1"), "5; 6") << "the store's text overrides the default";
    EXPECT_EQ(holder.value("speed", "12"), "12");
    GleamPropertyHolder other("menu/new", true);
    EXPECT_EQ(other.value("color", "1; 2; 3; 255"), "1; 2; 3; 255");
  }
  EXPECT_EQ(text_of(common(), "menu/game", "speed"), "12") << "what was read is listed in the store";
  EXPECT_EQ(text_of(common(), "menu/new", "color"), "1; 2; 3; 255");
  // Registered defaults do not count as edits. If they did, a run that merely reads would rewrite
  // the file when the store goes.
  EXPECT_FALSE(common()->modified());
  EXPECT_FALSE(lang()->modified());
}

TEST_F(HolderTest, AValueOfTheCommonFileReadByTheLanguageSkinMovesToTheLanguageFile) {
  // The outer root element is a wrapper and takes no part in group paths: the group is menu/title,
  // not root/menu/title. After the move one top-level element is left, so the common file expected
  // below has no wrapper.
  load(kDecl + "<root>\r\n<app\r\n  ProdName=\"P\"\r\n/>\r\n\r\n<menu>\r\n  <title\r\n    text=\"Hello\"\r\n  />\r\n</menu>\r\n</root>",
       "");
  {
    GleamPropertyHolder holder("menu/title", false);
    EXPECT_EQ(holder.value("text", "default"), "Hello");
  }
  EXPECT_EQ(common()->find_properties("menu/title"), nullptr) << "the emptied group goes";
  EXPECT_EQ(text_of(lang(), "menu/title", "text"), "Hello");
  EXPECT_TRUE(common()->modified());
  EXPECT_TRUE(lang()->modified());
  // Both stores are modified, so removing them writes both files; the language file did not exist
  // until now.
  TearDown();
  EXPECT_EQ(read_bytes(common_path()), kDecl + "<app\r\n  ProdName=\"P\"\r\n/>");
  EXPECT_EQ(read_bytes(lang_path()), kDecl + "<menu>\r\n  <title\r\n    text=\"Hello\"\r\n  />\r\n</menu>");
}

TEST_F(HolderTest, AValueInBothStoresKeepsTheReadersStoreText) {
  load(kDecl + "<menu>\r\n  <b\r\n    v=\"common\"\r\n    w=\"stays\"\r\n  />\r\n</menu>",
       kDecl + "<menu>\r\n  <b\r\n    v=\"lang\"\r\n  />\r\n</menu>");
  GleamPropertyHolder holder("menu/b", false);
  EXPECT_EQ(holder.value("v", "default"), "lang");
  // The common copy of v is dropped although its text lost to the language one, while w, which
  // nobody read, stays: values move one property at a time, not by whole group.
  EXPECT_EQ(text_of(common(), "menu/b", "v"), "<none>");
  EXPECT_EQ(text_of(common(), "menu/b", "w"), "stays");
  EXPECT_EQ(text_of(lang(), "menu/b", "v"), "lang");
}

TEST_F(HolderTest, UpdatersRunNowAndOnEveryChangeUntilTheHolderGoes) {
  load("", "");
  std::vector<std::string> seen;
  auto updater = varok::properties::make_updater([&](const std::string& text) { seen.push_back(text); });
  auto holder = std::make_unique<GleamPropertyHolder>("menu/x", true);
  holder->value("v", "a", updater);
  // By now v holds "a", so the new default has no effect and the updater is handed "a" again.
  holder->value("v", "ignored", updater);  // a second registration adds a second call
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "a"}));
  auto property = common()->find_properties("menu/x")->find_own("v");
  property->set_value("b");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "b", "b"}));
  EXPECT_TRUE(common()->modified()) << "a changed text is a modification";
  // The holder's end cancels both registrations, although the property and the updater live on:
  // the change to "c" leaves seen at four entries.
  holder.reset();
  property->set_value("c");
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(HolderTest, TypedReadsRegisterTheWrittenFormAndParseTheStoredText) {
  // The stored texts vary in their blanks: "-5 ; 7" has one on each side of the semicolon and
  // "3;4;5" has none. What a typed read registers itself is written with one blank after each
  // semicolon, as in "-3; 4".
  load(kDecl +
           "<menu>\r\n  <w\r\n    bad=\"10 20\"\r\n    color=\"255;128;0\"\r\n    pos=\"-5 ; 7\"\r\n    size=\"3;4;5\"\r\n  />\r\n</menu>",
       "");
  GleamPropertyHolder holder("menu/w", true);
  EXPECT_EQ(holder.position_property("pos", {1, 1}), (Point2<int>{-5, 7}));
  // A surplus third number is ignored here, whereas a typed updater for Dimensions2 skips such a
  // text altogether.
  EXPECT_EQ(holder.dimensions_property("size", {1, 1}), (Dimensions2{3, 4}));
  // Three numbers are enough for a color; the missing alpha becomes 255.
  EXPECT_EQ(holder.color_property("color", Gleam::Color::White), Gleam::Color(255, 128, 0, 255));
  EXPECT_EQ(holder.position_property("bad", {9, 9}), (Point2<int>{9, 9})) << "a malformed text gives the default";
  EXPECT_EQ(holder.offset_property("offset", {-3, 4}), (Point2<int>{-3, 4}));
  EXPECT_EQ(text_of(common(), "menu/w", "offset"), "-3; 4");
  holder.color_property("tint", Gleam::Color(1, 2, 3, 4));
  EXPECT_EQ(text_of(common(), "menu/w", "tint"), "1; 2; 3; 4");
  holder.dimensions_property("area", {640, 480});
  EXPECT_EQ(text_of(common(), "menu/w", "area"), "640; 480");
  EXPECT_EQ(text_of(common(), "menu/w", "bad"), "10 20") << "the malformed text stays for the developer to see";
}

TEST_F(HolderTest, AHolderWhoseGroupWasRemovedGivesItsDefaults) {
  load("", "");
  GleamPropertyHolder holder("menu/gone", true);
  // The holder outlives its group. Its reads then answer with the passed defaults, as text and
  // typed alike, and do not bring the group back.
  common()->remove_properties("menu/gone");
  EXPECT_EQ(holder.value("v", "d"), "d");
  EXPECT_EQ(holder.position_property("p", {4, 5}), (Point2<int>{4, 5}));
  EXPECT_EQ(common()->find_properties("menu/gone"), nullptr) << "nothing is registered";
}

TEST_F(HolderTest, TypedUpdatersApplyOnlyTextsOfTheirKind) {
  std::vector<Point2<int>> points;
  std::vector<Dimensions2> sizes;
  std::vector<Gleam::Color> colors;
  auto point = varok::properties::make_value_updater<Point2<int>>([&](const Point2<int>& p) { points.push_back(p); });
  auto size = varok::properties::make_value_updater<Dimensions2>([&](const Dimensions2& d) { sizes.push_back(d); });
  auto color = varok::properties::make_value_updater<Gleam::Color>([&](const Gleam::Color& c) { colors.push_back(c); });
  // "1;2" suits the point and the size. "1;2;3" suits the color, with alpha 255, and "1;2;3;4;5"
  // gives it the first four numbers. "1;2;3;x" is refused by all three: a bad fourth part does not
  // fall back to alpha 255.
  for (const char* text : {"1;2", "1;2;3", "1;2;3;4;5", "1 2", "", "1;2;3;x"}) {
    point->update(text);
    size->update(text);
    color->update(text);
  }
  EXPECT_EQ(points, (std::vector<Point2<int>>{{1, 2}}));
  EXPECT_EQ(sizes, (std::vector<Dimensions2>{{1, 2}}));
  EXPECT_EQ(colors, (std::vector<Gleam::Color>{Gleam::Color(1, 2, 3, 255), Gleam::Color(1, 2, 3, 4)}));
}

TEST_F(HolderTest, AHolderNeedsItsStore) {
  load("", "");
  varok::gleam::remove_property_manager(varok::gleam::lang_property_manager_id);
  EXPECT_THROW(GleamPropertyHolder("menu/x", false), std::logic_error);
  // In C++ a string literal converts to bool in preference to std::string. Taken as a flag it
  // would be true and pick the common store, which exists; the throw shows that the text is looked
  // up as an identifier.
  EXPECT_THROW(GleamPropertyHolder("menu/x", "no_such_store"), std::logic_error);
  GleamPropertyHolder literal("menu/x", "common_property_manager_id");
  EXPECT_EQ(literal.store(), common()) << "a literal identifier names a store, not a flag";
}

// What the program does with a fresh data folder: the stores load both files, the skins read
// through holders (values in the files, values in neither, typed values), and at exit the
// stores go. A run that changed nothing leaves every file of the folder as it was.
TEST_F(HolderTest, ARunThatOnlyReadsLeavesTheDataFolderAsItWas) {
  const std::string common_text =
      kDecl + "<root>\r\n<app\r\n  ProdName=\"Amber Vale\"\r\n  ProductVersion=\"1.0\"\r\n/>\r\n\r\n<menu>\r\n  <game\r\n    position=\"10; 20\"\r\n  />\r\n</menu>\r\n</root>";
  const std::string lang_text = kDecl + "<menu>\r\n  <title\r\n    text=\"Hello\"\r\n  />\r\n</menu>";
  load(common_text, lang_text);
  // The stores are not reloaded between rounds, so the second and third meet the defaults that the
  // first one registered.
  for (int run = 0; run < 3; ++run) {
    GleamPropertyHolder game("menu/game", true);
    game.position_property("position", {0, 0});
    game.dimensions_property("dimensions", {200, 40});
    GleamPropertyHolder title("menu/title", false);
    title.value("text", "Title");
    title.color_property("color", Gleam::Color::White);
    GleamPropertyHolder unknown("menu/options/slider.00001", false);
    unknown.offset_property("offset", {1, 2});
  }
  // Removing the stores is the moment a wrongly set modified flag would show up as a rewritten
  // file.
  TearDown();
  EXPECT_EQ(read_bytes(common_path()), common_text);
  EXPECT_EQ(read_bytes(lang_path()), lang_text);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) names.push_back(entry.path().filename());
  // A directory iterator promises no order, hence the sort before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"properties.xml", "properties_en.xml"})) << "no backup, no temporary file";
}
