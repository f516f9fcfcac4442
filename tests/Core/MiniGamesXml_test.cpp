/*
 * Drives the readers of mini_games.xml and the rule checks behind them, pinning what they accept,
 * what they default and what they refuse. The fixture points the levels setting at a scratch
 * folder and makes the reader forget its document, so a test writes its text first and then asks
 * for mini_games_xml(), which loads it and keeps it. Getters take that reader and an attribute
 * path; unusable text or a value out of range comes back as MiniGameSettingsError carrying key,
 * value and file. The closing rule test needs neither folder nor document: it calls the require_
 * functions directly with values at and just beyond their limits.
 */
#include "Core/MiniGamesXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "logic/Mover1D.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

// The widest ranges: the conversion alone decides.
constexpr Range<int32_t> kAnyInt{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
constexpr Range<uint32_t> kAnyUint{0, std::numeric_limits<uint32_t>::max()};
// The lower end is lowest() and not min(): for a float, min() is the smallest positive normal
// number, which would shut out 0 and -3.
constexpr Range<float> kAnyFloat{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()};

// A levels folder of its own, the configuration pointing at it while the test runs; the
// document is read afresh at the first request.
class MiniGamesXmlTest : public ::testing::Test {
 protected:
  // The setting must point at the scratch folder before a test first asks for the document, and
  // forgetting drops whatever an earlier test in the same process had loaded.
  MiniGamesXmlTest() {
    gleam::app_config().set<std::string>("levels/@dir", folder.path());
    forget_mini_games_xml();
  }
  // Both the setting and the loaded document outlive a test, so both are put back here. The folder
  // member is still alive in this body and is removed after it.
  ~MiniGamesXmlTest() override {
    gleam::app_config().set<std::string>("levels/@dir", "data/logic/levels");
    forget_mini_games_xml();
  }
  // Replaces the whole file with one mini_games root around the body. The stream is a temporary
  // that closes at the end of the statement, so the text is on disk before the caller can ask for
  // the document. A document already loaded is unaffected.
  void Write(const std::string& body) {
    std::ofstream(folder / "mini_games.xml") << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<mini_games>"
                                             << body << "</mini_games>\n";
  }

  testing_support::TempFolder folder;
};

// Each text as the four numeric getters read it: nullopt where the getter raises the settings
// error with the conversion's message.
TEST_F(MiniGamesXmlTest, NumbersConvertOnlyWholeTexts) {
  // One text has up to three readings: "-3" is an int and a float but no uint, and "2147483648" is
  // one past the largest int yet fits a uint. "4294967296" is one past the largest uint, leaving
  // only the float. Exponents count for floats alone, and surrounding spaces spoil all three.
  const struct {
    const char* text;
    std::optional<int32_t> as_int;
    std::optional<uint32_t> as_uint;
    std::optional<float> as_float;
  } cases[] = {
      {"12", 12, 12u, 12.0f},
      {"+7", 7, 7u, 7.0f},
      {"-3", -3, std::nullopt, -3.0f},
      {"0", 0, 0u, 0.0f},
      {"2.5", std::nullopt, std::nullopt, 2.5f},
      {"1e3", std::nullopt, std::nullopt, 1000.0f},
      {"12abc", std::nullopt, std::nullopt, std::nullopt},
      {" 12", std::nullopt, std::nullopt, std::nullopt},
      {"12 ", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"4294967295", std::nullopt, 4294967295u, 4294967295.0f},
      {"2147483648", std::nullopt, 2147483648u, 2147483648.0f},
      {"4294967296", std::nullopt, std::nullopt, 4294967296.0f},
      {"nan", std::nullopt, std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt, std::nullopt},
  };
  // Puts all texts on a single element as v0, v1 and so on, so that one load serves the whole
  // table and the index leads from a case to its key.
  std::string body = "<game";
  for (size_t i = 0; i < std::size(cases); ++i) body += " v" + std::to_string(i) + "=\"" + cases[i].text + "\"";
  Write(body + "/>");
  const gleam::XmlAttributesReader& reader = mini_games_xml();
  LogCapture quiet;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string key = "game/@v" + std::to_string(i);
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // With an expected value the getter must return it; without one it must throw, and the error
    // has to carry the exact message, key and raw text. The failure after getter() is reached only
    // when nothing was thrown.
    auto check = [&](auto getter, const auto& expected, const char* message) {
      if (expected) {
        EXPECT_EQ(getter(), *expected);
        return;
      }
      try {
        getter();
        ADD_FAILURE() << "no error for " << message;
      } catch (const MiniGameSettingsError& e) {
        EXPECT_STREQ(e.what(), message);
        EXPECT_EQ(e.key(), key);
        EXPECT_EQ(e.value(), c.text);
        // The report joins all parts, for example: Cannot convert value to Int: game/@v4 = "2.5"
        // in the folder's mini_games.xml.
        EXPECT_EQ(e.report(), std::string(message) + ": " + key + " = \"" + c.text + "\" in " + folder.path() +
                                  "/mini_games.xml");
      }
    };
    check([&] { return attr_int(reader, key, kAnyInt); }, c.as_int, "Cannot convert value to Int");
    // The fallback 99 stands in for an absent key only. Text that is present but does not convert
    // raises the same error as in the getter without a fallback, so a typing mistake cannot pass
    // as the default.
    check([&] { return attr_int_or(reader, key, 99, kAnyInt); }, c.as_int, "Cannot convert value to Int");
    check([&] { return attr_uint(reader, key, kAnyUint); }, c.as_uint, "Cannot convert value to UInt");
    check([&] { return attr_uint_or(reader, key, 99u, kAnyUint); }, c.as_uint, "Cannot convert value to UInt");
    check([&] { return attr_float(reader, key, kAnyFloat); }, c.as_float, "Cannot convert value to float");
    // The string getter hands back the raw text for all cases, outer spaces included, even where
    // no number can be read.
    EXPECT_EQ(attr_string(reader, key), c.text);
  }
}

