/*
 * The tests write small skin, text, picture and animation files into a temporary folder and check
 * what Skin reads from them. With no property managers installed, values come straight from the
 * skin file. With them installed, the first read registers the file's text in a store and later
 * reads take it from there, so several tests read twice. The data folder and the property managers
 * are global: the fixture puts the folder back, and a test that installs a registry must clear the
 * global pointer before that local registry is destroyed.
 */
#include "src/varok/gleam/gui/Skin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/media/ResourceManager.h"
#include "src/varok/FStream.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/GleamPropertyHolder.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/Properties.h"
#include "support/PngFile.h"
#include "support/ResourceTestHost.h"
#include "support/ScopedCurrentFolder.h"
#include "support/TempFolder.h"

namespace {

using varok::gleam::Skin;

// The parent folder is made first because a stream does not create it. The temporary stream closes
// at the end of its statement, so the file is complete before a Skin reads it. Binary mode keeps
// line ends as given, which the byte comparisons with Read need.
void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the file's bytes unchanged, or an empty string when it can't be opened.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The second game element repeats speed, to show which value wins when both fall under menu/game.
// The value of bad has a letter after its number, and count and negative have fractions for the
// integer reads to cut off.
const char* const kSkinFile =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<menu version=\"3\">\n"
    "  <game position=\"10; 20\" dimensions=\"300,200\" speed=\"2.5\" count=\"7.9\" negative=\"-7.9\"\n"
    "        bad=\"2.5x\" color=\"255; 0; 0\" on=\"TRUE\" one=\"1\" path=\"gui/a.png\" font=\"\"/>\n"
    "  <game speed=\"3.5\"/>\n"
    "  <logo path=\"gui/missing.png\"/>\n"
    "</menu>\n";

class SkinTest : public ::testing::Test {
 protected:
  // The file is written before any Skin is made. Tests that need other content overwrite it and
  // call Make again.
  SkinTest() {
    Write(temp / "skin.xml", kSkinFile);
    varok::gleam::set_data_folder(temp.path());
  }
  // This body runs before temp is destroyed, so the global setting stops naming the folder before
  // the folder goes.
  ~SkinTest() override { varok::gleam::set_data_folder("data/"); }

  // Gives a fresh Skin over the current skin.xml, without a resource manager; the test that looks
  // up resources by id builds its own. The argument is the path of a texts file, for the tests
  // that read texts.
  std::unique_ptr<Skin> Make(const std::string& texts = std::string()) {
    return std::make_unique<Skin>(Skin::kLanguage, nullptr, temp / "skin.xml", "en", texts);
  }

