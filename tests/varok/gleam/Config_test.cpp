/*
 * Checks how configuration texts are loaded, converted, synced into registered values and saved
 * again as XML. Values declared as ConfigValueReadOnly register themselves with the shared
 * app_config(), and sync_values() then fills them from the loaded texts or from their defaults.
 * The usual order is therefore load, sync, read, save, where sync returns true if keys had to be
 * added. Tests that don't need registered values use a Config of their own, while the others share
 * app_config(), which the fixture clears around each test.
 */
#include "src/varok/gleam/Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/ConfigKeys.h"
#include "support/PakFiles.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using varok::gleam::app_config;
using varok::gleam::Config;
using varok::gleam::ConfigAttribute;
using varok::gleam::ConfigValueReadOnly;
namespace keys = varok::gleam::config_keys;

// Registered in this order during static construction, after the layer's own keys.
ConfigValueReadOnly<int> zcount("ztest/@count", 3);
ConfigValueReadOnly<bool> zflag("ztest/@flag", true);
ConfigValueReadOnly<std::string> zname("ztest/@name", "a & <b>");
ConfigValueReadOnly<unsigned int> zsize("ztest/@size", 7u);
// Registered last although its path sorts first, so a saved file shows whether elements follow
// path order or registration order.
ConfigValueReadOnly<float> aspeed("atest/@speed", 0.01f);

// The lines of one element block of a saved configuration.
std::string Block(const std::string& text, const std::string& element) {
  // The search includes the line end after the name, so "app" cannot match a longer name that
  // starts the same way. It finds only elements indented by two spaces with their attributes on
  // the lines below.
  size_t begin = text.find("  <" + element + "\r\n");
  if (begin == std::string::npos) return "<missing>";
  size_t end = text.find("/>\r\n", begin);
  // The 4 covers the characters of the closing "/>" and its line end, so the block includes its
  // last line break.
  return text.substr(begin, end + 4 - begin);
}

class ConfigTest : public testing::Test {
 protected:
  TempFolder temp;
  // app_config() lives as long as the program, so texts left by one test would reach the next.
  // Clearing drops the texts but not the registrations: later syncs still fill the values declared
  // above.
  void SetUp() override { app_config().clear(); }
  void TearDown() override { app_config().clear(); }
};

// Values registered here and now, so that no sync of another test (in any order, on any
// repetition) has reached them. The configuration keeps them registered, so they live on until
// the program ends.
struct FreshValues {
  ConfigValueReadOnly<int> count{"unsynced/@count", 3};
  ConfigValueReadOnly<bool> flag{"unsynced/@flag", true};
  ConfigValueReadOnly<std::string> name{"unsynced/@name", "n"};
  ConfigValueReadOnly<float> speed{"unsynced/@speed", 0.5f};
};

// Before the start has synced them, the game's classes used on their own (tools, benchmarks,
// tests) read a value's default, within its ends, rather than a 0 outside them.
TEST_F(ConfigTest, RegisteredValuesReadTheirDefaultsBeforeTheyAreSynced) {
  static std::vector<std::unique_ptr<FreshValues>> kept;
  // Each run of the test adds a new set, so the defaults are read from values that no sync has
  // reached, even when the test is repeated in one process.
  const FreshValues& fresh = *kept.emplace_back(std::make_unique<FreshValues>());
  EXPECT_EQ(fresh.count.value(), 3);
  EXPECT_TRUE(fresh.flag.value());
  EXPECT_EQ(fresh.name.value(), "n");
  EXPECT_EQ(fresh.speed.value(), 0.5f);
  // The default 5 lies above the upper end 1, so the value reads 1 even without a sync.
  static ConfigValueReadOnly<float> past_its_end("unsynced/@past_its_end", 5.0f, varok::Range<float>{0.0f, 1.0f});
  EXPECT_EQ(past_its_end.value(), 1.0f);
  // The number is stored as text and converted only by the sync. The other keys have no text, so
  // they keep their defaults.
  app_config().set<std::string>("unsynced/@count", "4");
  app_config().sync_values();
  EXPECT_EQ(fresh.count.value(), 4);
  EXPECT_TRUE(fresh.flag.value());
  EXPECT_EQ(fresh.name.value(), "n");
  EXPECT_EQ(fresh.speed.value(), 0.5f);
}