// An absent number reads as 0 or as the caller's fallback without a word in the log. The required
// string also returns empty text instead of throwing, but logs the key.
TEST_F(MiniGamesXmlTest, AbsentKeysGiveTheirDefaultsAndOnlyTheRequiredOneIsReported) {
  Write("<game name=\"wheel\" size=\"4\"/>");
  const gleam::XmlAttributesReader& reader = mini_games_xml();
  LogCapture log;
  EXPECT_EQ(attr_int(reader, "game/@none", kAnyInt), 0);
  EXPECT_EQ(attr_int_or(reader, "game/@none", -5, kAnyInt), -5);
  EXPECT_EQ(attr_uint(reader, "game/@none", kAnyUint), 0u);
  EXPECT_EQ(attr_uint_or(reader, "game/@none", 7u, kAnyUint), 7u);
  EXPECT_EQ(attr_float(reader, "game/@none", kAnyFloat), 0.0f);
  EXPECT_EQ(attr_string(reader, "game/@none"), "");
  EXPECT_EQ(attr_int_or(reader, "game/@size", -5, kAnyInt), 4) << "a present key is not the default";
  // Checked before the required getter runs, so a report here could come only from the optional
  // ones.
  EXPECT_FALSE(log.has("EXPECT"));
  EXPECT_EQ(attr_string_required(reader, "game/@name"), "wheel");
  EXPECT_FALSE(log.has("EXPECT"));
  EXPECT_EQ(attr_string_required(reader, "game/@none"), "");
  // Asked twice on purpose: the count of 2 below shows that the report is repeated per call and
  // not held back after the first.
  EXPECT_EQ(attr_string_required(reader, "game/@none"), "");
  EXPECT_EQ(log.count("EXPECT: Not exists value for: game/@none"), 2);
}

