#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/FileSystem.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using platform::SettingValue;

namespace {

using testing_support::ScopedEnv;

class Settings : public ::testing::Test {
 protected:
  testing_support::TempFolder temp;
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
};

SettingValue Dword(uint32_t n) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
  return {platform::kSettingInt32, bytes};
}

}  // namespace

TEST_F(Settings, FileLivesUnderTheConfigurationFolderByKey) {
  EXPECT_EQ(platform::settings_file("Vantorel41\\Hidden Realms"),
            temp / "config/Vantorel41/Hidden Realms/settings.ini");
  EXPECT_EQ(platform::settings_file("Vantorel41/Product\\"), temp / "config/Vantorel41/Product/settings.ini");
  // A key must not lead out of the configuration folder.
  EXPECT_EQ(platform::settings_file(""), "");
  EXPECT_EQ(platform::settings_file("..\\Evil"), "");
  EXPECT_EQ(platform::settings_file("Company\\..\\..\\x"), "");
  EXPECT_FALSE(platform::write_setting("..", "", "Name", Dword(1)));
}

TEST_F(Settings, EveryKindOfValueRoundTrips) {
  const std::string binary("\x00\x01\n\r=[];\\\xff", 10);
  struct Case {
    std::string sub;
    std::string name;
    SettingValue value;
  } cases[] = {
      {"", "MusicVolume", Dword(85)},
      {"", "PreferredX", Dword(0xFFFFFFFFu)},
      {"", "Zero", Dword(0)},
      {"", "Text", {platform::kSettingString, std::string("C:\\path = [x]; y\n", 17) + '\0'}},
      {"", "EmptyText", {platform::kSettingString, std::string(1, '\0')}},
      // Not shaped like the common types: kept byte for byte under their own type.
      {"", "Unterminated", {platform::kSettingString, "abc"}},
      {"", "TwoZeros", {platform::kSettingString, std::string("a\0b\0", 4)}},
      {"", "ShortDword", {platform::kSettingInt32, "ab"}},
      {"", "Blob", {platform::kSettingBinary, binary}},
      {"", "EmptyBlob", {platform::kSettingBinary, ""}},
      {"", "MultiString", {7, std::string("a\0b\0\0", 5)}},
      {"Test3D", "RuntimeError", {platform::kSettingString, std::string("Reset failed", 12) + '\0'}},
      {"A\\B", "Name with spaces = odd", Dword(7)},
  };
  for (const Case& c : cases) ASSERT_TRUE(platform::write_setting("Co\\Prod", c.sub, c.name, c.value)) << c.name;
  for (const Case& c : cases) {
    auto read = platform::read_setting("Co\\Prod", c.sub, c.name);
    ASSERT_TRUE(read.has_value()) << c.name;
    EXPECT_EQ(*read, c.value) << c.name;
  }
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "", "RuntimeError").has_value());
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "Test3D", "MusicVolume").has_value());
}

TEST_F(Settings, NamesAndSubKeysIgnoreCaseAndAWriteReplaces) {
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "Test3D", "Is3D", Dword(1)));
  ASSERT_TRUE(platform::write_setting("co\\prod", "TEST3D", "IS3D", Dword(0)));
  EXPECT_EQ(platform::read_setting("CO\\PROD", "test3d", "is3d"), Dword(0));
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "A/B\\", "V", Dword(3)));
  EXPECT_EQ(platform::read_setting("Co\\Prod", "a\\b", "v"), Dword(3));
  auto text = platform::read_whole_file(platform::settings_file("Co\\Prod"));
  ASSERT_TRUE(text.has_value());
  // One entry each, spelled as first written.
  EXPECT_EQ(text->find("Is3D"), text->rfind("Is3D"));
  EXPECT_EQ(text->find("IS3D"), std::string::npos);
}

TEST_F(Settings, EraseRemovesOnlyThatValue) {
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "", "Keep", Dword(1)));
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "", "Drop", Dword(2)));
  EXPECT_TRUE(platform::erase_setting("Co\\Prod", "", "drop"));
  EXPECT_FALSE(platform::erase_setting("Co\\Prod", "", "Drop"));
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "", "Drop").has_value());
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "Keep"), Dword(1));
}

TEST_F(Settings, AFailedWriteIsReportedAndKeepsTheOldFile) {
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "", "Old", Dword(1)));
  const std::string file = platform::settings_file("Co\\Prod");
  const auto before = platform::read_whole_file(file);

  // The configuration folder lies below a plain file: no folder can be made there.
  std::ofstream(temp / "plain") << "x";
  {
    ScopedEnv blocked("XDG_CONFIG_HOME", temp / "plain/config");
    EXPECT_FALSE(platform::write_setting("Co\\Prod", "", "New", Dword(2)));
  }
  // A folder where the file belongs cannot be replaced by the file.
  fs::create_directories(temp / "config/Other/Prod/settings.ini");
  EXPECT_FALSE(platform::write_setting("Other\\Prod", "", "New", Dword(2)));

  EXPECT_EQ(platform::read_whole_file(file), before);
}

TEST_F(Settings, ADamagedFileIsReadAsFarAsItMakesSense) {
  const std::string file = platform::settings_file("Co\\Prod");
  fs::create_directories(fs::path(file).parent_path());
  std::ofstream(file, std::ios::binary) << "; comment\r\n"
                                           "dword Good=12\r\n"
                                           "garbage without structure\n"
                                           "dword Bad=12x\n"
                                           "dword Huge=99999999999\n"
                                           "hex3 Odd=abc\n"
                                           "sz Broken=\\x4\n"
                                           "[Sub\n"
                                           "[Sub]\n"
                                           "sz Fine=ok\n";
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "Good"), Dword(12));
  EXPECT_EQ(platform::read_setting("Co\\Prod", "Sub", "Fine"),
            (SettingValue{platform::kSettingString, "ok" + std::string(1, '\0')}));
  for (const char* bad : {"Bad", "Huge", "Odd", "Broken"})
    EXPECT_FALSE(platform::read_setting("Co\\Prod", "", bad)) << bad;

  std::ofstream(file, std::ios::binary | std::ios::trunc);
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "", "Good").has_value());
  EXPECT_TRUE(platform::write_setting("Co\\Prod", "", "Good", Dword(5)));
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "Good"), Dword(5));
}

TEST_F(Settings, MissingFileHasNoValues) {
  EXPECT_FALSE(platform::read_setting("Nobody\\Here", "", "X").has_value());
  EXPECT_FALSE(platform::erase_setting("Nobody\\Here", "", "X"));
  EXPECT_FALSE(fs::exists(temp / "config/Nobody"));
}