TEST_F(ConfigTest, MissingFileGetsEveryDefaultInRegistrationOrder) {
  EXPECT_FALSE(app_config().load(temp / "app.xml"));
  // True means that keys were added, which tells the caller that the configuration now differs
  // from what was loaded.
  EXPECT_TRUE(app_config().sync_values());
  EXPECT_EQ(zcount.value(), 3);
  EXPECT_EQ(zname.value(), "a & <b>");
  EXPECT_FLOAT_EQ(keys::app_dt.value(), 0.032f);
  EXPECT_EQ(keys::data_path.value(), "Data/");
  ASSERT_TRUE(app_config().save(temp / "app.xml"));
  std::string text = ReadBytes(temp / "app.xml");
  // The 59 characters are the 45 of the declaration, 6 of the root tag, two line ends of 2 each,
  // and the 4 that open the first element.
  EXPECT_EQ(text.substr(0, 59), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n  <a");
  EXPECT_EQ(Block(text, "ztest"),
            "  <ztest\r\n    count=\"3\"\r\n    flag=\"true\"\r\n    name=\"a &amp; &lt;b&gt;\"\r\n    size=\"7\"/>\r\n");
  // Within an element, added keys keep their registration order: mouse_hover_time comes after
  // use_visual_property_holders, which sorting by name would reverse. The float is written with
  // nine significant digits, enough to read back the same float.
  EXPECT_EQ(Block(text, "app"),
            "  <app\r\n    dt=\"0.0320000015\"\r\n    dt_fixed=\"true\"\r\n    use_visual_property_holders=\"false\"\r\n"
            "    mouse_hover_time=\"-1\"/>\r\n");
  // Elements in path order.
  EXPECT_LT(text.find("<atest"), text.find("<music"));
  EXPECT_LT(text.find("<music"), text.find("<ztest"));
  EXPECT_EQ(text.substr(text.size() - 9), "</root>\r\n");

  // Synced again from the file: nothing is missing, every value reads back.
  ASSERT_TRUE(app_config().load(temp / "app.xml"));
  EXPECT_FALSE(app_config().sync_values());
  EXPECT_FLOAT_EQ(aspeed.value(), 0.01f);
  // Exact equality is intended here: the saved text must give back the same float and not just a
  // near one.
  EXPECT_EQ(aspeed.value(), 0.01f);
  EXPECT_EQ(zname.value(), "a & <b>");
  EXPECT_EQ(keys::screen_ly.value(), 768);
}

TEST_F(ConfigTest, KeysAddedToAnExistingFileFollowItsOwnInNameOrder) {
  WriteBytes(temp / "app.xml", "<root><ztest size=\"9\" flag=\"0\"/><app dt=\"0.01\"/></root>");
  ASSERT_TRUE(app_config().load(temp / "app.xml"));
  EXPECT_TRUE(app_config().sync_values());
  EXPECT_EQ(zsize.value(), 9u);
  EXPECT_FALSE(zflag.value());
  EXPECT_FLOAT_EQ(keys::app_dt.value(), 0.01f);
  std::string text = app_config().to_text();
  // The file's own attributes come first, sorted by name, so flag precedes size although the file
  // had them the other way round. The missing count and name follow. The flag keeps its text "0"
  // and is not rewritten as "false".
  EXPECT_EQ(Block(text, "ztest"),
            "  <ztest\r\n    flag=\"0\"\r\n    size=\"9\"\r\n    count=\"3\"\r\n    name=\"a &amp; &lt;b&gt;\"/>\r\n");
}

TEST_F(ConfigTest, BoolTextsOfAddedAndChangedKeysBothReadBack) {
  Config config;
  config.set<bool>("o/@new", false);
  config.set("o/@old", "true");
  // Changing a key that already exists writes "0" or "1", while adding a new one writes "false" or
  // "true". Readers of the file must accept both forms.
  config.set<bool>("o/@old", false);
  EXPECT_EQ(config.lookup("o/@new")->str(), "false");
  EXPECT_EQ(config.lookup("o/@old")->str(), "0");
  // The default passed is the opposite of the stored value, so a failed lookup or conversion could
  // not pass unnoticed.
  EXPECT_FALSE(config.get<bool>("o/@new", true));
  EXPECT_FALSE(config.get<bool>("o/@old", true));
  config.set<bool>("o/@old", true);
  EXPECT_EQ(config.lookup("o/@old")->str(), "1");
  config.set<float>("o/@f", 0.032f);
  EXPECT_EQ(config.lookup("o/@f")->str(), "0.0320000015");
  EXPECT_EQ(config.get<float>("o/@f", 0.f), 0.032f);
}

TEST(ConfigAttribute, ConvertsOnlyWholeNumbersOfTheType) {
  struct Case {
    const char* text;
    bool int_ok;
    bool uint_ok;
    bool float_ok;
  } cases[] = {
      {"42", true, true, true},       {"-7", true, false, true},     {"+5", true, true, true},
      {" 5", false, false, false},    {"5 ", false, false, false},   {"5x", false, false, false},
      {"", false, false, false},      {"2147483648", false, true, true}, {"4294967296", false, false, true},
      {"1.5", false, false, true},    {"-2.5e3", false, false, true}, {"inf", false, false, false},
      {"nan", false, false, false},   {"1e999", false, false, false}, {"0x10", false, false, false},
  };
  // The limits decide several cases: 2147483648 is one above the largest int but fits an unsigned
  // int, and 4294967296 is one above the largest unsigned int but still converts to float.
  // Surrounding spaces, trailing letters, hexadecimal, infinities and numbers too large for a
  // float are refused for all three types.
  for (const Case& c : cases) {
    ConfigAttribute a(c.text);
    // The lambda turns a std::domain_error into false. An exception of another type would escape
    // and fail the test.
    EXPECT_EQ([&] { try { (void)static_cast<int>(a); return true; } catch (const std::domain_error&) { return false; } }(), c.int_ok) << c.text;
    EXPECT_EQ([&] { try { (void)static_cast<unsigned>(a); return true; } catch (const std::domain_error&) { return false; } }(), c.uint_ok) << c.text;
    EXPECT_EQ([&] { try { (void)static_cast<float>(a); return true; } catch (const std::domain_error&) { return false; } }(), c.float_ok) << c.text;
  }
  EXPECT_EQ(static_cast<int>(ConfigAttribute("-7")), -7);
  EXPECT_FLOAT_EQ(static_cast<float>(ConfigAttribute("-2.5e3")), -2500.f);
}

TEST(ConfigAttribute, ConversionErrorsCarryTheirMessages) {
  struct Case {
    const char* text;
    // Selects the conversion to try: 0 for int, 1 for unsigned, 2 for float and 3 for bool.
    int type;
    const char* message;
  } cases[] = {
      {"x", 0, "Cannot convert value to Int"},
      {"x", 1, "Cannot convert value to UInt"},
      {"x", 2, "Cannot convert value to float"},
      {"TRUE", 3, "Cannot convert value to bool"},
  };
  for (const Case& c : cases) {
    ConfigAttribute a(c.text);
    try {
      if (c.type == 0) (void)static_cast<int>(a);
      if (c.type == 1) (void)static_cast<unsigned>(a);
      if (c.type == 2) (void)static_cast<float>(a);
      if (c.type == 3) (void)static_cast<bool>(a);
      // Reached only if the conversion did not throw, which would otherwise let the case pass
      // without checking its message.
      ADD_FAILURE() << c.message;
    } catch (const std::domain_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // These four texts are the accepted spellings; the "TRUE" above shows that case matters.
  for (const char* t : {"true", "1"}) EXPECT_TRUE(static_cast<bool>(ConfigAttribute(t)));
  for (const char* t : {"false", "0"}) EXPECT_FALSE(static_cast<bool>(ConfigAttribute(t)));
  ConfigAttribute a;
  a = true;
  EXPECT_EQ(a.str(), "true");
  a = -12;
  EXPECT_EQ(a.str(), "-12");
  a = 4000000000u;
  EXPECT_EQ(a.str(), "4000000000");
  a = 0.01f;
  EXPECT_EQ(a.str(), "0.00999999978");
  // A string literal is a pointer, which C++ would rather convert to bool than to std::string. The
  // check makes sure that the text itself is stored.
  a = "text";
  EXPECT_STREQ(a.c_str(), "text");
}

TEST_F(ConfigTest, RepeatedElementCollectsTheAttributesOfBoth) {
  WriteBytes(temp / "c.xml", "<root><e a=\"1\" k=\"first\"/><e k=\"second\" z=\"2\"/></root>");
  Config config;
  ASSERT_TRUE(config.load(temp / "c.xml"));
  EXPECT_EQ(config.get<std::string>("e/@k", ""), "first");
  // Both k attributes are kept, so the count is four. A lookup finds the first, and saving writes
  // them sorted by name with equal names in their original order.
  EXPECT_EQ(config.elements().at("e").size(), 4u);
  EXPECT_EQ(Block(config.to_text(), "e"), "  <e\r\n    a=\"1\"\r\n    k=\"first\"\r\n    k=\"second\"\r\n    z=\"2\"/>\r\n");
}

TEST_F(ConfigTest, GetOfAMissingKeyGivesTheDefaultAndAddsNothing) {
  Config config;
  // Reading must not create the key, or a mere lookup would change what is saved later.
  EXPECT_EQ(config.get<int>("x/@y", 17), 17);
  EXPECT_FALSE(config.exists("x/@y"));
  EXPECT_TRUE(config.elements().empty());
}

TEST_F(ConfigTest, KeysWithoutAnAtOrWithDeeperPathsRoundTrip) {
  EXPECT_EQ(Config::split_key("music/@fadein_speed"), (std::pair<std::string, std::string>{"music", "fadein_speed"}));
  // A key without a slash names both the element and its attribute.
  EXPECT_EQ(Config::split_key("plain"), (std::pair<std::string, std::string>{"plain", "plain"}));
  Config config;
  config.set<int>("a/b/@deep", 5);
  config.set<std::string>("root/@own", "r");
  config.set<std::string>("t/@text", std::string("\xC6 \"q\" & <\x01>", 10));
  ASSERT_TRUE(config.save(temp / "deep.xml"));
  Config back;
  ASSERT_TRUE(back.load(temp / "deep.xml"));
  EXPECT_EQ(back.get<int>("a/b/@deep", 0), 5);
  EXPECT_EQ(back.get<std::string>("root/@own", ""), "r");
  EXPECT_EQ(back.get<std::string>("t/@text", ""), std::string("\xC6 \"q\" & <\x01>", 10));
  testing_support::ProgramRun lint = testing_support::XmllintNoout(temp / "deep.xml");
  // Only checks that the tool could be run; its verdict on this file, which holds the character 1,
  // is not tested.
  ASSERT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
  // XML 1.0 has no character 1, even as a reference; every other text passes.
  config.set<std::string>("t/@text", "\xC6 \"q\" & <>");
  ASSERT_TRUE(config.save(temp / "deep.xml"));
  EXPECT_EQ(testing_support::XmllintNoout(temp / "deep.xml").exitCode, 0) << ReadBytes(temp / "deep.xml");
}

TEST_F(ConfigTest, HandWrittenWindows1251BytesAreKept) {
  WriteBytes(temp / "u.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><root><p name=\"\xC8\xE3\xF0\xEE\xEA\"/></root>");
  Config config;
  ASSERT_TRUE(config.load(temp / "u.xml"));
  // The five bytes above 127 come back one for one, with no conversion to UTF-8.
  EXPECT_EQ(config.get<std::string>("p/@name", ""), "\xC8\xE3\xF0\xEE\xEA");
}

TEST_F(ConfigTest, UnchangedFileIsNotRewritten) {
  Config config;
  config.set<int>("a/@v", 1);
  ASSERT_TRUE(config.save(temp / "s.xml"));
  // Dating the file a day back makes a rewrite visible even where file times are coarse.
  auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(temp / "s.xml", old);
  // Saving the same content still returns true, so success means that the file is up to date and
  // not that it was written.
  ASSERT_TRUE(config.save(temp / "s.xml"));
  EXPECT_EQ(std::filesystem::last_write_time(temp / "s.xml"), old);
  config.set<int>("a/@v", 2);
  ASSERT_TRUE(config.save(temp / "s.xml"));
  EXPECT_NE(std::filesystem::last_write_time(temp / "s.xml"), old);
  // A missing parent folder makes the save return false.
  EXPECT_FALSE(config.save(temp / "no/such/folder/s.xml"));
}

TEST_F(ConfigTest, DamagedFileGivesTheDefaultsAndIsLeftWhereItIs) {
  const std::string damaged = "<root><app dt=\"0.5\"/><data path=\"X/\"></dat";
  WriteBytes(temp / "app.xml", damaged);
  EXPECT_FALSE(app_config().load(temp / "app.xml"));
  // The app element before the break is complete, but nothing of it may remain: dt must read its
  // default 0.032 below and not the file's 0.5.
  EXPECT_TRUE(app_config().elements().empty());
  EXPECT_TRUE(app_config().sync_values());
  EXPECT_FLOAT_EQ(keys::app_dt.value(), 0.032f);
  EXPECT_EQ(ReadBytes(temp / "app.xml"), damaged);
  // Loading does not move the damaged file; that is the separate step keep_aside.
  EXPECT_FALSE(std::filesystem::exists(temp / "app.xml.damaged"));
}

TEST_F(ConfigTest, DamagedFileIsNamedWithTheLineAndTheParserError) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {Case{"<root>\n<a v=\"1\"/>\n</toor>", " is damaged at line 3: End 'toor' Doesn't Match Start 'root'"},
                        Case{"<root>\n<a v=\"1\"/>\n", " is damaged at line 3: Unexpected End of File"},
                        Case{"<root>\n<a v=\"1\"/>\n</root>", ""}}) {
    WriteBytes(temp / "user.xml", c.text);
    Config config;
    // An empty error text marks the sound document, which must load and leave error() empty.
    EXPECT_EQ(config.load(temp / "user.xml"), *c.error == 0) << c.text;
    EXPECT_EQ(config.error(), *c.error == 0 ? "" : temp / "user.xml" + c.error) << c.text;
  }
}

// Each element is keyed by its whole path: a document nested deep whose elements have
// attributes would make keys hundreds of times its size, and their making as slow. It is refused
// as damaged once its keys pass eight times its size; a deep document of ordinary keys is read.
TEST_F(ConfigTest, KeysFarLargerThanTheDocumentAreRefusedAsDamage) {
  auto nested = [](int depth, const std::string& name, const std::string& inner) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += "<" + name + ">";
      close = "</" + name + ">" + close;
    }
    return "<root>\n" + open + inner + close + "\n</root>";
  };
  std::string records;
  for (int i = 0; i < 2000; ++i) records += "<r" + std::to_string(i) + " v=\"" + std::to_string(i) + "\"/>";
  struct Case {
    std::string text;
    bool read;
    std::string key;  // a key of a document that is read
  };
  // The 2000 records take 31780 bytes. At depth 100 the prefix "g/" repeated adds 200 bytes to
  // each key, about 409000 in all, against a limit of 8 times 32495, or 259960, so the document is
  // refused. Eight levels of "group/" add only 48 bytes each, about 105000 in all, below the limit
  // of 255320.
  const Case cases[] = {
      {nested(1000, "g", records), false, ""},
      {nested(100, "g", records), false, ""},
      {nested(8, "group", records), true, "group/group/group/group/group/group/group/group/r1999"},
  };
  for (const Case& c : cases) {
    WriteBytes(temp / "user.xml", c.text);
    Config config;
    EXPECT_EQ(config.load(temp / "user.xml"), c.read);
    if (!c.read) {
      EXPECT_NE(config.error().find(" is damaged at line 2: Elements Nested Too Deep For The Size Of The File"),
                std::string::npos)
          << config.error();
      // A refusal in the middle of the document must also drop the elements read before it.
      EXPECT_TRUE(config.elements().empty());
      continue;
    }
    size_t key_bytes = 0;
    for (const auto& [key, attributes] : config.elements()) key_bytes += key.size();
    EXPECT_LE(key_bytes, 8 * c.text.size());
    EXPECT_EQ(config.elements().at(c.key).at(0).second.str(), "1999");
  }
}