  testing_support::TempFolder temp;
};

// A semicolon or a comma separates the numbers, with or without spaces around it, but a space
// alone does not: "10 20" gives 0, 0. A third number refuses the whole pair instead of being
// dropped. Each text is read both as a position and as a size, so x is also the expected width and
// y the height.
TEST_F(SkinTest, PositionsAndSizesNeedExactlyTwoNumbers) {
  struct Case {
    const char* text;
    int x, y;
  };
  const Case cases[] = {{"10; 20", 10, 20}, {"10;20", 10, 20},      {"10 ;20", 10, 20}, {"10,20", 10, 20},
                        {"10", 0, 0},       {"10; 20; 30", 0, 0},   {"", 0, 0},         {"10 20", 0, 0},
                        {"x", 0, 0}};
  for (const Case& c : cases) {
    Write(temp / "skin.xml", std::string("<menu><a position=\"") + c.text + "\" dimensions=\"" + c.text + "\"/></menu>");
    auto skin = Make();
    EXPECT_EQ(skin->position("menu/a").x, c.x) << c.text;
    EXPECT_EQ(skin->position("menu/a").y, c.y) << c.text;
    EXPECT_EQ(skin->dimensions("menu/a").width, c.x) << c.text;
    EXPECT_EQ(skin->dimensions("menu/a").height, c.y) << c.text;
  }
  EXPECT_EQ(Make()->position("menu/none").x, 0);
}

// Places keep to [-4096, 4096] and sizes to [0, 4096], at both ends, whether from the file or
// from the property store: two thousand million pixels overflowed the first sum made with them.
TEST_F(SkinTest, PlacesAndSizesKeepToTheScreensRange) {
  // Each number is held to its range separately. "-1; 300" stays -1, 300 as a place, but as a size
  // its width becomes 0 while the height stays 300.
  const struct {
    const char* text;
    int x, y, width, height;
  } cases[] = {
      {"2000000000; -2000000000", 4096, -4096, 4096, 0},
      {"4096; -4096", 4096, -4096, 4096, 0},
      {"4097; -4097", 4096, -4096, 4096, 0},
      {"-1; 300", -1, 300, 0, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Write(temp / "skin.xml", std::string("<menu><a position=\"") + c.text + "\" dimensions=\"" + c.text +
                                 "\" offset=\"" + c.text + "\"/></menu>");
    auto skin = Make();
    EXPECT_EQ(skin->position("menu/a"), (varok::math::Point2<int>{c.x, c.y}));
    EXPECT_EQ(skin->offset("menu/a"), (varok::math::Point2<int>{c.x, c.y}));
    EXPECT_EQ(skin->dimensions("menu/a"), (varok::math::Dimensions2{c.width, c.height}));
  }
  auto registry = varok::gleam::init_property_manager_registry();
  // The registry has to be installed before the stores are created and looked up by the global
  // functions below.
  varok::gleam::set_property_managers(registry.get());
  varok::gleam::create_property_manager(varok::gleam::lang_property_manager_id, "");
  varok::gleam::create_property_manager(varok::gleam::common_property_manager_id, "");
  // In each pair one number is out of range and the other inside it: 2000000000 becomes 4096 while
  // 5 stays, and 9000 becomes 4096 while 7 stays.
  Write(temp / "skin.xml", "<menu><a position=\"2000000000; 5\" dimensions=\"9000; 7\"/></menu>");
  {
    auto skin = Make();
    // The same Skin object reads twice. The first read registers the value, so the second shows
    // that the range also holds for a value coming from the store.
    for (int read = 0; read < 2; ++read) {
      SCOPED_TRACE(read == 0 ? "from the file" : "from the property store");
      EXPECT_EQ(skin->position("menu/a"), (varok::math::Point2<int>{4096, 5}));
      EXPECT_EQ(skin->dimensions("menu/a"), (varok::math::Dimensions2{4096, 7}));
    }
  }
  varok::gleam::lang_property_manager()->set_modified(false);
  varok::gleam::common_property_manager()->set_modified(false);
  // The global pointer is cleared here because the registry is a local and is destroyed when the
  // test returns.
  varok::gleam::set_property_managers(nullptr);
}

// A pair read from the skin file keeps each number to its own ends: at them, past them, NaN and
// beyond the type, from the file and then from the property store that registered it.
TEST_F(SkinTest, PairsKeepEachNumberToItsOwnEnds) {
  // The first number is a place, held to [-4096, 4096], and the second a size, held to [0, 4096].
  // So "-4097; -1" gives -4096, 0. Whole numbers are cut towards zero, which turns "12.5; 0.25"
  // into 12, 0.
  const struct {
    const char* text;
    varok::math::Point2<int> whole;
    varok::math::Vector2<float> decimal;
  } cases[] = {
      {"-4096; 0", {-4096, 0}, {-4096.0f, 0.0f}},
      {"4096; 4096", {4096, 4096}, {4096.0f, 4096.0f}},
      {"-4097; -1", {-4096, 0}, {-4096.0f, 0.0f}},
      {"4097; 4097", {4096, 4096}, {4096.0f, 4096.0f}},
      {"3000000000; -3e9", {4096, 0}, {4096.0f, 0.0f}},
      {"12.5; 0.25", {12, 0}, {12.5f, 0.25f}},
      {"nan; 7", {3, 4}, {-4096.0f, 7.0f}},  // no integer: the fallback; NaN to the low end
      {"inf; -inf", {4096, 0}, {4096.0f, 0.0f}},
      {"5", {3, 4}, {3.0f, 4.0f}},
      {"5 6", {3, 4}, {3.0f, 4.0f}},
  };
  auto registry = varok::gleam::init_property_manager_registry();
  varok::gleam::set_property_managers(registry.get());
  varok::gleam::create_property_manager(varok::gleam::lang_property_manager_id, "");
  varok::gleam::create_property_manager(varok::gleam::common_property_manager_id, "");
  // Each case at its own element: the property store keeps what the first read registered.
  std::string file = "<menu>";
  // Integers are read from the a elements and decimals from the b elements. With a shared element,
  // the decimal read would meet the text that the integer read had registered.
  for (size_t i = 0; i < std::size(cases); ++i)
    file += "<a" + std::to_string(i) + " shift=\"" + cases[i].text + "\"/><b" + std::to_string(i) + " shift=\"" +
            cases[i].text + "\"/>";
  Write(temp / "skin.xml", file + "</menu>");
  auto skin = Make();
  for (int read = 0; read < 2; ++read) {
    SCOPED_TRACE(read == 0 ? "from the file" : "from the property store");
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].text);
      const std::string n = std::to_string(i);
      // The fallback 3, 4 lies inside both ranges and is no clamped result of any case, so seeing
      // it means that the text was refused.
      EXPECT_EQ(skin->int_pair_in("menu/a" + n, "shift", {3, 4}, varok::bounds::place, varok::bounds::size),
                cases[i].whole);
      const varok::math::Vector2<float> decimal =
          skin->float_pair_in("menu/b" + n, "shift", {3.0f, 4.0f}, varok::bounds::place_f, varok::bounds::size_f);
      EXPECT_FLOAT_EQ(decimal.x, cases[i].decimal.x);
      EXPECT_FLOAT_EQ(decimal.y, cases[i].decimal.y);
    }
  }
  // One range given alone holds for both numbers: -5000 goes to -4096 and 5000 to 4096.
  EXPECT_EQ(skin->int_pair_in("menu/none", "shift", {-5000, 5000}, varok::bounds::place),
            (varok::math::Point2<int>{-4096, 4096}))
      << "a missing pair gives the fallback, kept to the range";
  varok::gleam::lang_property_manager()->set_modified(false);
  varok::gleam::common_property_manager()->set_modified(false);
  varok::gleam::set_property_managers(nullptr);
}