// A range refuses both its neighbours, and an absent key whose default lies outside it.
TEST_F(MiniGamesXmlTest, BoundedValuesAreRefusedJustPastEitherEnd) {
  // The values sit on or next to the ends of 1 to 64: 0.999 and 64.001 fall just outside for
  // floats, 65 just outside for the count, while 1 and 64 themselves are accepted, as both ends
  // belong to the range.
  Write("<game low=\"0.999\" high=\"64.001\" in=\"1\" top=\"64\" many=\"65\" nan=\"nan\"/>");
  const gleam::XmlAttributesReader& reader = mini_games_xml();
  constexpr Range<float> speed{1.0f, 64.0f};
  constexpr Range<uint32_t> count{1, 64};
  EXPECT_EQ(attr_float(reader, "game/@in", speed), 1.0f);
  EXPECT_EQ(attr_float(reader, "game/@top", speed), 64.0f);
  EXPECT_EQ(attr_uint(reader, "game/@top", count), 64u);
  // The fallback goes through the range as well; 5 lies within 1 to 64 and is returned.
  EXPECT_EQ(attr_int_or(reader, "game/@none", 5, {1, 64}), 5);
  // The absent key is refused here because it reads as 0, which is below 1. A range that excludes
  // 0 therefore makes its key compulsory.
  for (const char* key : {"game/@low", "game/@high", "game/@nan", "game/@none"}) {
    SCOPED_TRACE(key);
    EXPECT_THROW(attr_float(reader, key, speed), MiniGameSettingsError);
  }
  try {
    attr_uint(reader, "game/@many", count);
    ADD_FAILURE() << "no error";
  } catch (const MiniGameSettingsError& e) {
    EXPECT_EQ(e.report(), "A value outside [1, 64]: game/@many = \"65\" in " + folder.path() + "/mini_games.xml");
  }
  EXPECT_THROW(attr_uint(reader, "game/@none", count), MiniGameSettingsError) << "absent reads 0, below the range";
}

// Points take both numbers within the range; a move takes all three of its numbers above 0.
TEST_F(MiniGamesXmlTest, PointsAndMovesHaveBothEnds) {
  // The first point uses both ends of the screen range, -1024 and 1024, and the next two step one
  // past it in x and in y. Of the moves, one has a zero, one a negative number and one lacks
  // back_accel_abs, which reads as 0 and is refused like a written zero.
  Write("<game in=\"-1024;1024\" x_out=\"1025;0\" y_out=\"0;-1025\" one=\"7\">"
        "<move accel_abs=\"1\" speed_max_abs=\"2\" back_accel_abs=\"3\"/>"
        "<still accel_abs=\"1\" speed_max_abs=\"0\" back_accel_abs=\"3\"/>"
        "<away accel_abs=\"-1\" speed_max_abs=\"2\" back_accel_abs=\"3\"/>"
        "<half accel_abs=\"1\" speed_max_abs=\"2\"/></game>");
  const gleam::XmlAttributesReader& reader = mini_games_xml();
  constexpr Range<int> screen = mini_game_bounds::screen_place;
  EXPECT_EQ(attr_point(reader, "game/@in", screen), (math::Point2<int>{-1024, 1024}));
  EXPECT_EQ(attr_point(reader, "game/@none", screen), (math::Point2<int>{0, 0}));
  for (const char* key : {"game/@x_out", "game/@y_out", "game/@one"}) {
    SCOPED_TRACE(key);
    EXPECT_THROW(attr_point(reader, key, screen), MiniGameSettingsError);
  }
  const lib::Mover1DParams move = attr_mover_params(reader, "game/move");
  EXPECT_EQ(move.accel_abs, 1.0f);
  EXPECT_EQ(move.speed_max_abs, 2.0f);
  EXPECT_EQ(move.back_accel_abs, 3.0f);
  // The getter is given only the element's path, so the error must name the very attribute at
  // fault for the reader of the log to find it.
  const struct {
    const char* path;
    const char* key;
  } refused[] = {{"game/still", "game/still/@speed_max_abs"},
                 {"game/away", "game/away/@accel_abs"},
                 {"game/half", "game/half/@back_accel_abs"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path);
    try {
      attr_mover_params(reader, r.path);
      ADD_FAILURE() << "no error";
    } catch (const MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), r.key);
    }
  }
}

