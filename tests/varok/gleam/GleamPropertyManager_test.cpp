/*
 * Checks how GleamPropertyManager reads, writes and saves its XML stores and how a registry
 * creates, finds, replaces and removes them. Tests fill a store with put() or load it from bytes
 * in a temporary folder, save it, and compare the bytes or the dump() of a second store loaded
 * from the result. A modified store saves itself when it is destroyed, so the end of a block, a
 * removal and a re-creation under the same identifier are points where files get written. The
 * fixture catches message boxes, which lets tests check what a failed save reports.
 */
#include "src/varok/gleam/GleamPropertyManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/media/XMLParser.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "src/varok/Properties.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using varok::gleam::GleamPropertyManager;
using varok::properties::Property;

namespace {

const std::string kManagerDecl = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n";

void manager_write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string manager_read_bytes(const std::string& path) { return platform::read_whole_file(path).value_or("<missing>"); }

// Creates the group on first use and adds to it afterwards. Adding a property is enough to mark
// the store modified: TheStoreSavesItselfWhenItGoesModified makes no other edit.
void put(GleamPropertyManager& store, const std::string& group, const std::string& name, const std::string& value) {
  auto g = store.find_properties(group);
  if (!g) g = store.add_properties(group);
  g->add(std::make_shared<Property>(name, value));
}

// Every group as "path/@name=value" lines, in store order.
std::string dump(const GleamPropertyManager& store) {
  std::string out;
  // The order of groups and properties shows in the result, so comparing two dumps compares order
  // as well as values.
  for (const auto& [name, group] : store.groups())
    for (const auto& p : group->properties()) out += name + "/@" + p->name() + "=" + p->value() + "\n";
  return out;
}

// ASSERT_NE returns from this helper alone, so without xmllint the calling test is marked failed
// but still runs on.
void expect_well_formed(const std::string& path) {
  testing_support::ProgramRun lint = testing_support::XmllintNoout(path);
  ASSERT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
  EXPECT_EQ(lint.exitCode, 0) << manager_read_bytes(path);
}

// Captures message boxes instead of writing them to standard error.
struct MessageBoxes {
  std::vector<std::pair<std::string, std::string>> shown;
  MessageBoxes() {
    // The handler captures this, so the object must stay at one address while the handler is
    // installed, and the destructor takes the handler out again. The texts arrive as views and are
    // copied into strings, because a view need not outlive the call.
    platform::set_message_box_handler([this](std::string_view text, std::string_view caption, unsigned) {
      shown.emplace_back(std::string(text), std::string(caption));
      return platform::kIdOk;
    });
  }
  ~MessageBoxes() { platform::set_message_box_handler({}); }
};

class GleamPropertyManagerTest : public testing::Test {
 protected:
  testing_support::TempFolder temp;
  // Stores made in a test body are destroyed before the fixture's members, so a box raised by a
  // store's last save still lands here.
  MessageBoxes boxes;
};

}  // namespace

TEST_F(GleamPropertyManagerTest, WritesTheExampleStoreLineForLine) {
  GleamPropertyManager store;
  put(store, "menu/game", "position", "10; 20");
  put(store, "menu/game", "dimensions", "200; 40");
  put(store, "menu/logo", "color", "255; 255; 255; 255");
  const std::string path = temp / "properties.xml";
  store.save_xml(path);
  // position was put first, yet dimensions is written first: properties go out in name order. Each
  // level indents by two blanks and attributes by two more than their element, giving 0 for menu,
  // 2 for game and 4 for position. No line break follows the last tag.
  EXPECT_EQ(manager_read_bytes(path), kManagerDecl +
                                  "<menu>\r\n"
                                  "  <game\r\n"
                                  "    dimensions=\"200; 40\"\r\n"
                                  "    position=\"10; 20\"\r\n"
                                  "  />\r\n"
                                  "  <logo\r\n"
                                  "    color=\"255; 255; 255; 255\"\r\n"
                                  "  />\r\n"
                                  "</menu>");
  expect_well_formed(path);
}