TEST_F(ConfigTest, ADamagedFileIsKeptAsideUnderAFreeName) {
  WriteBytes(temp / "user.xml", "damaged");
  WriteBytes(temp / "user.xml.damaged", "an older one");
  // The first name is taken, so the next one gets a 2. The file is moved and not copied, and the
  // new path is returned.
  EXPECT_EQ(Config::keep_aside(temp / "user.xml"), temp / "user.xml.damaged2");
  EXPECT_EQ(ReadBytes(temp / "user.xml.damaged"), "an older one");
  EXPECT_EQ(ReadBytes(temp / "user.xml.damaged2"), "damaged");
  EXPECT_FALSE(std::filesystem::exists(temp / "user.xml"));
  // With no file to move, the result is an empty path.
  EXPECT_EQ(Config::keep_aside(temp / "none.xml"), "");
}

TEST_F(ConfigTest, ValueThatDoesNotConvertGivesTheDefaultInsteadOfEndingTheProgram) {
  varok::test::OpenFilters filters;
  // Sends the log to a file, so that the report of the bad text can be read back. It must be in
  // place before the sync that writes it.
  varok::test::DefaultSinkRedirect sink(temp / "log.txt");
  WriteBytes(temp / "app.xml", "<root><ztest count=\"three\"/><app dt=\"fast\"/></root>");
  ASSERT_TRUE(app_config().load(temp / "app.xml"));
  EXPECT_NO_THROW(app_config().sync_values());
  EXPECT_NE(ReadBytes(temp / "log.txt").find("[Config] error: the text \"three\" of ztest/@count does not convert; "
                                             "the default is used"),
            std::string::npos);
  EXPECT_EQ(zcount.value(), 3);
  EXPECT_FLOAT_EQ(keys::app_dt.value(), 0.032f);
  // The file keeps the text the user wrote.
  EXPECT_EQ(app_config().lookup("ztest/@count")->str(), "three");
  // The lookup falls back to the default its caller passes, 11, and not to the registered 3.
  EXPECT_EQ(app_config().get<int>("ztest/@count", 11), 11);
}