// A pair, a list or a colour is read whole: a text that is no list of as many numbers as asked is
// refused, never read as zeros or as a number with its neighbour left 0.
TEST_F(MiniGamesXmlTest, PairsListsAndColoursReadOnlyWholeTexts) {
  Write("<game abc=\"abc\" empty=\"\" one=\"1024\" huge=\"1e30;1\" nan=\"nan;1\" three=\"1;2;3\" "
        "float=\"230.7; -12.5\" floats=\"0.5, 2\" rgb=\"1;2;3\" rgba=\"1;2;3;4\" past=\"0;256;0\" "
        "long=\"1;2;3;4;5\" neg=\"-1;0;0\"/>");
  const gleam::XmlAttributesReader& reader = mini_games_xml();
  constexpr Range<int> screen = mini_game_bounds::screen_place;
  // Separators may be a semicolon or a comma, with a space after. Whole-number points drop the
  // fraction: 230.7 becomes 230 and -12.5 becomes -12, where rounding down would give -13.
  EXPECT_EQ(attr_point(reader, "game/@float", screen), (math::Point2<int>{230, -12})) << "fractions toward zero";
  EXPECT_EQ(attr_point_f(reader, "game/@floats", bounds::place_f), (math::Vector2<float>{0.5f, 2.0f}));
  // Three numbers mean an opaque colour with alpha 255, and a fourth replaces that alpha. An
  // absent key gives opaque black.
  EXPECT_EQ(attr_color(reader, "game/@rgb"), Gleam::Color(1, 2, 3, 255));
  EXPECT_EQ(attr_color(reader, "game/@rgba"), Gleam::Color(1, 2, 3, 4));
  EXPECT_EQ(attr_color(reader, "game/@none"), Gleam::Color(0, 0, 0, 255));
  // The number count must be exactly two, so both "1024" and "1;2;3" fail. "1e30;1" has the right
  // count but lies outside either range, which must be settled before a conversion to int could
  // overflow.
  for (const char* key : {"game/@abc", "game/@empty", "game/@one", "game/@huge", "game/@nan", "game/@three"}) {
    SCOPED_TRACE(key);
    EXPECT_THROW(attr_point(reader, key, screen), MiniGameSettingsError);
    EXPECT_THROW(attr_point_f(reader, key, bounds::place_f), MiniGameSettingsError);
  }
  // A colour needs three or four numbers from 0 to 255, hence the refusal of 256, of -1 and of a
  // list of five. "230.7; -12.5" already fails on its count of two.
  for (const char* key : {"game/@abc", "game/@empty", "game/@one", "game/@past", "game/@long", "game/@neg",
                          "game/@nan", "game/@float"}) {
    SCOPED_TRACE(key);
    try {
      attr_color(reader, key);
      ADD_FAILURE() << "no error";
    } catch (const MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), key);
    }
  }
  // The array's length says how many numbers are wanted: "1;2;3" fills it, while the two numbers
  // of "0.5, 2" are refused rather than leaving the last element at 0.
  float three[3] = {};
  attr_numbers(reader, "game/@three", three, bounds::place_f);
  EXPECT_EQ(three[2], 3.0f);
  EXPECT_THROW(attr_numbers(reader, "game/@floats", three, bounds::place_f), MiniGameSettingsError);
}

// The attribute's text is put behind "menu/". Without the attribute the common screen is used and
// the lack is logged, so a game still gets a screen.
TEST_F(MiniGamesXmlTest, TheScreenSkinIsNamedByTheKeyOrIsTheCommonOne) {
  Write("<lock screen_skin_name=\"LockScreen\"/><walk speed=\"2\"/>");
  LogCapture log;
  EXPECT_EQ(mini_game_screen_skin("lock"), "menu/LockScreen");
  EXPECT_FALSE(log.has("EXPECT"));
  // The expected count equals the call number, which pins one report per call.
  for (int call = 1; call <= 2; ++call) {
    EXPECT_EQ(mini_game_screen_skin("walk"), "menu/MiniGameScreen");
    EXPECT_EQ(log.count("EXPECT: Not exists in mini_games.xml: walk/@screen_skin_name"), call);
  }
  // An element that does not exist at all takes the same path as one without the attribute.
  EXPECT_EQ(mini_game_screen_skin("none"), "menu/MiniGameScreen");
  EXPECT_EQ(log.count("EXPECT: Not exists in mini_games.xml: none/@screen_skin_name"), 1);
}