// Files already in the written form come back byte for byte.
TEST_F(GleamPropertyManagerTest, LoadThenSaveGivesTheSameFile) {
  // One top-level element is written bare. Two or more get a root wrapper, since XML allows a
  // single top-level element, and the wrapper adds no indentation. A lone group named root is
  // wrapped too, as its own element would otherwise pass for the wrapper. A store without groups
  // becomes an empty root element.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"one top-level element", kManagerDecl + "<app\r\n  ProdName=\"Amber Vale\"\r\n  ProductVersion=\"1.0\"\r\n/>"},
      {"numbered elements",
       kManagerDecl + "<menu>\r\n  <item.\r\n    v=\"a\"\r\n  />\r\n  <item.\r\n    v=\"b\"\r\n  />\r\n  <item.\r\n    v=\"c\"\r\n  />\r\n</menu>"},
      {"an element with values and children",
       kManagerDecl + "<menu\r\n  x=\"1\"\r\n>\r\n  <deep>\r\n    <er\r\n      y=\"2\"\r\n    />\r\n  </deep>\r\n</menu>"},
      {"several top-level elements, wrapped",
       kManagerDecl + "<root>\r\n<app\r\n  ProdName=\"P\"\r\n/>\r\n\r\n<menu>\r\n  <game\r\n    position=\"1; 2\"\r\n  />\r\n</menu>\r\n</root>"},
      {"a group named root, wrapped", kManagerDecl + "<root>\r\n<root>\r\n  <a\r\n    v=\"1\"\r\n  />\r\n</root>\r\n</root>"},
      {"an empty store", kManagerDecl + "<root/>"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    manager_write_bytes(temp / "in.xml", text);
    GleamPropertyManager store;
    store.load_file(temp / "in.xml");
    // The save goes to a second path, so the comparison sees bytes that were really written; a
    // file that already holds the text is left untouched.
    store.save_xml(temp / "out.xml");
    EXPECT_EQ(manager_read_bytes(temp / "out.xml"), text);
    expect_well_formed(temp / "out.xml");
  }
}

TEST_F(GleamPropertyManagerTest, ReadsGroupsByElementPathWithNumberedElementsCounted) {
  // Elements named "item." are counted from one among their siblings, with five digits: the second
  // becomes menu/item.00002, and its child's path runs through that number. The two dup elements
  // have no dot and merge into one group, which ends up with first and second. Groups and
  // properties come out sorted by name, so app precedes menu and a precedes z, against their order
  // in the file.
  manager_write_bytes(temp / "p.xml",
              "<?xml version=\"1.0\"?>\n"
              "<menu><item. v=\"a\"/><item. v=\"b\"><sub w=\"1\"/></item.><item. v=\"c\"/>\n"
              "<bare><inner z=\"9\" a=\"8\"/></bare>\n"
              "<dup first=\"1\"/><dup second=\"2\"><kid k=\"k\"/></dup></menu>\n"
              "<app ProdName=\"P\"/>");
  GleamPropertyManager store;
  store.load_file(temp / "p.xml");
  EXPECT_EQ(dump(store),
            "app/@ProdName=P\n"
            "menu/bare/inner/@a=8\n"
            "menu/bare/inner/@z=9\n"
            "menu/dup/@first=1\n"
            "menu/dup/kid/@k=k\n"
            "menu/item.00001/@v=a\n"
            "menu/item.00002/@v=b\n"
            "menu/item.00002/sub/@w=1\n"
            "menu/item.00003/@v=c\n");
  EXPECT_EQ(store.find_properties("menu/bare"), nullptr) << "an element without attributes makes no group";
  // Loading must not count as a change, or opening a file in another layout would be enough to
  // have it rewritten.
  EXPECT_FALSE(store.modified());
}