// Colours are more lenient than pairs: a fifth number is ignored, while fewer than three give
// opaque black. With three numbers the alpha is 255. Channels are clamped one by one, so "256;
// 3e9; -1e10" becomes 255, 255, 0, but a NaN in any place, here the fourth, gives up the whole
// colour for the default.
TEST_F(SkinTest, ColoursTakeThreeOrFourNumbers) {
  struct Case {
    const char* text;
    Gleam::Color expected;
  };
  const Case cases[] = {{"255; 0; 0", Gleam::Color(255, 0, 0, 255)}, {"255; 0; 0; 128", Gleam::Color(255, 0, 0, 128)},
                        {"1;2;3;4;5", Gleam::Color(1, 2, 3, 4)},       {"255; 0", Gleam::Color(0, 0, 0, 255)},
                        {"", Gleam::Color(0, 0, 0, 255)},
                        // Channels past a byte would overflow a blend: kept to one.
                        {"300; -5; 2147483647; -2147483648", Gleam::Color(255, 0, 255, 0)},
                        {"256; 3e9; -1e10; nan", Gleam::Color(0, 0, 0, 255)},  // NaN is no channel
                        {"256; 3e9; -1e10", Gleam::Color(255, 255, 0, 255)},
                        {"255; 255; 255; 255", Gleam::Color(255, 255, 255, 255)},
                        {"0; 0; 0; 0", Gleam::Color(0, 0, 0, 0)}};
  for (const Case& c : cases) {
    Write(temp / "skin.xml", std::string("<menu><a color=\"") + c.text + "\"/></menu>");
    EXPECT_TRUE(Make()->color("menu/a") == c.expected) << c.text;
  }
}

// An integer is the number truncated towards zero; one beyond int takes the nearest int.
TEST_F(SkinTest, IntegersAreTruncatedAndBoundedToInt) {
  // 2147483520 is the largest float below 2^31, so it must come back unchanged; the larger values
  // stop at the ends of int. The lowest int is written as -2147483647 - 1 because 2147483648 does
  // not fit an int literal.
  const struct {
    const char* text;
    int value;
  } cases[] = {{"7.9", 7},           {"-7.9", -7},          {"2147483520", 2147483520}, {"1e10", 2147483647},
               {"-1e10", -2147483647 - 1}, {"3e38", 2147483647}, {"-3e38", -2147483647 - 1}};
  for (const auto& c : cases) {
    Write(temp / "skin.xml", std::string("<menu><a n=\"") + c.text + "\"/></menu>");
    auto skin = Make();
    EXPECT_EQ(skin->int_value("menu/a", "n"), c.value) << c.text;
    // Both readers must agree. The fallback 5 is no case's value, so a text wrongly refused would
    // show.
    EXPECT_EQ(skin->int_value_or("menu/a", "n", 5), c.value) << c.text;
  }
}

// 16777217 is 2^24 + 1, the first whole number that a float can't hold. Read through a float it
// would come back as 16777216.
TEST_F(SkinTest, BoundedReadsClampAtBothEndsAndKeepEveryDigit) {
  Write(temp / "skin.xml",
        "<menu><a price=\"16777217\" slow=\"0.001\" long=\"1e30\" nan=\"nan\" word=\"fast\"/></menu>");
  auto skin = Make();
  EXPECT_EQ(skin->int_value_or("menu/a", "price", 0), 16777217) << "an integer is read as an integer";
  EXPECT_EQ(skin->int_value_in("menu/a", "price", 0, {0, 1000000}), 1000000);
  // The file's 0.001 is a valid number below the range, so it rises to the low end, 10, and does
  // not turn into the fallback 100.
  EXPECT_FLOAT_EQ(skin->float_value_in("menu/a", "slow", 100.0f, {10.0f, 5000.0f}), 10.0f);
  EXPECT_FLOAT_EQ(skin->float_value_in("menu/a", "long", 1.0f, varok::bounds::effect_seconds), 60.0f);
  // NaN parses as a number and goes to the low end, 0. The word below is no number at all and
  // gives the fallback, 1.
  EXPECT_FLOAT_EQ(skin->float_value_in("menu/a", "nan", 1.0f, varok::bounds::effect_seconds), 0.0f);
  EXPECT_FLOAT_EQ(skin->float_value_in("menu/a", "word", 1.0f, varok::bounds::effect_seconds), 1.0f);
  EXPECT_FLOAT_EQ(skin->float_value_in("menu/a", "missing", 2.0f, varok::bounds::effect_seconds), 2.0f);
}

