/*
 * Checks how text is turned into numbers, level ids, tip type indices, path parts and the
 * publisher folder's name. Tables of inputs are walked row by row, and where a conversion may
 * complain a LogCapture counts the EXPECT lines, so silence is checked as strictly as a report.
 * The last test works on process-wide state, the current folder and the remembered publisher
 * folder, and has to put both back itself.
 */
#include "Core/TextConversions.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "Core/ChapterDescriptor.h"
#include "logic/LogCapture.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace varok::game::core {
namespace {

using logic::test::LogCapture;

TEST(TextConversionsTest, NumberTextsGiveZerosWhereAPartIsMissing) {
  struct Case {
    const char* text;
    Vector3F floats;
    std::array<int, 3> ints;
  };
  // A part is read as far as it makes a number, and the rest of it is dropped. So "1.5" is 1 for
  // the integer reader, and "-6e1" is -60 as a float but -6 as an integer, which stops at the e.
  const Case cases[] = {
      {"12;-3", {12, -3, 0}, {12, -3, 0}},
      {"1.5;2", {1.5f, 2, 0}, {1, 2, 0}},
      {"1;2", {1, 2, 0}, {1, 2, 0}},
      {";5", {0, 5, 0}, {0, 5, 0}},
      {" 4; 5 ;-6e1", {4, 5, -60}, {4, 5, -6}},
      {"x;;7", {0, 0, 7}, {0, 0, 7}},
      {"", {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vector3F v = string_to_vector3f(c.text);
    EXPECT_EQ(v.x, c.floats.x) << c.text;
    EXPECT_EQ(v.y, c.floats.y) << c.text;
    EXPECT_EQ(v.z, c.floats.z) << c.text;
    EXPECT_EQ(string_to_ints3(c.text), c.ints) << c.text;
  }
}

// A level id is exactly its numbers: anything else is refused aloud rather than read as level 0;0,
// and a negative number is refused with the numbers as read.
TEST(TextConversionsTest, LevelIdsAreExactlyTheirNumbers) {
  struct Case {
    const char* id;
    size_t count;
    bool ok;
    // A malformed id leaves -1 in each part asked for, while an id refused for a negative number
    // leaves the numbers read. With a count of 2 the third part is not passed and stays 0.
    std::array<int, 3> parts;
    const char* report;
  };
  // Numbers too large for an int are held at its ends and do not wrap: -4294967296 cut to 32 bits
  // would be 0 and pass as a valid chapter, but it reads as -2147483648 and is refused.
  const Case cases[] = {
      {"0;1;2", 3, true, {0, 1, 2}, nullptr},
      {" 3; 0;\t12 ", 3, true, {3, 0, 12}, nullptr},
      {"4; 1", 2, true, {4, 1, 0}, nullptr},
      {"1;-1;0", 3, false, {1, -1, 0}, "EXPECT: v.x() >= 0 && v.y() >= 0 && v.z() >= 0"},
      {"-2;5", 2, false, {-2, 5, 0}, "EXPECT: v.x() >= 0 && v.y() >= 0"},
      {"", 2, false, {-1, -1, 0}, "EXPECT: level id \"\" of the form chapter;level"},
      {"abc", 2, false, {-1, -1, 0}, "of the form chapter;level"},
      {"0", 2, false, {-1, -1, 0}, "of the form chapter;level"},
      {"0;0;7", 2, false, {-1, -1, 0}, "of the form chapter;level"},
      {"0;1x", 2, false, {-1, -1, 0}, "of the form chapter;level"},
      {"0;99999999999", 2, true, {0, 2147483647, 0}, nullptr},
      {"-4294967296;0", 2, false, {-2147483648, 0, 0}, "EXPECT: v.x() >= 0 && v.y() >= 0"},
      {"0;;1", 3, false, {-1, -1, -1}, "of the form chapter;group;level"},
      {"0;0", 3, false, {-1, -1, -1}, "EXPECT: level id \"0;0\" of the form chapter;group;level"},
      {"0;0;0;0", 3, false, {-1, -1, -1}, "of the form chapter;group;level"},
      {"", 3, false, {-1, -1, -1}, "of the form chapter;group;level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " as " + std::to_string(c.count));
    // A new capture for each row, because the count below must be exactly 0 or 1 for this id
    // alone.
    LogCapture log;
    std::array<int, 3> parts{};
    const bool ok = c.count == 2 ? parse_level_id2(c.id, parts[0], parts[1])
                                 : parse_level_id3(c.id, parts[0], parts[1], parts[2]);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(log.count("EXPECT"), c.report ? 1 : 0) << log.text();
    if (c.report) EXPECT_TRUE(log.has(c.report)) << log.text();
  }
}

TEST(TextConversionsTest, AnUnreadablePairGivesZerosAndOneReport) {
  LogCapture log;
  EXPECT_EQ(string_to_vector2i("12", true), (logic::Vector2I{12, 0}));
  EXPECT_EQ(string_to_vector2i("abc", false), (logic::Vector2I{0, 0}));
  // The flag decides whether a bad pair is reported: "12" was read with true and "abc" with false,
  // so the total of one line below also proves that "abc" was silent.
  EXPECT_EQ(log.count("EXPECT: incorrect string for Vector2I: 12"), 1);
  EXPECT_EQ(log.count("EXPECT"), 1);
}

TEST(TextConversionsTest, TipTypesByExactName) {
  LogCapture log;
  EXPECT_EQ(tip_type_index("stars_by_contour"), 0);
  EXPECT_EQ(tip_type_index("loupe"), 1);
  EXPECT_EQ(log.count("EXPECT"), 0);
  // An unknown name gives tip_types_count, which is no valid index, so a caller must compare with
  // it before using the result.
  EXPECT_EQ(tip_type_index("Loupe"), tip_types_count);
  EXPECT_EQ(log.count("EXPECT: Not exists string = Loupe"), 1);
  EXPECT_STREQ(enum_name_by_index(tip_type_names, tip_types_count, 1), "loupe");
  EXPECT_EQ(enum_name_by_index(tip_type_names, tip_types_count, 2), nullptr);
}

TEST(TextConversionsTest, PathParts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
    const char* stem;
    const char* extension;
  };
  // Both slashes separate folders, and the folder keeps its last one, so folder plus file gives
  // the path again. The extension starts at the last dot of the file name alone: the dot in
  // "gui.d" does not count, and ".hidden" is all extension with an empty stem.
  const Case cases[] = {
      {"data\\gui\\logo.png", "data\\gui\\", "logo.png", "logo", ".png"},
      {"logo", "", "logo", "logo", ""},
      {"data/gui.d/logo", "data/gui.d/", "logo", "logo", ""},
      {"a/b\\c.tar.gz", "a/b\\", "c.tar.gz", "c.tar", ".gz"},
      {"data/", "data/", "", "", ""},
      {".hidden", "", ".hidden", "", ".hidden"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_directory(c.path), c.folder) << c.path;
    EXPECT_EQ(file_name_of_path(c.path), c.file) << c.path;
    EXPECT_EQ(path_without_extension(c.path), c.stem) << c.path;
    EXPECT_EQ(path_extension(c.path), c.extension) << c.path;
  }
}

TEST(TextConversionsTest, PublisherFolderInLowerCaseKeptOnceRead) {
  testing_support::TempFolder folder;
  const std::string previous = platform::current_folder();
  platform::set_current_folder(folder.path());
  // An answer remembered from an earlier test would hide the missing file.
  gui::forget_publisher_folder();
  EXPECT_EQ(gui::publisher_folder(), "") << "no file";
  std::filesystem::create_directory(folder / "data");
  varok::test::write_text(folder / "data/publisher.xml", "<path folder=\"MyShop\"/>");
  EXPECT_EQ(gui::publisher_folder(), "myshop") << "an empty answer is not kept";
  varok::test::write_text(folder / "data/publisher.xml", "<path folder=\"Other\"/>");
  EXPECT_EQ(gui::publisher_folder(), "myshop");
  // Without this, later tests would still get "myshop" after the folder is changed back.
  gui::forget_publisher_folder();
  platform::set_current_folder(previous);
}

}  // namespace
}  // namespace varok::game::core