TEST_F(GleamPropertyManagerTest, ValuesWithMarkupAndControlCharactersRoundTrip) {
  // By the XML standard a raw tab or line break in an attribute is read as a blank, which makes
  // those two values hard to carry. The value that already looks like an entity has to come back
  // character for character and not be decoded once too often. The last value is empty and must
  // still be listed.
  const std::vector<std::string> values = {
      "a & b", "<tag>", "say \"hi\"", "it's", "ends with /", "/", "tab\there", "two\r\nlines",
      "&amp; stays literal", "  padded  ", "\xC6\xE5\xEB\xF2\xFB\xE9",  // windows-1251 Cyrillic
      "",
  };
  GleamPropertyManager store;
  // One group for each value, from g/v0 to g/v11, so a differing dump line gives the index of the
  // value that failed.
  for (size_t i = 0; i < values.size(); ++i) put(store, "g/v" + std::to_string(i), "value", values[i]);
  // Values ending in "/" on an element with children, one of them last in name order.
  put(store, "g", "a", "plain");
  put(store, "g", "z", "y/");
  const std::string path = temp / "escaped.xml";
  store.save_xml(path);
  expect_well_formed(path);
  GleamPropertyManager back;
  back.load_file(path);
  EXPECT_EQ(dump(back), dump(store));
}

TEST_F(GleamPropertyManagerTest, TheFormOfSeveralTopLevelElementsIsReadAsWell) {
  // Two top-level elements without a wrapper are not well-formed XML, so xmllint is not run on
  // this text; the loader accepts it and gives the same paths as for the wrapped form.
  manager_write_bytes(temp / "p.xml", kManagerDecl + "<app\r\n  ProdName=\"P\"\r\n/>\r\n\r\n<menu>\r\n  <game\r\n    a=\"1\"\r\n  />\r\n</menu>");
  GleamPropertyManager store;
  store.load_file(temp / "p.xml");
  EXPECT_EQ(dump(store), "app/@ProdName=P\nmenu/game/@a=1\n");
}

TEST_F(GleamPropertyManagerTest, GroupsAndPropertiesThatNoFileCanHoldAreLeftOut) {
  GleamPropertyManager store;
  put(store, "menu/ok", "v", "1");
  // A blank, an empty path part and, further down, a name starting with a digit cannot make an XML
  // element or attribute name. XML would allow a.b, but in the paths that are kept here a dot is
  // followed by a five-digit number.
  put(store, "menu/two words", "v", "2");
  put(store, "menu/a.b", "v", "3");
  put(store, "menu//empty", "v", "4");
  put(store, "menu/ok", "1st", "5");
  put(store, "menu/item.00007", "v", "6");
  // XML 1.0 has no way to hold the bell or the zero character, not even as a character reference,
  // so the property is dropped while its group is saved.
  put(store, "menu/ok", "bell", "ring\a");
  // The length is given because a string built from the bare literal would stop at the zero byte.
  put(store, "menu/ok", "nul", std::string("a\0b", 3));
  put(store, "locked", "v", "7");
  // Read-only works on two levels: here it leaves out a whole group, below a single property of a
  // group that is otherwise saved.
  store.find_properties("locked")->set_read_only(true);
  put(store, "menu/ok", "hidden", "8");
  store.find_properties("menu/ok")->find_own("hidden")->set_read_only(true);
  store.save_xml(temp / "p.xml");
  expect_well_formed(temp / "p.xml");
  GleamPropertyManager back;
  back.load_file(temp / "p.xml");
  // The save neither throws nor fails over what it leaves out; two of the values put in come back.
  EXPECT_EQ(dump(back), "menu/item.00007/@v=6\nmenu/ok/@v=1\n") << "a numbered group keeps its number";
}