// The store keeps text, so the digits must survive the way there and back. If the first read
// registered a rounded text such as 1.67772e+07, the second would return 16777200.
TEST_F(SkinTest, ABoundedReadRegistersItsExactText) {
  auto registry = varok::gleam::init_property_manager_registry();
  varok::gleam::set_property_managers(registry.get());
  varok::gleam::create_property_manager(varok::gleam::lang_property_manager_id, "");
  varok::gleam::create_property_manager(varok::gleam::common_property_manager_id, "");
  Write(temp / "skin.xml", "<menu><a price=\"16777217\"/></menu>");
  {
    auto skin = Make();
    EXPECT_EQ(skin->int_value_or("menu/a", "price", 0), 16777217);
    EXPECT_EQ(skin->int_value_or("menu/a", "price", 0), 16777217) << "read again from the property store";
  }
  varok::gleam::lang_property_manager()->set_modified(false);
  varok::gleam::common_property_manager()->set_modified(false);
  varok::gleam::set_property_managers(nullptr);
}

// The plain readers throw when a value is missing or malformed, while the _or forms return the
// fallback. Booleans take their default only when the attribute is missing.
TEST_F(SkinTest, TypedReadsOfTheSkinFile) {
  auto skin = Make();
  EXPECT_EQ(skin->raw_string("/menu", "version", ""), "3") << "the root's attributes begin with /";
  EXPECT_FLOAT_EQ(skin->float_value("menu/game", "speed"), 3.5f) << "the later value wins";
  EXPECT_EQ(skin->int_value("menu/game", "count"), 7);
  EXPECT_EQ(skin->int_value("menu/game", "negative"), -7);
  EXPECT_TRUE(skin->bool_value("menu/game", "on", false));
  // The value "1" is present but does not count as true, so the result is false although the
  // default is true. "TRUE" above is accepted in capitals.
  EXPECT_FALSE(skin->bool_value("menu/game", "one", true));
  EXPECT_TRUE(skin->bool_value("menu/game", "missing", true));
  EXPECT_EQ(skin->string("menu/game", "missing", "fallback"), "fallback");
  EXPECT_EQ(skin->path("menu/game"), varok::gleam::data_folder() + "gui/a.png");
  // With no path attribute the result is the data folder alone, not an empty string, so a caller
  // can't detect a missing path by testing for empty.
  EXPECT_EQ(skin->path("menu/none"), varok::gleam::data_folder());
  EXPECT_FLOAT_EQ(skin->float_value_or("menu/game", "missing", 4.25f), 4.25f);
  // The text "2.5x" is refused as a whole; its leading 2.5 is not used. The plain reader throws
  // for the same text at the end of this test.
  EXPECT_FLOAT_EQ(skin->float_value_or("menu/game", "bad", 1.5f), 1.5f);
  EXPECT_EQ(skin->int_value_or("menu/game", "missing", 9), 9);
  // Caught by hand because the message is checked too: it must name both the parameter and the
  // path.
  try {
    skin->float_value("menu/game", "missing");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Attempt to read incorrect value of parameter 'missing' on a path 'menu/game'");
  }
  EXPECT_THROW(skin->float_value("menu/game", "bad"), std::runtime_error);
}

// The attribute can be given inside the key after @ or as a second argument. A key that names just
// an element is an error and throws instead of answering false.
TEST_F(SkinTest, ValueExistenceNeedsAnAttributeInTheKey) {
  auto skin = Make();
  EXPECT_TRUE(skin->value_exist("menu/game/@speed"));
  EXPECT_TRUE(skin->value_exist("menu/game", "font")) << "an empty value exists";
  EXPECT_FALSE(skin->value_exist("menu/game", "missing"));
  try {
    skin->value_exist("menu/game");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid path at attempt to check up existence of attribute");
  }
  // The output is left alone when the attribute is missing, so a caller can put its default there
  // before the call.
  std::string out = "kept";
  EXPECT_FALSE(skin->string_if_exists("menu/game", "missing", out));
  EXPECT_EQ(out, "kept");
  EXPECT_TRUE(skin->string_if_exists("menu/game", "path", out));
  EXPECT_EQ(out, "gui/a.png");
}