TEST_F(MiniGamesXmlTest, ThePathFollowsTheLevelsFolder) {
  EXPECT_EQ(mini_games_xml_path(), folder.path() + "/mini_games.xml");
  // The path is worked out from the setting at the call, so a change shows at once without
  // forgetting the document. The fixture's destructor puts the setting back.
  gleam::app_config().set<std::string>("levels/@dir", "elsewhere/levels");
  EXPECT_EQ(mini_games_xml_path(), "elsewhere/levels/mini_games.xml");
}

// The document is read once per run: a change of the file after the first request is not seen,
// until the run is forgotten.
TEST_F(MiniGamesXmlTest, ReadOncePerRun) {
  Write("<game size=\"4\"/>");
  EXPECT_EQ(attr_int(mini_games_xml(), "game/@size", kAnyInt), 4);
  // The file now says 5 while the loaded document still says 4; only forgetting it lets the new
  // text through.
  Write("<game size=\"5\"/>");
  EXPECT_EQ(attr_int(mini_games_xml(), "game/@size", kAnyInt), 4);
  EXPECT_EQ(&mini_games_xml(), &mini_games_xml());
  forget_mini_games_xml();
  EXPECT_EQ(attr_int(mini_games_xml(), "game/@size", kAnyInt), 5);
}

// Two threads that ask first together (the main thread and the screen-data loader) get one
// document, read once: a missing one is reported once, and stays empty without a second try.
TEST_F(MiniGamesXmlTest, TwoRacingThreadsReadTheDocumentOnce) {
  // The missing case has to come first: the scratch folder holds no document until Write makes
  // one, and nothing removes it afterwards.
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "present" : "missing");
    if (present) Write("<game size=\"4\" name=\"wheel\"/>");
    for (int round = 0; round < 50; ++round) {
      forget_mini_games_xml();
      LogCapture log;
      const gleam::XmlAttributesReader* seen[2] = {};
      // Starts at -1, a value neither outcome gives, so a thread that stored nothing would show
      // up: a missing document reads as 0 and the written one as 4.
      int sizes[2] = {-1, -1};
      {
        // The inner block joins both threads at its end, since a jthread joins on destruction.
        // Only then may seen and sizes be read here without racing the writers; each thread writes
        // its own slot.
        std::jthread first([&] {
          seen[0] = &mini_games_xml();
          sizes[0] = attr_int(*seen[0], "game/@size", kAnyInt);
        });
        std::jthread second([&] {
          seen[1] = &mini_games_xml();
          sizes[1] = attr_int(*seen[1], "game/@size", kAnyInt);
        });
      }
      EXPECT_EQ(seen[0], seen[1]);
      EXPECT_EQ(sizes[0], present ? 4 : 0);
      EXPECT_EQ(sizes[1], present ? 4 : 0);
      EXPECT_EQ(log.count("EXPECT: Could not load: " + folder.path() + "/mini_games.xml"), present ? 0 : 1);
      // A third request after the race: the failed load has to count as done, or the log would
      // gain a second report.
      mini_games_xml();
      EXPECT_EQ(log.count("Could not load"), present ? 0 : 1) << "a failed load is not tried again";
      // Stops at the first failing round, so one fault does not repeat its messages for up to 50
      // rounds.
      if (::testing::Test::HasFailure()) break;
    }
  }
}

}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