// Numbered groups read back under their own paths, gaps and all; a path that would read back as
// another one ("item." alone counts as item.00001) is left out rather than saved as the other.
TEST_F(GleamPropertyManagerTest, NumberedGroupsKeepTheirPaths) {
  GleamPropertyManager store;
  put(store, "menu/item.00001", "v", "a");
  put(store, "menu/item.00003", "v", "c");
  put(store, "menu/item.00003/sub.00002", "w", "deep");
  put(store, "menu/other.00002", "v", "o");
  put(store, "top.00002", "v", "t");
  put(store, "menu/plain", "v", "p");
  GleamPropertyManager bare;
  // None of these four would come back under its own path: the first has no number, "1" and
  // "000001" do not have five digits, and 00000 lies below the first number, 00001.
  for (const char* path : {"menu/item.", "menu/item.1", "menu/item.00000", "menu/item.000001"}) put(bare, path, "v", "x");
  put(bare, "menu/item.00002", "v", "b");
  for (GleamPropertyManager* saved : {&store, &bare}) {
    const std::string path = temp / "numbered.xml";
    saved->save_xml(path);
    expect_well_formed(path);
    GleamPropertyManager back;
    back.load_file(path);
    if (saved == &store)
      EXPECT_EQ(dump(back), dump(store));
    else
      EXPECT_EQ(dump(back), "menu/item.00002/@v=b\n");
    // Saved again from what was read, the file is the same.
    back.save_xml(temp / "again.xml");
    EXPECT_EQ(manager_read_bytes(temp / "again.xml"), manager_read_bytes(path));
  }
}

// The framework reader takes a value ending in "/" just before the ">" of an element with
// children for the mark of an empty element; a group whose values all end so still saves.
TEST_F(GleamPropertyManagerTest, AGroupWhoseValuesAllEndInASlashIsSaved) {
  GleamPropertyManager store;
  // This group is really called root and must be told apart from the wrapper that the two
  // top-level names, root and menu, make necessary.
  put(store, "root", "path", "gui/");
  put(store, "root/child", "v", "1");
  put(store, "menu/folders", "a", "data/");
  // Both values end in a slash, so no order of the attributes puts another character before the
  // closing mark. Elements with the same plain name merge on reading, as menu/dup does, so such a
  // group can be written once for its values and once for its children.
  put(store, "menu/folders", "b", "/");
  put(store, "menu/folders/inner", "c", "x/");
  put(store, "menu/folders/inner/leaf", "d", "2");
  // This element has no children yet, so its value may end in a slash; adding a child below
  // changes that.
  put(store, "menu/item.00001", "v", "kept/");
  const std::string path = temp / "slashes.xml";
  store.save_xml(path);
  expect_well_formed(path);
  GleamPropertyManager back;
  back.load_file(path);
  EXPECT_EQ(dump(back), dump(store));

  // A numbered element cannot be split in two without taking the next number: its values go.
  put(store, "menu/item.00001/below", "w", "3");
  store.save_xml(path);
  GleamPropertyManager numbered;
  numbered.load_file(path);
  // Its one value was left out and an element without attributes makes no group, hence the null.
  // The child under the same numbered path is kept, and so are the other groups.
  EXPECT_EQ(numbered.find_properties("menu/item.00001"), nullptr);
  EXPECT_EQ(numbered.find_properties("menu/item.00001/below")->find_own("w")->value(), "3");
  EXPECT_EQ(numbered.find_properties("menu/folders")->find_own("a")->value(), "data/");
}

// What the reader refuses must not replace the file it would have to read.
TEST_F(GleamPropertyManagerTest, AFileThatDoesNotReadBackDoesNotReplaceTheOldOne) {
  const std::string path = temp / "properties.xml";
  const std::string old_text = kManagerDecl + "<a\r\n  v=\"old\"\r\n/>";
  manager_write_bytes(path, old_text);
  GleamPropertyManager store;
  // The value alone is as long as the reader's limit, so the markup around it pushes the document
  // past it.
  put(store, "a", "v", std::string(Gleam::XMLParser::kMaxDocumentBytes, 'x'));
  try {
    store.save_xml(path);
    ADD_FAILURE() << "the save went through";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("does not read back as written: File too large"), std::string::npos) << e.what();
  }
  // The failure is reported twice, by the exception and by one message box, and the box names the
  // file.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].first, "Properties was not saved: " + path);
  EXPECT_EQ(manager_read_bytes(path), old_text);
  EXPECT_FALSE(fs::exists(path + ".bak"));
  // Looking through the whole folder also shows that the temporary file is gone.
  for (const auto& entry : fs::directory_iterator(temp.path())) EXPECT_EQ(entry.path().filename(), "properties.xml");
}