// Reading registers the file's text under the element's path in the language store without marking
// that store modified. From then on the stored text wins, so an edit shows in the next read of the
// same Skin with no reload.
TEST_F(SkinTest, AnEditedPropertyWinsAndEveryReadIsRegistered) {
  auto registry = varok::gleam::init_property_manager_registry();
  varok::gleam::set_property_managers(registry.get());
  varok::gleam::create_property_manager(varok::gleam::lang_property_manager_id, "");
  varok::gleam::create_property_manager(varok::gleam::common_property_manager_id, "");
  {
    auto skin = Make();
    EXPECT_EQ(skin->position("menu/game").x, 10);
    auto group = varok::gleam::lang_property_manager()->find_properties("menu/game");
    ASSERT_TRUE(group);
    ASSERT_TRUE(group->find("position"));
    // The store holds the text as written in the file, separator and space included, not the
    // numbers parsed from it.
    EXPECT_EQ(group->find("position")->value(), "10; 20");
    EXPECT_FALSE(varok::gleam::lang_property_manager()->modified()) << "reading changes no file";

    group->find("position")->set_value("40; 50");
    EXPECT_EQ(skin->position("menu/game").x, 40);
    EXPECT_EQ(skin->position("menu/game").y, 50);
    // A value the common store holds moves into the language store on reading.
    varok::gleam::common_property_manager()->add_properties("menu/game")->add(std::make_shared<varok::properties::Property>("speed", "8"));
    // The skin file says 3.5 for this speed, so 8 can come only from the common store.
    EXPECT_FLOAT_EQ(skin->float_value("menu/game", "speed"), 8.0f);
  }
  varok::gleam::lang_property_manager()->set_modified(false);
  varok::gleam::common_property_manager()->set_modified(false);
  varok::gleam::set_property_managers(nullptr);
}

// A stored text means what a property holder reads from it, whichever of the two reads it.
TEST_F(SkinTest, AStoredTextReadsAsAHolderReadsIt) {
  auto registry = varok::gleam::init_property_manager_registry();
  varok::gleam::set_property_managers(registry.get());
  varok::gleam::create_property_manager(varok::gleam::lang_property_manager_id, "");
  varok::gleam::create_property_manager(varok::gleam::common_property_manager_id, "");
  // The same text goes into all four properties, so each one is tried in fitting and unfitting
  // forms. "10; 20" is a pair but no colour, and "7; 8; 9; 10; 11" is a colour but no pair.
  for (const char* text : {"10; 20", "10; 20; 30", "10", "7; 8; 9; 10; 11", "x"}) {
    auto group = varok::gleam::lang_property_manager()->add_properties("menu/stored");
    for (const char* name : {"position", "offset", "dimensions", "color"})
      group->add(std::make_shared<varok::properties::Property>(name, text));
    auto skin = Make();
    const auto position = skin->position("menu/stored");
    const auto offset = skin->offset("menu/stored");
    const auto size = skin->dimensions("menu/stored");
    const Gleam::Color colour = skin->color("menu/stored");
    varok::gleam::GleamPropertyHolder holder("menu/stored", false);
    // A text that reads as nothing gives the skin's own defaults, which the holder is given here.
    EXPECT_EQ(position, holder.position_property("position", {0, 0})) << text;
    EXPECT_EQ(offset, holder.offset_property("offset", {0, 0})) << text;
    const auto held_size = holder.dimensions_property("dimensions", {0, 0});
    EXPECT_EQ(size.width, held_size.width) << text;
    EXPECT_EQ(size.height, held_size.height) << text;
    EXPECT_TRUE(colour == holder.color_property("color", Gleam::Color(0, 0, 0, 255))) << text;
    // The group is removed so that the next text starts with fresh properties rather than those of
    // this round.
    varok::gleam::lang_property_manager()->remove_properties("menu/stored");
  }
  EXPECT_EQ(Make()->position("menu/none").x, 0);
  varok::gleam::lang_property_manager()->set_modified(false);
  varok::gleam::common_property_manager()->set_modified(false);
  varok::gleam::set_property_managers(nullptr);
}

// A missing text gives its own key, the @ part included, so an absent translation shows on screen
// as its path. text_exist is the way to tell the two apart.
TEST_F(SkinTest, MissingTextsReadAsTheirKeysAndPlaceholdersAreReplacedOnce) {
  Write(temp / "en.xml",
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<menu>\n  <window_name>Hidden &amp; found</window_name>\n"
        "  <score text=\"a%n%b\"/>\n</menu>\n");
  auto skin = Make(temp / "en.xml");
  EXPECT_EQ(skin->text("menu/window_name"), u"Hidden & found");
  EXPECT_EQ(skin->text("menu/none"), u"menu/none");
  EXPECT_EQ(skin->text("menu/score/@none"), u"menu/score/@none");
  EXPECT_TRUE(skin->text_exist("menu/score/@text"));
  EXPECT_FALSE(skin->text_exist("menu/score/@none"));
  // The inserted x%n% contains the placeholder again, and it stays: a replacement is not searched
  // for the same placeholder, which would never end here.
  EXPECT_EQ(skin->text_with("menu/score/@text", {{u"%n%", u"x%n%"}}), u"ax%n%b");
  EXPECT_EQ(skin->text_with("menu/%n%", {{u"%n%", u"x"}}), u"menu/%n%") << "a missing key is not substituted";
  std::string narrow = "%b% %a%%a%";
  // %a% is replaced first and turns "%b% %a%%a%" into "%b% 11"; then %b% becomes %a%, which gives
  // "%a% 11". In the opposite order the result would be "1 11".
  Skin::substitute({{"%a%", "1"}, {"%b%", "%a%"}}, narrow);
  EXPECT_EQ(narrow, "%a% 11") << "placeholders in ascending order, each once";
}

