/*
 * Loads a level document into LevelDarkening and checks the picture path and the mirroring flag it
 * ends up with.
 */
#include "logic/LevelDarkening.h"

#include <gtest/gtest.h>

#include <fstream>

#include "logic/LogCapture.h"
#include "support/TempFolder.h"

namespace varok::game::logic {
namespace {

struct DarkeningCase {
  const char* body;
  const char* path;
  bool mirrored;
};

class LevelDarkeningTest : public ::testing::TestWithParam<DarkeningCase> {};

TEST_P(LevelDarkeningTest, ReadsThePictureAndMirroringFromTheLevelDocument) {
  testing_support::TempFolder folder;
  const std::string path = folder / "level.xml";
  // The temporary stream is closed at the end of this statement, so the document is complete on
  // disk before load opens it.
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<level prize=\"1\">" << GetParam().body << "</level>\n";
  LevelDarkening darkening;
  darkening.load(path);
  EXPECT_EQ(darkening.image_path(), GetParam().path);
  EXPECT_EQ(darkening.reflection_hor, GetParam().mirrored);
}

// The folder is put in front only of a name that is given: an absent file_name leaves the path
// empty, and cave gets no extension added.
INSTANTIATE_TEST_SUITE_P(
    Documents, LevelDarkeningTest,
    ::testing::Values(DarkeningCase{"<window0 position=\"0;0\"/>", "", false},
                      DarkeningCase{"<darkening file_name=\"night.png\"/>", "data/gui/Lightings/night.png", false},
                      DarkeningCase{"<darkening file_name=\"cave\" reflection_hor=\"true\"/>", "data/gui/Lightings/cave", true},
                      DarkeningCase{"<darkening reflection_hor=\"true\"/>", "", true},
                      // A damaged value leaves the picture unmirrored instead of stopping the level.
                      DarkeningCase{"<darkening file_name=\"a\" reflection_hor=\"sideways\"/>", "data/gui/Lightings/a", false}));

// Both fields are set beforehand, so a load that reset them before opening the file would fail
// here; the log is searched for the text of the failed condition.
TEST(LevelDarkening, AMissingDocumentIsReportedAndChangesNothing) {
  LevelDarkening darkening;
  darkening.file_name = "kept";
  darkening.reflection_hor = true;
  test::LogCapture log;
  darkening.load("/nonexistent/level.xml");
  EXPECT_TRUE(log.has("level_reader.load(xml_file_path.c_str())"));
  EXPECT_EQ(darkening.image_path(), "data/gui/Lightings/kept");
  EXPECT_TRUE(darkening.reflection_hor);
}

}  // namespace
}  // namespace varok::game::logic