// A save's temporary file must give back the very groups and values written: a whole document
// that gives other values, another path, a value more or a group fewer is refused all the same.
TEST_F(GleamPropertyManagerTest, AReadBackThatGivesOtherValuesIsRefused) {
  using Groups = GleamPropertyManager::GroupValues;
  GleamPropertyManager store;
  put(store, "menu/ok", "v", "1");
  put(store, "menu/item.00002", "w", "2");
  const std::string text = store.to_xml();
  std::string error;
  // The right groups are accepted first, so the refusals below can be put down to the altered
  // groups.
  EXPECT_TRUE(GleamPropertyManager::reads_back_as(text, "p.xml", {{"menu/ok", {{"v", "1"}}}, {"menu/item.00002", {{"w", "2"}}}},
                                                  error))
      << error;
  struct Case {
    const char* what;
    Groups groups;
  };
  // The comparison has to work in both directions: "a value more" expects something the text
  // lacks, and "a group fewer" leaves out something the text has.
  const Case cases[] = {
      {"another value", {{"menu/ok", {{"v", "9"}}}, {"menu/item.00002", {{"w", "2"}}}}},
      {"another path", {{"menu/ok", {{"v", "1"}}}, {"menu/item.00001", {{"w", "2"}}}}},
      {"a value more", {{"menu/ok", {{"v", "1"}, {"x", "3"}}}, {"menu/item.00002", {{"w", "2"}}}}},
      {"a group fewer", {{"menu/ok", {{"v", "1"}}}}},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(GleamPropertyManager::reads_back_as(text, "p.xml", c.groups, error)) << c.what;
    // A false result with an empty error means that the text parsed but holds something else; a
    // text that does not parse fills error, as the last case shows.
    EXPECT_EQ(error, "") << c.what << ": the text itself is whole";
  }
  // Cutting three characters breaks the closing tag of menu, so the right groups are refused too.
  EXPECT_FALSE(GleamPropertyManager::reads_back_as(text.substr(0, text.size() - 3), "p.xml",
                                                   {{"menu/ok", {{"v", "1"}}}, {"menu/item.00002", {{"w", "2"}}}}, error));
  EXPECT_NE(error, "");
}

// A file saved as UTF-16 (an editor's choice) is read from the disk with its characters in the
// code page.
TEST_F(GleamPropertyManagerTest, AWideCharacterFileIsReadFromTheDisk) {
  const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<menu>\r\n  <title\r\n    text=\"\u0416\u0451\u043B\u0442\u044B\u0439 &amp; \u20AC\"\r\n  />\r\n</menu>";
  for (bool big_endian : {false, true}) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    // Shifting splits each unit in the same way on any host: 0x0416 gives high 04 and low 16,
    // appended as 16 04 for little-endian and 04 16 for big-endian. The characters used here take
    // one unit each.
    for (char16_t c : text) {
      const char high = static_cast<char>(c >> 8);
      const char low = static_cast<char>(c & 0xFF);
      bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    manager_write_bytes(temp / "wide.xml", bytes);
    GleamPropertyManager store;
    store.load_file(temp / "wide.xml");
    // The expected bytes are windows-1251: U+0416 becomes C6, U+0451 becomes B8 and the euro sign
    // U+20AC becomes 88. The entity is decoded to a plain ampersand.
    EXPECT_EQ(dump(store), "menu/title/@text=\xC6\xB8\xEB\xF2\xFB\xE9 & \x88\n") << big_endian;
  }
}