// The XML comment, the entity and the runs of spaces in this file would be easy to change by
// writing the document out again, so the byte comparison shows that no write took place.
TEST_F(SkinTest, TheTextsFileIsWrittenOnlyWhenATextChangedAndLosesNothing) {
  const std::string original =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<!-- translators: keep it short -->\n<menu>\n"
      "  <title caption=\"Tom &amp; Jerry\">  spaced   text  </title>\n</menu>\n";
  Write(temp / "en.xml", original);
  {
    auto skin = Make(temp / "en.xml");
    // Saving with nothing changed still reports success.
    EXPECT_TRUE(skin->save_texts());
    EXPECT_EQ(Read(temp / "en.xml"), original) << "an unchanged document is not written back";
    // The new text is compared with the decoded one: the file holds &amp; where the text has a
    // plain ampersand.
    skin->set_text("menu/title/@caption", u"Tom & Jerry");
    EXPECT_FALSE(skin->texts_modified()) << "the same text changes nothing";
  }
  // The first Skin is gone by now, so its destruction has not rewritten the file either.
  EXPECT_EQ(Read(temp / "en.xml"), original);

  auto skin = Make(temp / "en.xml");
  // U+263A has no place in windows-1251, the encoding that the file declares, so it survives only
  // if it is written in another form.
  skin->set_text("menu/title/@caption", u"Tom & Jerry \u263A");
  // The file has no menu/new element, so setting the text has to create the element and the
  // attribute.
  skin->set_text("menu/new/@label", u"");
  EXPECT_TRUE(skin->texts_modified());
  ASSERT_TRUE(skin->save_texts());
  auto reread = Make(temp / "en.xml");
  EXPECT_EQ(reread->text("menu/title/@caption"), u"Tom & Jerry \u263A") << "escaped, and kept beyond the code page";
  EXPECT_EQ(reread->text("menu/new/@label"), u"label") << "an empty text names the attribute";
  EXPECT_FALSE(std::filesystem::exists(temp / "en.xml.tmp"));
}

// Both files are asked for before they exist, to make the lookups fail, and are written
// afterwards. The first goes through the cache, which also remembers the failure. Passing true
// reads past the cache, so the second file is found as soon as it is there.
TEST_F(SkinTest, ImagesByFileAreCachedAlsoWhenMissing) {
  testing_support::ResourceTestHost host;
  auto skin = Make();
  const std::string file = temp / "gui/late.png";
  const std::string other = temp / "gui/other.png";
  std::filesystem::create_directories(temp / "gui");
  EXPECT_FALSE(skin->get_image(file));
  EXPECT_FALSE(skin->get_image(other, true));
  const std::vector<uint32_t> red(4, 0xFFFF0000u);
  ASSERT_TRUE(testing_support::WritePng(file, 2, 2, red.data()));
  ASSERT_TRUE(testing_support::WritePng(other, 2, 2, red.data()));
  EXPECT_FALSE(skin->get_image(file)) << "a failed file is not tried again";
  std::shared_ptr<Gleam::MemoryImage> fresh = skin->get_image(other, true);
  ASSERT_TRUE(fresh) << "a file read without the cache is read again";
  EXPECT_EQ(fresh->width, 2);
  // Clearing drops remembered failures along with pictures; until then the file stays missing for
  // this Skin even though it now exists.
  skin->clear_image_cache();
  std::shared_ptr<Gleam::MemoryImage> first = skin->get_image(file);
  EXPECT_EQ(skin->get_image(file), first) << "one shared image";
}