// The rule's checks take what a person can play and refuse, naming the key, what lies just past.
TEST(MiniGameRuleTest, EachCheckRefusesJustPastWhatAPersonCanPlay) {
  // Turns a check into yes or no, verifying on the way that the error names the key it was given.
  // Exceptions of other types are not caught and fail the test.
  const auto refused = [](const std::function<void()>& check) {
    try {
      check();
    } catch (const MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), "g/@k") << e.what();
      return true;
    }
    return false;
  };
  // Builds the check without running it, so that the throw happens inside refused. The numbers are
  // captured by value because the parameters are gone by then.
  const auto window = [](float l, float t, float r, float b) {
    return [=] { require_in_window({l, t, r, b}, "A box", "g/@k", "v"); };
  };
  // The window is 1024 by 768 with its edges included; half a unit beyond an edge is already too
  // far.
  EXPECT_FALSE(refused(window(0, 0, 1024, 768)));
  EXPECT_TRUE(refused(window(-0.5f, 0, 10, 10)));
  EXPECT_TRUE(refused(window(0, 0, 1024.5f, 10)));
  EXPECT_TRUE(refused(window(0, 0, 10, 768.5f)));
  // NaN compares false with everything, so a check phrased as "below 0 or above 1024" would let it
  // through. The other checks get a NaN for the same reason.
  EXPECT_TRUE(refused(window(NAN, 0, 10, 10)));
  EXPECT_TRUE(refused(window(20, 0, 10, 10))) << "a box the wrong way";
  const auto rest = [](float s) { return [=] { require_rest_within(s, "A move", "g/@k", "v"); }; };
  EXPECT_FALSE(refused(rest(10)));
  EXPECT_TRUE(refused(rest(10.01f)));
  EXPECT_TRUE(refused(rest(INFINITY)));
  EXPECT_TRUE(refused(rest(NAN)));
  // A tolerance must be at least the given least and less than half the distance between
  // neighbours: 1 passes with 2.01 apart and fails with 2, where one point would lie within reach
  // of both.
  const auto tolerance = [](float t, float apart, float least = 1) {
    return [=] { require_tolerance(t, apart, "A reach", "g/@k", "v", least); };
  };
  EXPECT_FALSE(refused(tolerance(1, 2.01f)));
  EXPECT_FALSE(refused(tolerance(30, INFINITY)));
  EXPECT_TRUE(refused(tolerance(1, 2))) << "half the distance reaches both";
  EXPECT_TRUE(refused(tolerance(0.99f, 100))) << "below a pixel";
  EXPECT_TRUE(refused(tolerance(NAN, 100)));
  // The least is the caller's to lower: 0.02 would fail against the usual 1 but passes against
  // 0.01.
  EXPECT_FALSE(refused(tolerance(0.02f, 100, 0.01f)));
  const auto blank = [](int w, int h) {
    auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
    image->CreateBlank(w, h);
    return image;
  };
  // The closure holds the shared pointer, keeping the image alive while the check works on the raw
  // one. Height is judged per frame: 4096 over 8 frames gives 512, which fits a window of 768.
  const auto picture = [](std::shared_ptr<Gleam::MemoryImage> image, int frames) {
    return [=] { require_picture(image.get(), frames, "p", "g/@k", "v"); };
  };
  EXPECT_FALSE(refused(picture(blank(1024, 768), 1)));
  EXPECT_FALSE(refused(picture(blank(64, 4096), 8))) << "frames of 512 stacked";
  EXPECT_TRUE(refused(picture(nullptr, 1))) << "not loaded";
  EXPECT_TRUE(refused(picture(blank(1025, 10), 1)));
  EXPECT_TRUE(refused(picture(blank(10, 769), 1)));
  EXPECT_TRUE(refused(picture(blank(10, 4097), 8))) << "past the side of a picture";
  // Four rows over eight frames divide to 0 in whole numbers.
  EXPECT_TRUE(refused(picture(blank(10, 4), 8))) << "frames of no height";
  EXPECT_FALSE(refused([&] { require_same_size(*blank(3, 4), *blank(3, 4), "Two", "g/@k", "v"); }));
  // Same area with the sides swapped, so width and height must be compared separately.
  EXPECT_TRUE(refused([&] { require_same_size(*blank(3, 4), *blank(4, 3), "Two", "g/@k", "v"); }));
}

}  // namespace
}  // namespace varok::game::gui