TEST_F(GleamPropertyManagerTest, DamagedFilesAreReportedKeptAndNeverOverwritten) {
  // A file that exists but is empty or blank counts as damaged, unlike a missing one, which gives
  // an empty store that may be written.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"truncated inside an element", kManagerDecl + "<app\r\n  ProdName=\"P\"\r\n/>\r\n\r\n<menu>\r\n  <game\r\n    a=\"1\"\r\n  />"},
      {"mismatched end", kManagerDecl + "<a><b v=\"1\"></a></b>"},
      {"an empty file", ""},
      {"only blanks", " \r\n "},
      {"a stray end tag", "</a>"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    const std::string path = temp / "properties.xml";
    manager_write_bytes(path, text);
    // The cases share one path, so each starts without a backup; removing a file that is not there
    // is no error.
    fs::remove(path + ".bak");
    varok::gleam::PropertyManagerRegistry registry;
    // Creation throws and still leaves the store registered, in read-only state.
    EXPECT_THROW(varok::gleam::create_property_manager(registry, "common_property_manager_id", path), std::runtime_error);
    GleamPropertyManager* store = varok::gleam::find_property_manager(registry, "common_property_manager_id");
    ASSERT_NE(store, nullptr) << "the store stays registered for the holders";
    EXPECT_TRUE(store->read_only());
    // The edit is accepted in memory, but neither the explicit save nor the removal writes it, so
    // the damaged text remains for repair by hand.
    put(*store, "menu/new", "v", "1");
    store->save_if_modified();
    varok::gleam::remove_property_manager(registry, "common_property_manager_id");
    EXPECT_EQ(manager_read_bytes(path), text);
    EXPECT_FALSE(fs::exists(path + ".bak"));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
  }
}

