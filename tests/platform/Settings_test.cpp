/*
 * Drives the settings store through its public calls against real files in a temporary folder.
 * Values are written, read back and erased, and where the stored form matters the file's text is
 * planted or inspected directly. The fixture points XDG_CONFIG_HOME into that folder, so the key
 * Co\Prod becomes config/Co/Prod/settings.ini below it. Damaged, unreadable and hand-edited files,
 * refused batches and several processes writing at once test that a write does not cost the file
 * what it held before.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "support/FileReplacements.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using platform::SettingValue;

namespace {

using testing_support::ScopedEnv;

class Settings : public ::testing::Test {
 protected:
  testing_support::TempFolder temp;
  // Declared after temp because its initializer uses that folder's path; members are built in
  // order of declaration and destroyed in reverse.
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
};

// Lays the number out as four bytes, lowest first, whatever the host's byte order: 300 (0x12C)
// becomes 2C 01 00 00.
SettingValue Dword(uint32_t n) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
  return {platform::kSettingInt32, bytes};
}

}  // namespace

TEST_F(Settings, FileLivesUnderTheConfigurationFolderByKey) {
  // Each backslash starts a new folder level and spaces stay as they are; a backslash at the end,
  // as in the next check, adds no level.
  EXPECT_EQ(platform::settings_file("Vantorel41\\Hidden Realms"),
            temp / "config/Vantorel41/Hidden Realms/settings.ini");
  EXPECT_EQ(platform::settings_file("Vantorel41/Product\\"), temp / "config/Vantorel41/Product/settings.ini");
  // A key must not lead out of the configuration folder.
  EXPECT_EQ(platform::settings_file(""), "");
  EXPECT_EQ(platform::settings_file("..\\Evil"), "");
  // Followed literally, this key would climb out of config and end in a folder x beside it. The
  // refusal shows as an empty path, and a write under such a key returns false.
  EXPECT_EQ(platform::settings_file("Company\\..\\..\\x"), "");
  EXPECT_FALSE(platform::write_setting("..", "", "Name", Dword(1)));
}

TEST_F(Settings, EveryKindOfValueRoundTrips) {
  // The length is passed because the first byte is zero, where a plain C string would end. The
  // other bytes include line ends and the signs that structure the file: = [ ] ; and the
  // backslash.
  const std::string binary("\x00\x01\n\r=[];\\\xff", 10);
  // A string value carries its closing zero among its bytes: Text is 17 characters and the zero,
  // 18 bytes. The type 7 has no constant here and must still come back with its bytes. The last
  // name holds an equals sign of its own, which must not be taken for the one before the value.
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
  // The whole table is written before the first read, so a write that disturbs an earlier entry is
  // noticed too.
  for (const Case& c : cases) ASSERT_TRUE(platform::write_setting("Co\\Prod", c.sub, c.name, c.value)) << c.name;
  for (const Case& c : cases) {
    auto read = platform::read_setting("Co\\Prod", c.sub, c.name);
    ASSERT_TRUE(read.has_value()) << c.name;
    EXPECT_EQ(*read, c.value) << c.name;
  }
  // A lookup stays in the sub key it names: it neither searches the sub keys below nor falls back
  // to the key itself.
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "", "RuntimeError").has_value());
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "Test3D", "MusicVolume").has_value());
}

TEST_F(Settings, NamesAndSubKeysIgnoreCaseAndAWriteReplaces) {
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "Test3D", "Is3D", Dword(1)));
  // The other spelling of the key must lead to the same file even where the file system tells
  // capitals from small letters, or the read below would not find the 0.
  ASSERT_TRUE(platform::write_setting("co\\prod", "TEST3D", "IS3D", Dword(0)));
  EXPECT_EQ(platform::read_setting("CO\\PROD", "test3d", "is3d"), Dword(0));
  // In a sub key a slash counts as a backslash and one at the end is dropped, so this is the a\b
  // read next.
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "A/B\\", "V", Dword(3)));
  EXPECT_EQ(platform::read_setting("Co\\Prod", "a\\b", "v"), Dword(3));
  auto text = platform::read_whole_file(platform::settings_file("Co\\Prod"));
  ASSERT_TRUE(text.has_value());
  // One entry each, spelled as first written.
  EXPECT_EQ(text->find("Is3D"), text->rfind("Is3D"));
  EXPECT_EQ(text->find("IS3D"), std::string::npos);
}

// A batch of values is one rewrite of the file, made only when it changes a value: values the
// file holds already, in whatever spelling of their names, leave the file itself untouched.
TEST_F(Settings, ABatchIsOneRewriteAndAnUnchangedValueNone) {
  // The folder is made beforehand so that it exists when the watch on the not yet written file
  // begins.
  const std::string file = platform::settings_file("Co\\Prod");
  fs::create_directories(fs::path(file).parent_path());
  // The cases below expect 1, 0, 0, 1 and 1 rewrites, so count() has to give those since its last
  // call, not a running total.
  testing_support::FileReplacements replacements(file);
  ASSERT_TRUE(replacements.watching());
  const std::vector<platform::SettingWrite> batch = {
      {"", "MusicVolume", Dword(60)}, {"", "SfxVolume", Dword(80)}, {"Test3D", "Is3D", Dword(1)}};
  struct Case {
    const char* what;
    std::vector<platform::SettingWrite> values;
    int rewrites;
  };
  // The order matters, as each case starts from the file the one before left: SfxVolume is 80
  // until the fourth makes it 81, and the repeats cost no rewrite only because the first case
  // stored the values.
  const Case cases[] = {
      {"a batch of new values", batch, 1},
      {"the same batch", batch, 0},
      {"one of its values, its names in other cases", {{"TEST3D", "is3d", Dword(1)}}, 0},
      {"one value changed among unchanged ones", {{"", "MusicVolume", Dword(60)}, {"", "SfxVolume", Dword(81)}}, 1},
      {"a value to a new sub key and one changed", {{"Other", "A", Dword(1)}, {"", "MusicVolume", Dword(61)}}, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::write_settings("Co\\Prod", c.values)) << c.what;
    EXPECT_EQ(replacements.count(), c.rewrites) << c.what;
    for (const platform::SettingWrite& v : c.values)
      EXPECT_EQ(platform::read_setting("Co\\Prod", v.sub_key, v.name), v.value) << c.what << ": " << v.name;
  }
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "SfxVolume"), Dword(81));
  // A value without a name is refused, and none of its batch is written.
  EXPECT_FALSE(platform::write_settings("Co\\Prod", {{"", "SfxVolume", Dword(1)}, {"", "", Dword(2)}}));
  // The nameless value comes second, so the batch must be checked before its valid first value
  // reaches the file; SfxVolume stays 81.
  EXPECT_EQ(replacements.count(), 0);
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "SfxVolume"), Dword(81));
}

TEST_F(Settings, EraseRemovesOnlyThatValue) {
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "", "Keep", Dword(1)));
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "", "Drop", Dword(2)));
  EXPECT_TRUE(platform::erase_setting("Co\\Prod", "", "drop"));
  // The first call already removed the value under its other spelling, so there is nothing left to
  // erase and the answer is false.
  EXPECT_FALSE(platform::erase_setting("Co\\Prod", "", "Drop"));
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "", "Drop").has_value());
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "Keep"), Dword(1));
}

TEST_F(Settings, AFailedWriteIsReportedAndKeepsTheOldFile) {
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "", "Old", Dword(1)));
  // Taken while the variable still points to config, so the path keeps naming the old file during
  // the blocked write below.
  const std::string file = platform::settings_file("Co\\Prod");
  const auto before = platform::read_whole_file(file);

  // The configuration folder lies below a plain file: no folder can be made there.
  std::ofstream(temp / "plain") << "x";
  {
    // Holds for this block alone; the next failure needs the ordinary configuration folder again.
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
  // Each bad line breaks one rule: a letter after the number, a number above the 32-bit limit of
  // 4294967295, an odd count of hex digits, an escape with one digit, a header without its closing
  // bracket. The unnamed stream closes at the end of the statement, so the text is on disk before
  // the first read.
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
  // The file holds the text without its closing zero; reading adds it, so ok comes back as three
  // bytes.
  EXPECT_EQ(platform::read_setting("Co\\Prod", "Sub", "Fine"),
            (SettingValue{platform::kSettingString, "ok" + std::string(1, '\0')}));
  for (const char* bad : {"Bad", "Huge", "Odd", "Broken"})
    EXPECT_FALSE(platform::read_setting("Co\\Prod", "", bad)) << bad;

  // Opening with trunc leaves an empty file. It has no values but can be read, so unlike an
  // unreadable one it may be written.
  std::ofstream(file, std::ios::binary | std::ios::trunc);
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "", "Good").has_value());
  EXPECT_TRUE(platform::write_setting("Co\\Prod", "", "Good", Dword(5)));
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "Good"), Dword(5));
}

TEST_F(Settings, MissingFileHasNoValues) {
  EXPECT_FALSE(platform::read_setting("Nobody\\Here", "", "X").has_value());
  EXPECT_FALSE(platform::erase_setting("Nobody\\Here", "", "X"));
  // Neither looking up nor erasing may create the key's folder as a side effect.
  EXPECT_FALSE(fs::exists(temp / "config/Nobody"));
}

namespace {

// An unreadable file becomes a visible text, so a comparison fails with a message instead of
// touching an empty optional.
std::string ReadText(const std::string& path) { return platform::read_whole_file(path).value_or("<missing>"); }

// Built in steps: GCC 12 at -O3 warns falsely (-Wrestrict) about "P" + text.
std::string ValueName(int process, int index) {
  // The V keeps the two numbers apart: 1 and 11 give P1V11, while 11 and 1 give P11V1.
  std::string name = "P";
  name += std::to_string(process);
  name += 'V';
  name += std::to_string(index);
  return name;
}

}  // namespace

TEST_F(Settings, AFileThatCannotBeReadIsNeverWrittenOver) {
  const std::string file = platform::settings_file("Co\\Prod");
  fs::create_directories(fs::path(file).parent_path());
  // A FIFO would block a reader for ever; a file this large is not a settings file.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // No writer ever opens this FIFO, so a plain blocking open for reading would hang the test here.
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "", "Keep").has_value());
  EXPECT_FALSE(platform::write_setting("Co\\Prod", "", "New", Dword(1)));
  EXPECT_FALSE(platform::erase_setting("Co\\Prod", "", "Keep"));
  // A write that replaced the path with a new file would have left a regular file here.
  EXPECT_TRUE(fs::is_fifo(file));
  // Must go before the stream below opens the same path, which would otherwise wait for a reader
  // of the FIFO.
  fs::remove(file);

  // The first line is a valid value and the comment after it is 2097152 characters long. Keep must
  // not be read from the start of the file, and a write must not save a shortened copy.
  std::string large = "dword Keep=1\n" + std::string(2 << 20, ';') + "\n";
  std::ofstream(file, std::ios::binary) << large;
  EXPECT_FALSE(platform::read_setting("Co\\Prod", "", "Keep").has_value());
  EXPECT_FALSE(platform::write_setting("Co\\Prod", "", "New", Dword(1)));
  EXPECT_EQ(ReadText(file), large);
}

TEST_F(Settings, ReadingWritingAndReadingAgainKeepsAUserEditedFile) {
  const std::string file = platform::settings_file("Co\\Prod");
  fs::create_directories(fs::path(file).parent_path());
  // The empty header leads back to the key itself, so SfxVolume belongs there although it follows
  // Test3D. The unclosed header ends that section again, which leaves Stray outside every key that
  // can be named.
  const std::string edited =
      "; my own notes\n"
      "dword MusicVolume=50\n"
      "qword Future=12   ; a type this version does not know\n"
      "\n"
      "[Test3D] ; the 3D test\n"
      "sz RuntimeError=none\r\n"
      "[]\n"
      "dword SfxVolume=40\n"
      "[Broken\n"
      "dword Stray=9\n"
      "[Video]\n"
      "dword Depth=32\n";
  std::ofstream(file, std::ios::binary) << edited;
  struct Value {
    std::string sub, name;
    std::optional<SettingValue> value;
  };
  const std::vector<Value> before = {
      {"", "MusicVolume", Dword(50)},
      {"", "SfxVolume", Dword(40)},
      // A line ending of a Windows editor is no part of the value.
      {"Test3D", "RuntimeError", SettingValue{platform::kSettingString, std::string("none") + '\0'}},
      {"Video", "Depth", Dword(32)},
      // Under a header that cannot be read: kept, but belonging to no key that can be named.
      {"", "Stray", std::nullopt},
      {"Video", "Stray", std::nullopt},
      {"Test3D", "SfxVolume", std::nullopt},
  };
  // Runs before and after the writes with the same table, so whatever the writes change in it has
  // to be restored first.
  auto check = [&](const char* when) {
    for (const Value& v : before)
      EXPECT_EQ(platform::read_setting("Co\\Prod", v.sub, v.name), v.value) << when << ": " << v.sub << "\\" << v.name;
  };
  check("as edited");
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "", "Muted", Dword(1)));
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "Video", "Depth", Dword(16)));
  // This sub key has no header yet, unlike Video, whose existing line is changed.
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "Sound", "Rate", Dword(44100)));
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "Muted"), Dword(1));
  EXPECT_EQ(platform::read_setting("Co\\Prod", "Video", "Depth"), Dword(16));
  EXPECT_EQ(platform::read_setting("Co\\Prod", "Sound", "Rate"), Dword(44100));
  // Back to the 32 of the table, or the second check would fail on Depth.
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "Video", "Depth", Dword(32)));
  check("after writing");

  // Notes, unknown types and broken headers do not show in reads, so their survival is checked in
  // the text itself.
  const std::string text = ReadText(file);
  for (const char* kept : {"; my own notes\n", "qword Future=12   ; a type this version does not know\n",
                           "[Test3D] ; the 3D test\n", "[]\n", "[Broken\ndword Stray=9\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
  // A new value of the key itself follows the key's last value, here under the "[]" header.
  EXPECT_NE(text.find("dword SfxVolume=40\ndword Muted=1\n[Broken\n"), std::string::npos) << text;
}

TEST_F(Settings, AChangeMadeByAnotherWriterIsSeen) {
  ASSERT_TRUE(platform::write_setting("Co\\Prod", "", "Value", Dword(1)));
  // Gives a store that remembers contents the chance to do so; serving the next read from that
  // memory would return 1.
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "Value"), Dword(1));
  // Same length, same file: only the contents tell.
  std::ofstream(platform::settings_file("Co\\Prod"), std::ios::binary | std::ios::trunc) << "dword Value=2\n";
  EXPECT_EQ(platform::read_setting("Co\\Prod", "", "Value"), Dword(2));
}

TEST_F(Settings, ProcessesWritingAtOnceLoseNoValue) {
  constexpr int kProcesses = 4;
  constexpr int kValues = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // The four children add 25 values each to one file. A write has to keep the entries of the
    // others, so reading the old contents and replacing the file must be one step across
    // processes: two writers starting from the same contents would drop each other's value.
    pid_t child = ::fork();
    if (child == 0) {
      bool ok = true;
      // The write stands left of the && so that it still runs after an earlier one failed.
      for (int i = 0; i < kValues; ++i)
        ok = platform::write_setting("Co\\Prod", "", ValueName(p, i), Dword(1)) && ok;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  // Reading starts once the children have ended, when the 100 values must be there. A child killed
  // by a signal fails the check as well as one reporting a failed write.
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kValues; ++i)
      EXPECT_EQ(platform::read_setting("Co\\Prod", "", ValueName(p, i)), Dword(1)) << p << " " << i;
}
