// The real program started headless on a copy of the data folder in which one start file is
// missing or damaged: the fault is named with its file on standard error, the program goes on
// where it can and otherwise ends with the error box and a failure code, and the data folder
// is left byte for byte as it was. Each fault is said once.
#include "main/StartFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "support/DataFolder.h"
#include "support/HeadlessRun.h"
#include "support/RunProgram.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The program ends with -1 on a failure.
constexpr int kFailureStatus = 255;

using testing_support::RepositoryData;
using testing_support::Snapshot;

enum class Damage { Missing, CutShort, Replaced };

struct Case {
  const char* file;  // below data/
  Damage damage;
  const char* replacement;  // the file's text for Damage::Replaced
  bool goes_on;
  const char* message;  // on standard error
};

TEST(StartFilesTest, EachFaultyStartFileIsNamedAndTheDataFolderStaysAsItWas) {
  const Case cases[] = {
      {"publisher.xml", Damage::Missing, "", true, "The file Data/publisher.xml cannot be read; "},
      {"publisher.xml", Damage::CutShort, "", true, "Data/publisher.xml is damaged at line "},
      {"properties.xml", Damage::Missing, "", false, "[message box] std::runtime_error: Cannot open data/properties.xml"},
      {"properties.xml", Damage::CutShort, "", false, "data/properties.xml is damaged at line "},
      {"properties.xml", Damage::Replaced, "<app ProductVersion=\"0.1\"/>", true,
       "data/properties.xml has no app/@ProdName; "},
      {"language_id.xml", Damage::Missing, "", false,
       "[message box] std::runtime_error: The skin file data/skin_.xml cannot be read; "},
      {"language_id.xml", Damage::CutShort, "", false, "Data/language_id.xml is damaged at line "},
      {"skin_en.xml", Damage::Missing, "", false,
       "[message box] std::runtime_error: The skin file data/skin_en.xml cannot be read; "},
      {"skin_en.xml", Damage::CutShort, "", false, "[message box] std::runtime_error: data/skin_en.xml is damaged at line "},
      {"common_skin.xml", Damage::Missing, "", true, "The skin file data/common_skin.xml cannot be read; "},
      {"common_skin.xml", Damage::CutShort, "", true, "data/common_skin.xml is damaged at line "},
      {"en.xml", Damage::Missing, "", true, "The texts file data/en.xml cannot be read; "},
      {"en.xml", Damage::CutShort, "", true, "data/en.xml is damaged at line "},
      {"resources.xml", Damage::Missing, "", true, "Resource file not found: data/resources.xml; "},
      // Cut inside the start's group, the manifest ends the start; cut after it, the start goes
      // on without the later groups.
      {"resources.xml", Damage::Replaced, "<ResourceManifest>\n  <Resources id=\"Init\">\n    <Font id=", false,
       " in File 'data/resources.xml'\n"},
      {"resources.xml", Damage::CutShort, "", true, "; the resources it declares are missing"},
      {"icon.png", Damage::Missing, "", true, "The window icon data/icon.png was not read: "},
      {"icon.png", Damage::CutShort, "", true, "The window icon data/icon.png was not read: "},
      {"config/config.cfg.xml", Damage::CutShort, "", true, "data/config/config.cfg.xml is damaged at line "},
      {"config/config_user.cfg.xml", Damage::CutShort, "", true, "data/config/config_user.cfg.xml is damaged at line "},
      {"properties_en.xml", Damage::CutShort, "", false,
       "[message box] std::runtime_error: Properties file data/properties_en.xml cannot be read: "},
  };
  // The program finds its data beside itself: a link (or a copy) of it in a folder of the test's.
  testing_support::TempFolder program;
  testing_support::LinkOrCopyProgram(VAROK_GAME_PROGRAM, program / "game");
  testing_support::ScopedEnv first_frame{"VAROK_EXIT_AFTER_FIRST_LOGO_FRAME", "1"};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(program / "data");
    fs::copy(RepositoryData(), program / "data", fs::copy_options::recursive);
    const std::string path = program / ("data/" + std::string(c.file));
    if (c.damage == Damage::Missing) {
      fs::remove(path);
    } else if (c.damage == Damage::CutShort) {
      fs::resize_file(path, fs::file_size(path) * 2 / 3);
    } else {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << c.replacement;
    }
    const std::map<std::string, std::string> before = Snapshot(program / "data");

    testing_support::TempFolder user;
    testing_support::HeadlessRun headless{user};
    const testing_support::ProgramRun run = testing_support::RunProgram({program / "game"}, true);

    EXPECT_EQ(run.exitCode, c.goes_on ? 0 : kFailureStatus) << run.output;
    const size_t said = run.output.find(c.message);
    EXPECT_NE(said, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(c.message, said + 1), std::string::npos) << "said once\n" << run.output;
    EXPECT_EQ(run.output.find("first logo frame ") != std::string::npos, c.goes_on) << run.output;
    EXPECT_TRUE(Snapshot(program / "data") == before) << "the data folder is only read";
  }
}

}  // namespace