// A picture of the program's data folder is read from its language copy when there is one; a
// per-user picture (an import kept under the user's own "data" folder) is always read from its
// own file, whether a language copy of the same name exists or not.
TEST_F(SkinTest, ALanguageCopyStandsInOnlyForAPictureOfTheProgramsDataFolder) {
  testing_support::ResourceTestHost host;
  // The program's paths in the cases are relative, so the temporary folder has to be the current
  // one for them to be found.
  testing_support::ScopedCurrentFolder here(temp.path());
  auto skin = Make();
  // The user's path ends in the same data/gui/objects/pier/cup.png as the program's picture. A
  // check that looked just at that ending would wrongly take the language copy for it.
  const std::string user_copy = temp / "user/data/gui/objects/pier/cup.png";
  const std::string language_copy = "data/en/gui/objects/pier/cup.png";
  // Each source has its own colour, so a single pixel tells which file was read: blue for the data
  // folder, green for the user's, red for the language copy.
  constexpr uint32_t kData = 0xFF0000FFu, kUser = 0xFF00FF00u, kLanguage = 0xFFFF0000u;
  std::filesystem::create_directories(temp / "data/gui/objects/pier");
  std::filesystem::create_directories(temp / "user/data/gui/objects/pier");
  ASSERT_TRUE(testing_support::WritePng(temp / "data/gui/objects/pier/cup.png", 1, 1, &kData));
  ASSERT_TRUE(testing_support::WritePng(user_copy, 1, 1, &kUser));
  struct Case {
    std::string path;
    bool language_copy;
    // The third case spells the path with backslashes and capitals, and must still lead to the
    // language copy of the lower-case file.
    uint32_t colour;
  } cases[] = {
      {"data/gui/objects/pier/cup.png", true, kLanguage}, {"data/gui/objects/pier/cup.png", false, kData},
      {"Data\\Gui\\Objects\\pier\\cup.png", true, kLanguage}, {user_copy, true, kUser},
      {user_copy, false, kUser},
  };
  for (const Case& c : cases) {
    // The language copy is removed and made again for each case, so no case depends on the one
    // before.
    std::filesystem::remove_all(temp / "data/en");
    if (c.language_copy) {
      std::filesystem::create_directories(temp / "data/en/gui/objects/pier");
      ASSERT_TRUE(testing_support::WritePng(temp / language_copy, 1, 1, &kLanguage));
    }
    // The same path is expected to give different pictures in different cases, and a cached one
    // would hide the change.
    skin->clear_image_cache();
    std::shared_ptr<Gleam::MemoryImage> image = skin->get_image(c.path);
    ASSERT_TRUE(image) << c.path;
    EXPECT_EQ(image->GetBits()[0], c.colour) << c.path << (c.language_copy ? " with" : " without") << " a language copy";
  }
}

// Frames come from a data file named after the picture, b_anim.dat for b.png, or else from the
// picture's columns and rows. Results are cached by the picture's file name, so a picture without
// one gets a new object on each call.
TEST_F(SkinTest, AnimationDataComesFromTheFileBesideTheImageOrTheGrid) {
  testing_support::ResourceTestHost host;
  auto skin = Make();
  Gleam::MemoryImage unnamed;
  unnamed.CreateBlank(64, 32);
  unnamed.columns = 2;
  EXPECT_NE(skin->animation_data(unnamed), skin->animation_data(unnamed)) << "not cached without a file name";
  EXPECT_EQ(skin->animation_data(unnamed)->frame_count(), 2u);

  Gleam::MemoryImage named;
  named.CreateBlank(64, 32);
  // No such file is created; the name serves here as the key of the cache.
  named.filePath = temp / "gui/a.png";
  std::shared_ptr<varok::gleam::AnimationData> regular = skin->animation_data(named);
  EXPECT_EQ(regular->frame_count(), 1u);
  EXPECT_EQ(skin->animation_data(named), regular) << "cached under the file name";

  std::filesystem::create_directories(temp / "gui");
  {
    // The last two numbers are the frame size, and 30 comes back as the width below. The stream is
    // closed before the read so that the bytes have reached the file.
    varok::io::OFStream out(temp / "gui/b_anim.dat");
    out.write_u8(0).write_u32(1).write_u8(0);
    out.write_i32(1).write_i32(2).write_i32(3).write_i32(4).write_i32(5).write_i32(6);
    out.write_i32(30).write_i32(40);
    out.close();
  }
  // There is no b.png, so the data file alone is enough to answer by path.
  std::shared_ptr<varok::gleam::AnimationData> packed = skin->animation_data_by_path(temp / "gui/b.png");
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->frame_count(), 1u);
  EXPECT_EQ(packed->frame_size().width, 30);
  EXPECT_FALSE(skin->animation_data_by_path(temp / "gui/none.png")) << "no file, no image";
}