TEST_F(GleamPropertyManagerTest, AMissingFileIsAnEmptyStoreAndIsNotCreatedByReading) {
  varok::gleam::PropertyManagerRegistry registry;
  const std::string path = temp / "properties_en.xml";
  auto store = varok::gleam::create_property_manager(registry, "lang_property_manager_id", path);
  EXPECT_TRUE(store->groups().empty());
  EXPECT_FALSE(store->modified());
  EXPECT_FALSE(store->read_only());
  // The registry and the caller share the store, so both have to let go before its destructor runs
  // and could create the file.
  store.reset();
  varok::gleam::remove_property_manager(registry, "lang_property_manager_id");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(GleamPropertyManagerTest, SavingKeepsTheOldFileAsBackupAndLeavesNoTemporaryFile) {
  const std::string path = temp / "properties.xml";
  const std::string old_text = kManagerDecl + "<a\r\n  v=\"old\"\r\n/>";
  manager_write_bytes(path, old_text);
  // The old file is write-protected. The save succeeds all the same, and the protection is not
  // carried over to the new file, as the last check shows.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  GleamPropertyManager store;
  store.load_file(path);
  // Changing a property in place reaches the store's modified flag without a call on the store
  // itself.
  store.find_properties("a")->find_own("v")->set_value("new");
  EXPECT_TRUE(store.modified());
  store.save_if_modified();
  EXPECT_FALSE(store.modified());
  EXPECT_EQ(manager_read_bytes(path), kManagerDecl + "<a\r\n  v=\"new\"\r\n/>");
  EXPECT_EQ(manager_read_bytes(path + ".bak"), old_text);
  for (const auto& entry : fs::directory_iterator(temp.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  EXPECT_FALSE(platform::file_info(path)->read_only);
}

TEST_F(GleamPropertyManagerTest, AFileThatAlreadyHoldsTheTextIsNotRewritten) {
  const std::string path = temp / "properties.xml";
  const std::string text = kManagerDecl + "<a\r\n  v=\"1\"\r\n/>";
  manager_write_bytes(path, text);
  const auto inode = fs::status(path).permissions();
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  GleamPropertyManager store;
  store.load_file(path);
  // Sets the flag although nothing differs, so that save_if_modified gets as far as comparing its
  // text with the file.
  store.set_modified(true);
  store.save_if_modified();
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // An unchanged inode number rules out that a new file took the old one's place, and the
  // unchanged time stamp that the old one was written again.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(fs::status(path).permissions(), inode);
  EXPECT_FALSE(fs::exists(path + ".bak"));
}

TEST_F(GleamPropertyManagerTest, AFailedSaveKeepsTheEditsTheFileAndTellsTheDeveloper) {
  const std::string path = temp / "properties.xml";
  const std::string old_text = kManagerDecl + "<a\r\n  v=\"old\"\r\n/>";
  manager_write_bytes(path, old_text);
  // A file that another handle writes is not replaced.
  platform::FileHandle writer = platform::open_file(path, platform::kAccessWrite, platform::Disposition::OpenExisting);
  ASSERT_NE(writer, platform::kInvalidFile);
  {
    // The block ends while the second writer is still open, which makes the store's own last save
    // fail as well.
    GleamPropertyManager store;
    store.load_file(path);
    store.find_properties("a")->find_own("v")->set_value("edited");
    EXPECT_THROW(store.save_if_modified(), std::runtime_error);
    EXPECT_TRUE(store.modified()) << "the edits are still to be saved";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "Properties was not saved: " + path);
    EXPECT_EQ(boxes.shown[0].second, "Error");
    EXPECT_EQ(manager_read_bytes(path), old_text);

    platform::close_file(writer);
    // The flag stayed set after the failure, so the same call saves the edit once the other handle
    // is closed.
    store.save_if_modified();
    EXPECT_FALSE(store.modified());
    EXPECT_EQ(manager_read_bytes(path), kManagerDecl + "<a\r\n  v=\"edited\"\r\n/>");

    // This edit is lost on purpose: the handle opened next blocks the destructor's save. That save
    // cannot pass its failure on as an exception, since one leaving a destructor ends the program
    // by default, so the box is the only sign.
    store.find_properties("a")->find_own("v")->set_value("at exit");
    writer = platform::open_file(path, platform::kAccessWrite, platform::Disposition::OpenExisting);
    ASSERT_NE(writer, platform::kInvalidFile);
  }
  platform::close_file(writer);
  // The store went with its save failing: the file is neither changed nor written in another form.
  EXPECT_EQ(manager_read_bytes(path), kManagerDecl + "<a\r\n  v=\"edited\"\r\n/>");
  // One box came from the explicit save and one from the destructor.
  EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(GleamPropertyManagerTest, TheStoreSavesItselfWhenItGoesModified) {
  // Nothing in the test creates the folder sub, so the save has to.
  const std::string path = temp / "sub/properties.xml";
  {
    GleamPropertyManager store;
    // Loading a path that does not exist gives an empty store but still sets where it will save
    // itself.
    store.load_file(path);
    put(store, "menu/game", "position", "1; 2");
  }
  EXPECT_EQ(manager_read_bytes(path), kManagerDecl + "<menu>\r\n  <game\r\n    position=\"1; 2\"\r\n  />\r\n</menu>");
}

TEST_F(GleamPropertyManagerTest, TheRegistryFindsReplacesAndRemovesStores) {
  // With no registry installed a lookup gives null, while creating a store is a logic error.
  EXPECT_EQ(varok::gleam::common_property_manager(), nullptr);
  EXPECT_THROW(varok::gleam::create_property_manager("x", ""), std::logic_error);
  auto registry = varok::gleam::init_property_manager_registry();
  varok::gleam::set_property_managers(registry.get());
  EXPECT_EQ(varok::gleam::property_managers(), registry.get());

  const std::string path = temp / "properties.xml";
  auto first = varok::gleam::create_property_manager("common_property_manager_id", path);
  EXPECT_EQ(varok::gleam::common_property_manager(), first.get());
  EXPECT_EQ(varok::gleam::lang_property_manager(), nullptr);
  put(*first, "a", "v", "1");
  // Leaves the registry's share as the last one, so replacing the store also ends it.
  first.reset();
  // The replaced store saves itself before the new one reads the same file.
  auto second = varok::gleam::create_property_manager("common_property_manager_id", path);
  EXPECT_EQ(dump(*second), "a/@v=1\n");
  EXPECT_EQ(varok::gleam::find_property_manager("common_property_manager_id"), second.get());
  second.reset();
  varok::gleam::remove_property_manager("common_property_manager_id");
  EXPECT_EQ(varok::gleam::common_property_manager(), nullptr);
  // The registry is a local of this test, so the global pointer to it has to be cleared before it
  // goes.
  varok::gleam::set_property_managers(nullptr);
  EXPECT_EQ(varok::gleam::common_property_manager(), nullptr);
}