// A number with two ends keeps to them: a tick of 1e30 s (whose step in milliseconds overflowed),
// a window of no pixels or of two thousand million, a fade that never ends. Each is held at its
// nearer end and reported with its key; the file keeps the text the user wrote.
TEST_F(ConfigTest, NumbersOutsideTheirEndsAreClampedAndReported) {
  varok::test::OpenFilters filters;
  varok::test::DefaultSinkRedirect sink(temp / "log.txt");
  WriteBytes(temp / "app.xml",
             "<root><app dt=\"1e30\" mouse_hover_time=\"-7\"/><screen lx=\"0\" ly=\"2000000000\"/>"
             "<music fadein_speed=\"0\" fadeout_speed=\"nan\"/></root>");
  ASSERT_TRUE(app_config().load(temp / "app.xml"));
  EXPECT_NO_THROW(app_config().sync_values());
  // The text 1e30 still fits a float, so it converts and is then held at the upper end. It is not
  // treated as a text that fails to convert.
  EXPECT_FLOAT_EQ(keys::app_dt.value(), 1.0f);
  EXPECT_EQ(keys::app_mouse_hover_time.value(), -1);
  EXPECT_EQ(keys::screen_lx.value(), 64);
  EXPECT_EQ(keys::screen_ly.value(), 4096);
  EXPECT_FLOAT_EQ(keys::music_fadein_speed.value(), 0.0001f);
  // Not a number has no nearer end, so the test asks only for a result inside the valid range.
  EXPECT_GT(keys::music_fadeout_speed.value(), 0.0f);
  EXPECT_LE(keys::music_fadeout_speed.value(), 1.0f);
  const std::string log = ReadBytes(temp / "log.txt");
  EXPECT_NE(log.find("app/@dt in the application configuration"), std::string::npos) << log;
  EXPECT_EQ(app_config().lookup("app/@dt")->str(), "1e30");
  // The same through a look-up with its ends.
  EXPECT_EQ(app_config().get<int>("screen/@ly", 768, {64, 4096}), 4096);
  // The default is held to the ends as well: the key is missing, and 20 rises to 64.
  EXPECT_EQ(app_config().get<int>("screen/@none", 20, {64, 4096}), 64);
  // The lookup applies the ends its caller gives to the stored text, so it yields 0.25 although
  // the registered value of the same key was held at 1.
  EXPECT_FLOAT_EQ(app_config().get<float>("app/@dt", 0.032f, {0.001f, 0.25f}), 0.25f);
  // Back inside: the values read as written.
  WriteBytes(temp / "app.xml", "<root><app dt=\"0.02\"/><screen lx=\"800\" ly=\"600\"/></root>");
  ASSERT_TRUE(app_config().load(temp / "app.xml"));
  // The values change only at this sync; the load before it just replaces the stored texts.
  app_config().sync_values();
  EXPECT_FLOAT_EQ(keys::app_dt.value(), 0.02f);
  EXPECT_EQ(keys::screen_lx.value(), 800);
  EXPECT_EQ(keys::screen_ly.value(), 600);
}

}  // namespace