// Packed frames that reach past their picture are refused: the picture's own grid is drawn instead.
TEST_F(SkinTest, PackedFramesPastTheirPictureGiveTheGrid) {
  testing_support::ResourceTestHost host;
  auto skin = Make();
  std::filesystem::create_directories(temp / "gui");
  const std::vector<uint32_t> red(8 * 4, 0xFFFF0000u);
  for (const char* name : {"fits", "past"}) {
    const std::string png = temp / ("gui/" + std::string(name) + ".png");
    ASSERT_TRUE(testing_support::WritePng(png, 8, 4, red.data()));
    varok::io::OFStream out(temp / ("gui/" + std::string(name) + "_anim.dat"));
    out.write_u8(0).write_u32(1).write_u8(0);
    // The third of the six numbers is the frame's right edge. The picture is 8 px wide, so 8 just
    // fits and 9 reaches one pixel past it.
    const int32_t right = std::string(name) == "fits" ? 8 : 9;
    out.write_i32(0).write_i32(0).write_i32(right).write_i32(4).write_i32(0).write_i32(0);
    // The frame size of 20 differs from the picture's width of 8, so the width tells which source
    // was used: 20 for the packed data, 8 for the grid.
    out.write_i32(20).write_i32(20);
    out.close();
  }
  // The lookup by path and the lookup by image must refuse the same data, so both are run on the
  // same two files.
  for (bool by_path : {false, true}) {
    const std::string fits = temp / "gui/fits.png";
    const std::string past = temp / "gui/past.png";
    std::shared_ptr<varok::gleam::AnimationData> packed, grid;
    if (by_path) {
      packed = skin->animation_data_by_path(fits, true);
      grid = skin->animation_data_by_path(past, true);
    } else {
      packed = skin->animation_data(*skin->get_image(fits), true);
      grid = skin->animation_data(*skin->get_image(past), true);
    }
    ASSERT_TRUE(packed && grid) << by_path;
    EXPECT_EQ(packed->frame_size().width, 20) << by_path;
    EXPECT_EQ(grid->frame_size().width, 8) << "the whole picture, one frame; " << by_path;
    EXPECT_EQ(grid->frame(0).right, 8) << by_path;
  }
}

// The find_ methods return null for an id that the manager does not know, while font_at and image
// throw and name the id. Code that can do without the resource should use the first kind.
TEST_F(SkinTest, ResourcesByIdAreLookedUpInTheManager) {
  testing_support::ResourceTestHost host;
  Gleam::ResourceManager resources(&host);
  Write(temp / "skin.xml", "<menu><label id=\"\"/><title id=\"TITLE_FONT\"/></menu>");
  // Built directly because Make passes no resource manager.
  Skin skin(Skin::kCommon, &resources, temp / "skin.xml", "en", "");
  EXPECT_EQ(skin.font_at("menu/label"), nullptr);
  EXPECT_EQ(skin.find_font("TITLE_FONT"), nullptr);
  try {
    skin.font_at("menu/title");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Font resource not found: TITLE_FONT");
  }
  try {
    skin.image("IMAGE_LOGO");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Image resource not found: IMAGE_LOGO");
  }
  EXPECT_EQ(skin.find_image("IMAGE_LOGO"), nullptr);
}

TEST(SkinSettingsTest, FoldersAndManifestNames) {
  struct Case {
    const char* given;
    const char* stored;
  };
  // A slash is added unless the name already ends in one of either kind, so file names can be
  // appended to the folder directly.
  for (const Case& c : {Case{"Data", "Data/"}, Case{"Data/", "Data/"}, Case{"Data\\", "Data\\"}, Case{"", ""}}) {
    varok::gleam::set_data_folder(c.given);
    EXPECT_EQ(varok::gleam::data_folder(), c.stored) << c.given;
  }
  // This test has no fixture to restore the global folder, so it puts the default back itself.
  varok::gleam::set_data_folder("data/");
  EXPECT_EQ(varok::gleam::language_manifest_path("Data/resources.xml", "en"), "Data/resources_en.xml");
  // The language goes before the extension, but only a dot in the file name counts as one. The dot
  // in the folder Data.d is passed over, and the suffix goes at the end.
  EXPECT_EQ(varok::gleam::language_manifest_path("Data.d/resources", "en"), "Data.d/resources_en");
}

TEST(SkinHoldersTest, CreatingAgainReplacesAndInstallsTheControlsSkin) {
  varok::gleam::set_skin_file_path("");
  varok::gleam::create_skin(nullptr);
  // The pointer is used only before the second create_skin, since it may not outlive that call.
  Skin* first = &varok::gleam::skin();
  EXPECT_EQ(&varok::gleam::skin_access(), first);
  varok::gleam::create_skin(nullptr);
  EXPECT_EQ(&varok::gleam::skin_access(), &varok::gleam::skin());
  varok::gleam::destroy_skin();
  EXPECT_FALSE(varok::gleam::skin_exists());
  // After destruction skin() throws, while skin_access() still answers with an empty skin, so
  // controls can go on reading defaults.
  EXPECT_THROW(varok::gleam::skin(), std::logic_error);
  EXPECT_EQ(varok::gleam::skin_access().position("a").x, 0) << "back to the empty skin";
}

}  // namespace
