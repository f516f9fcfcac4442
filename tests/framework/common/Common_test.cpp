/*
 * Pins down the shared string, parsing, path and file helpers, mostly through tables of inputs
 * with their expected results. The formatters have a largest result and cut what exceeds it, the
 * number parsers write their output argument even when they refuse the text, and the path
 * functions accept both kinds of separator. Tests of the file functions work in a folder that the
 * FileHelpers fixture makes afresh for each and removes afterwards. A few others depend on
 * process-wide state: an environment variable, stderr, the current folder and the stored
 * application data folder.
 */
#include "framework/common/Common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/FileTime.h"
#include "platform/Paths.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

// The wide text of an ASCII or Latin-1 literal, for readable expectations.
std::u16string W(const std::string& text) { return Gleam::StringToWide(text); }

}  // namespace

// Formatting

TEST(FormatString, ShortAndLongResultsComeBackWhole) {
  EXPECT_EQ(Gleam::FormatString("%d-%s-%04x", 42, "abc", 255), "42-abc-00ff");
  EXPECT_EQ(Gleam::FormatString("%s", ""), "");
  // The lengths sit just below, at and above 160 and 320, where an off-by-one in the room for the
  // terminator would show. The distinct last character reveals a result that lost its end.
  for (size_t length : {159u, 160u, 161u, 200u, 320u, 321u, 5000u}) {
    std::string text(length, 'x');
    text.back() = 'E';
    EXPECT_EQ(Gleam::FormatString("%s", text.c_str()), text) << length;
  }
}

// The 300 characters in the middle push the result past the short lengths. A va_list that has been
// read once cannot simply be read again, so a retry without a fresh copy would garble the number
// or the text.
TEST(FormatString, ArgumentsSurviveTheSecondAttempt) {
  std::string middle(300, 'm');
  EXPECT_EQ(Gleam::FormatString("%d|%s|%.1f", 7, middle.c_str(), 2.5), "7|" + middle + "|2.5");
}

TEST(FormatString, TextBeyondTheLastCapacityIsCut) {
  // The width pads on the left, so "end" sits in the last three of 1400000 characters. Cutting at
  // 1310720 (160 doubled 13 times) leaves nothing but spaces.
  std::string text = Gleam::FormatString("%*s", 1400000, "end");
  ASSERT_EQ(text.size(), 1310720u);
  EXPECT_EQ(text.find_first_not_of(' '), std::string::npos);
}

// In this family %s and %c take wide arguments and %S and %C narrow ones, while the h and l
// prefixes fix the width whatever the case of the letter. Passing the other kind of string would
// read memory with the wrong character size.
TEST(FormatWideString, ConversionsFollowTheWideFamily) {
  EXPECT_EQ(Gleam::FormatWideString(u"%d apples", 5), u"5 apples");
  EXPECT_EQ(Gleam::FormatWideString(u"[%s]", u"\u0416ar"), u"[\u0416ar]");
  EXPECT_EQ(Gleam::FormatWideString(u"[%S|%hs]", "narrow", "\xE9"), u"[narrow|\u00E9]");
  EXPECT_EQ(Gleam::FormatWideString(u"[%ls|%ws]", u"a", u"b"), u"[a|b]");
  EXPECT_EQ(Gleam::FormatWideString(u"%c%C%hc%lc", u'\u0416', 'x', 'y', u'z'), u"\u0416xyz");
  EXPECT_EQ(Gleam::FormatWideString(u"\u0416%d%%", 1), u"\u04161%");
  EXPECT_EQ(Gleam::FormatWideString(u"%5.2f|%-6.3s|%6s", 3.14159, u"abcdef", u"ab"),
            u" 3.14|abc   |    ab");
  EXPECT_EQ(Gleam::FormatWideString(u"%04x %X %o %u", 255u, 0xABCu, 8u, 4000000000u), u"00ff ABC 10 4000000000");
  // Each star takes its int from the arguments ahead of the value: width 4 for 7, width 3 for 1,
  // precision 2 for the text.
  EXPECT_EQ(Gleam::FormatWideString(u"%*d|%-*d|%.*s", 4, 7, 3, 1, 2, u"xyz"), u"   7|1  |xy");
  EXPECT_EQ(Gleam::FormatWideString(u"%I64d %lld %ld", 1LL << 40, -3LL, 9L), u"1099511627776 -3 9");
  // %hd keeps 16 bits of its argument: 70000 - 65536 = 4464.
  EXPECT_EQ(Gleam::FormatWideString(u"%zu %hd", size_t{12}, 70000), u"12 4464");
  EXPECT_EQ(Gleam::FormatWideString(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
  // A percent sign that ends the format has no conversion to start and comes out as it is.
  EXPECT_EQ(Gleam::FormatWideString(u"100%"), u"100%");
}

TEST(FormatWideString, LongResultsComeBackWholeAndAreCutAtTheLastCapacity) {
  for (size_t length : {160u, 161u, 200u, 3000u}) {
    std::u16string text(length, u'\u0416');
    EXPECT_EQ(Gleam::FormatWideString(u"%s", text.c_str()), text) << length;
  }
  std::u16string huge(1400000, u'w');
  EXPECT_EQ(Gleam::FormatWideString(u"%s", huge.c_str()).size(), 1310720u);
  // The limit holds for padding as well as for copied text.
  EXPECT_EQ(Gleam::FormatWideString(u"%*d", 1400000, 1).size(), 1310720u);
}

TEST(DebugOutputFormatted, WritesTheNarrowedTextOnlyBehindTheDeveloperSwitch) {
  for (const char* value : {"1", "0", ""}) {
    SCOPED_TRACE(value);
    testing_support::ScopedEnv traces{"VAROK_DEBUG_OUTPUT", value};
    testing::internal::CaptureStderr();
    Gleam::DebugOutputFormatted(u"Resource Loading Time: %d\r\n", 1234);
    // One character above 0xFF makes the narrowed text empty, so this call adds nothing to the
    // expected output even with the traces on.
    Gleam::DebugOutputFormatted(u"%s", u"\u0416 cannot be narrowed");
    // Under a debugger the traces are on whatever the switch says.
    const bool on = std::string(value) == "1" || platform::debugger_present();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), on ? "Resource Loading Time: 1234\r\n" : "");
  }
}

// Conversions

TEST(Conversions, CaseChangesOnlyTouchAsciiLetters) {
  // Bytes and code units outside a to z and A to Z pass through unchanged, so the result does not
  // depend on a locale.
  EXPECT_EQ(Gleam::ToUpper(u"abc XYZ z\u00E9\u0436"), u"ABC XYZ Z\u00E9\u0436");
  EXPECT_EQ(Gleam::ToLower("ABC xyz Z\xC9"), "abc xyz z\xC9");
}

// Byte 0xE9 becomes code unit U+00E9 and back, which is Latin-1. Going back, a single unit above
// 0xFF empties the whole result instead of being dropped or replaced, so a caller can take an
// empty result from non-empty text as failure.
TEST(Conversions, NarrowAndWideMapCodeUnitForByte) {
  EXPECT_EQ(Gleam::StringToWide("A\xE9\xFF"), (std::u16string{u'A', 0xE9, 0xFF}));
  EXPECT_EQ(Gleam::ToWideString("x"), u"x");
  EXPECT_EQ(Gleam::WideToString(std::u16string{0xE9}), "\xE9");
  EXPECT_EQ(Gleam::WideToString(u"ab\u0416cd"), "");
  EXPECT_EQ(Gleam::ToNarrowString(u"plain"), "plain");
  EXPECT_EQ(Gleam::CopyWideString(u"copy"), u"copy");
}

TEST(Conversions, TrimSpacesDropsAllSixSpaceCharacters) {
  // Only the ends are trimmed; the space between a and b stays.
  EXPECT_EQ(Gleam::TrimSpaces(" \t\n\v\f\ra b\r\n"), "a b");
  EXPECT_EQ(Gleam::TrimSpaces("ab"), "ab");
  EXPECT_EQ(Gleam::TrimSpaces(" \t "), "");
  EXPECT_EQ(Gleam::TrimSpaces(""), "");
}

// Parsing

namespace {

// One text for both integer parsers. The value is what the output argument must hold afterwards,
// which is 0 for refused text.
struct IntCase {
  const char* text;
  bool ok;
  int value;
};

// An x marks hexadecimal only as the second character, after a 0 or a minus: "-x10" is -16, but
// "-0x10" and "00x1" are refused. A sign or prefix with no digits counts as 0. Overflow is no
// failure but wraps to 32 bits: 4294967297 is 2^32 + 1 and gives 1, and 2147483648 gives INT_MIN.
const IntCase kIntCases[] = {
    {"123", true, 123},    {"-42", true, -42},       {"0x1F", true, 31},      {"0XaB", true, 171},
    {"-x10", true, -16},   {"-0x10", false, 0},      {"12a", false, 0},       {"-", true, 0},
    {"0x", true, 0},       {"00x1", false, 0},       {"", false, 0},          {" 1", false, 0},
    {"+1", false, 0},      {"1x", false, 0},         {"x1", false, 0},        {"0x1g", false, 0},
    {"ff", false, 0},      {"4294967297", true, 1},  {"2147483648", true, INT_MIN},
};

}  // namespace

TEST(Parsing, NarrowStringToInt) {
  for (const IntCase& c : kIntCases) {
    // Starting from 77 shows that the parser stores a result in every case, also when it returns
    // false.
    int value = 77;
    EXPECT_EQ(Gleam::NarrowStringToInt(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(Parsing, WideStringToIntMatchesTheNarrowForm) {
  for (const IntCase& c : kIntCases) {
    int value = 77;
    EXPECT_EQ(Gleam::WideStringToInt(W(c.text), value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
  int value = 77;
  EXPECT_FALSE(Gleam::WideStringToInt(u"1\u0661", value));  // a non-ASCII digit
  EXPECT_EQ(value, 0);
}

// The accepted form is an optional minus, digits and at most one point. Exponents, a plus sign,
// spaces and a decimal comma are refused, and a lone point or minus counts as 0, much like the
// integer forms.
TEST(Parsing, WideStringToDouble) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"3.25", true, 3.25}, {"-0.5", true, -0.5}, {".125", true, 0.125}, {"12", true, 12},
      {"7.", true, 7},      {".", true, 0},       {"-", true, 0},        {"", false, 0},
      {"1.2.3", false, 0},  {"1e5", false, 0},    {"+1", false, 0},      {" 1", false, 0},
      {"1,5", false, 0},
  };
  for (const Case& c : cases) {
    double value = 77;
    EXPECT_EQ(Gleam::WideStringToDouble(W(c.text), value), c.ok) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
  }
}

// Negative numbers have no form here and give an empty text.
TEST(Parsing, FormatWithThousands) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},          {7, "7"},           {999, "999"},     {1000, "1,000"}, {100000, "100,000"},
      {1234567, "1,234,567"}, {INT32_MAX, "2,147,483,647"}, {-5, ""}, {INT32_MIN, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Gleam::FormatWithThousands(c.value), W(c.text)) << c.value;
}

TEST(DecodeXmlEntities, ReplacesTheKnownEntities) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"a&lt;b&gt;c", u"a<b>c"},
      {u"&quot;&apos;&amp;", u"\"'&"},
      {u"&amp;lt;", u"&lt;"},  // decoded once, not twice
      {u"x&nbsp;y", u"x y"},
      {u"a&cr;b", u"a\nb"},
      {u"plain text", u"plain text"},
  };
  for (const Case& c : cases) EXPECT_EQ(Gleam::DecodeXmlEntities(c.in), c.out);
}

// 0x41 is 65, the letter A. 0xD800 is a surrogate and 1114112 is 0x110000, one past the last
// Unicode code point; neither is a character, so both stay as written even when decoding is on.
TEST(DecodeXmlEntities, CharacterReferencesAreDecodedOnlyWhenAsked) {
  const std::u16string text = u"a&#10;b&#x41;&#xD800;&#1114112;";
  EXPECT_EQ(Gleam::DecodeXmlEntities(text), text);
  EXPECT_EQ(Gleam::DecodeXmlEntities(text, Gleam::XmlCharacterReferences::Decode), u"a\nbA&#xD800;&#1114112;");
  // A code point above 0xFFFF has to become two UTF-16 units, here 0xD83D and 0xDE00.
  EXPECT_EQ(Gleam::DecodeXmlEntities(u"&#x1F600;", Gleam::XmlCharacterReferences::Decode), u"\U0001F600");
}

// An ampersand that starts no known entity is copied alone and the scan goes on right behind it.
// That is why "&&lt;" gives "&<", and why the real entity in "a & b &amp; c" is still found.
TEST(DecodeXmlEntities, StrayAmpersandDoesNotSwallowTextUpToALaterSemicolon) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"fish & chips; peas", u"fish & chips; peas"},
      {u"a & b &amp; c", u"a & b & c"},
      {u"AT&T; call", u"AT&T; call"},
      {u"&unknown;", u"&unknown;"},
      {u"&LT;", u"&LT;"},  // names are compared case-sensitively
      // Numeric references are no names the texts use: they stay as written.
      {u"&#65;&#x41;&#X42;", u"&#65;&#x41;&#X42;"},
      {u"&#x416;&amp;&#1046;", u"&#x416;&&#1046;"},
      {u"&#;&#x;&#xZZ;&#12a;", u"&#;&#x;&#xZZ;&#12a;"},
      {u"&#0;&#xD800;&#x110000;&#99999999999;", u"&#0;&#xD800;&#x110000;&#99999999999;"},
      {u"trailing &", u"trailing &"},
      {u"&amp", u"&amp"},
      {u"&&lt;", u"&<"},
  };
  for (const Case& c : cases) EXPECT_EQ(Gleam::DecodeXmlEntities(c.in), c.out);
}

// Paths

TEST(Paths, GetFileName) {
  // Either separator ends the folder part. Dropping the extension cuts at the last dot of the
  // name, so "c.d.txt" leaves "c.d", and the dot in "dir.x/file" is not touched because it belongs
  // to the folder.
  struct Case {
    const char* path;
    bool dropExtension;
    const char* name;
  } cases[] = {
      {"a/b\\c.d.txt", true, "c.d"}, {"a/b\\c.d.txt", false, "c.d.txt"}, {"dir.x/file", true, "file"},
      {"plain", false, "plain"},     {"plain.txt", true, "plain"},        {"dir/", false, ""},
      {"C:\\g\\x.png", true, "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Gleam::GetFileName(c.path, c.dropExtension), c.name) << c.path;
}

// With the flag set the folder keeps its final separator exactly as written. RemoveTrailingSlash
// takes off one separator, not a run of them.
TEST(Paths, GetFileDirAndRemoveTrailingSlash) {
  EXPECT_EQ(Gleam::GetFileDir("a/b/c"), "a/b");
  EXPECT_EQ(Gleam::GetFileDir("a/b/c", true), "a/b/");
  EXPECT_EQ(Gleam::GetFileDir("a/b\\c", true), "a/b\\");
  EXPECT_EQ(Gleam::GetFileDir("c"), "");
  EXPECT_EQ(Gleam::GetFileDir("c", true), "");
  EXPECT_EQ(Gleam::RemoveTrailingSlash("a/"), "a");
  EXPECT_EQ(Gleam::RemoveTrailingSlash("a\\\\"), "a\\");
  EXPECT_EQ(Gleam::RemoveTrailingSlash("a"), "a");
  EXPECT_EQ(Gleam::RemoveTrailingSlash(""), "");
}

// The base decides which separator joins the parts. Each leading ".." removes one folder of the
// base, so "../../x" against "/home/u/game" gives "/home/x", but it cannot climb above the root. A
// path that starts with a slash takes just the drive from a base that has one, and a path with its
// own drive ignores the base.
TEST(Paths, ResolvePathAgainst) {
  struct Case {
    const char* path;
    const char* base;
    const char* resolved;
  } cases[] = {
      {"..\\x\\y", "C:\\games\\app\\", "C:\\games\\x\\y"},
      {"D:\\data\\f", "C:\\games", "D:\\data\\f"},
      {"/x", "C:\\games", "C:\\x"},
      {"a/./b", "C:\\g", "C:\\g\\a\\.\\b"},  // only leading parts are resolved
      {"./a/b", "/home/u", "/home/u/a/b"},
      {"../../x", "/home/u/game", "/home/x"},
      {"..\\x", "..\\", "..\\..\\x"},
      {"data/gui", "/opt/game/", "/opt/game/data/gui"},
      {"/abs/f", "/opt/game", "/abs/f"},
      {"f.txt", "/opt/game", "/opt/game/f.txt"},
      {"a/b", "", "a/b"},
      {"a/b", "C:\\g", "C:\\g\\a\\b"},
      {"../x", "/", "/x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Gleam::ResolvePathAgainst(c.path, c.base), c.resolved) << c.path << " against " << c.base;
}

TEST(Paths, FullPathIsResolvedAgainstTheCurrentFolder) {
  std::string current = fs::current_path().string();
  ASSERT_LE(current.size(), 255u);
  EXPECT_EQ(Gleam::GetCurrentFolder(), current);
  // The root folder already ends in a separator, so joining with another would give "//x/y".
  std::string expected = current == "/" ? "/x/y" : current + "/x/y";
  EXPECT_EQ(Gleam::GetFullPath("x/y"), expected);
  // A "\" in the path makes every separator of the result a "\".
  std::string backslashed = expected;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  EXPECT_EQ(Gleam::GetFullPath("./x\\y"), backslashed);
}

// Files

namespace {

// Gives each test a folder of its own; the random number keeps parallel runs apart.
class FileHelpers : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root = (fs::temp_directory_path() / ("gleam-common-" + std::to_string(random()))).string();
    fs::create_directories(root);
  }
  void TearDown() override {
    // With an error code the filesystem calls report failures instead of throwing, so a test that
    // removed its own files still tears down quietly.
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    // A test may leave read-only entries, which some systems refuse to delete, so write permission
    // comes back first. Links are skipped because setting permissions follows them and would
    // change the target, or fail on a dangling one.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  std::string At(const std::string& name) const { return root + "/" + name; }
  // The file holds its own name as content. Its folder must exist already, as the stream does not
  // create one.
  void Touch(const std::string& name) const { std::ofstream(At(name)) << name; }

  std::string root;
};

}  // namespace

TEST_F(FileHelpers, FileExistsTakesPathsAndPatterns) {
  fs::create_directories(At("Data/Gui"));
  Touch("Data/Gui/skin.xml");
  EXPECT_TRUE(Gleam::FileExists(At("Data/Gui/skin.xml")));
  // Case and separators differ from what is on disk, and the file must be found even where the
  // file system distinguishes case.
  EXPECT_TRUE(Gleam::FileExists(At("data\\gui\\SKIN.XML")));
  EXPECT_TRUE(Gleam::FileExists(At("Data/Gui")));
  EXPECT_TRUE(Gleam::FileExists(At("Data/Gui/*.xml")));
  EXPECT_FALSE(Gleam::FileExists(At("Data/Gui/*.png")));
  EXPECT_FALSE(Gleam::FileExists(At("Data/Gui/missing.xml")));
  EXPECT_FALSE(Gleam::FileExists(""));
}

TEST_F(FileHelpers, MakeDirectoriesCreatesEveryFolderAlongThePath) {
  Gleam::MakeDirectories(At("a/b\\c/d"));
  EXPECT_TRUE(fs::is_directory(At("a/b/c/d")));
  Gleam::MakeDirectories(At("a/b/c/d"));  // already there: nothing to report
  // A trailing separator must not cost the last folder.
  Gleam::MakeDirectories(At("a/e/"));
  EXPECT_TRUE(fs::is_directory(At("a/e")));
}

TEST_F(FileHelpers, DeleteFolderTreeRemovesEverything) {
  fs::create_directories(At("tree/sub/deeper"));
  Touch("tree/one.txt");
  Touch("tree/sub/two.txt");
  Touch("tree/sub/deeper/.hidden");
  EXPECT_TRUE(Gleam::DeleteFolderTree(At("tree")));
  EXPECT_FALSE(fs::exists(At("tree")));
  EXPECT_TRUE(fs::exists(root));
}

// The one-letter folder exists and could be deleted, so the refusal comes from the length of the
// path alone.
TEST_F(FileHelpers, DeleteFolderTreeRefusesShortAndMissingPaths) {
  EXPECT_FALSE(Gleam::DeleteFolderTree(""));
  EXPECT_FALSE(Gleam::DeleteFolderTree(At("missing")));

  fs::create_directories(At("q"));
  Touch("q/f");
  // The current folder belongs to the whole process. It is put back before the result is examined,
  // so later tests resolve their relative paths as before.
  fs::path previous = fs::current_path();
  fs::current_path(root);
  bool removed = Gleam::DeleteFolderTree("q");
  fs::current_path(previous);
  EXPECT_FALSE(removed);
  EXPECT_TRUE(fs::exists(At("q/f")));
}

// One file that cannot go makes the result false but does not stop the walk. On POSIX systems a
// writable folder lets even a read-only file be removed, so there the function itself has to
// honour the mark.
TEST_F(FileHelpers, DeleteFolderTreeKeepsAReadOnlyFileAndDeletesTheRest) {
  fs::create_directories(At("tree/sub"));
  Touch("tree/locked.txt");
  Touch("tree/other.txt");
  Touch("tree/sub/inner.txt");
  ASSERT_TRUE(platform::set_read_only(At("tree/locked.txt"), true));
  EXPECT_FALSE(Gleam::DeleteFolderTree(At("tree")));
  EXPECT_TRUE(fs::exists(At("tree/locked.txt")));
  EXPECT_FALSE(fs::exists(At("tree/other.txt")));
  EXPECT_FALSE(fs::exists(At("tree/sub")));
}

// Following a folder link would empty a folder outside the tree. The links cover a folder, a
// nested folder, a file and a target that does not exist.
TEST_F(FileHelpers, DeleteFolderTreeRemovesLinksWithoutFollowingThem) {
  fs::create_directories(At("outside/nested"));
  Touch("outside/keep.txt");
  Touch("outside/nested/keep-too.txt");
  fs::create_directories(At("tree/sub"));
  fs::create_directory_symlink(At("outside"), At("tree/folder-link"));
  fs::create_directory_symlink(At("outside"), At("tree/sub/another-link"));
  fs::create_symlink(At("outside/keep.txt"), At("tree/file-link"));
  fs::create_symlink(At("nowhere"), At("tree/dangling-link"));

  EXPECT_TRUE(Gleam::DeleteFolderTree(At("tree")));
  // symlink_status looks at the entry itself, so a leftover link would count as existing even if
  // its target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(At("tree"))));
  EXPECT_TRUE(fs::exists(At("outside/keep.txt")));
  EXPECT_TRUE(fs::exists(At("outside/nested/keep-too.txt")));
}

TEST_F(FileHelpers, DeleteFolderTreeNamedThroughALinkRemovesOnlyTheLink) {
  fs::create_directories(At("outside"));
  Touch("outside/keep.txt");
  fs::create_directory_symlink(At("outside"), At("link"));
  EXPECT_TRUE(Gleam::DeleteFolderTree(At("link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(At("link"))));
  EXPECT_TRUE(fs::exists(At("outside/keep.txt")));
}

// For a pattern the answer is the time of a.dat, although b.dat was created first and is the newer
// one. 0 stands for no match.
TEST_F(FileHelpers, GetFileModifiedTimeGivesSecondsOfTheFirstMatch) {
  fs::create_directories(At("saves"));
  Touch("saves/b.dat");
  Touch("saves/a.dat");
  ASSERT_TRUE(platform::set_file_modified_time(At("saves/b.dat"), 2000000000));
  ASSERT_TRUE(platform::set_file_modified_time(At("saves/a.dat"), 1500000000));
  EXPECT_EQ(Gleam::GetFileModifiedTime(At("saves/b.dat")), 2000000000);
  EXPECT_EQ(Gleam::GetFileModifiedTime(At("SAVES\\B.DAT")), 2000000000);
  EXPECT_EQ(Gleam::GetFileModifiedTime(At("saves/*.dat")), 1500000000);
  EXPECT_EQ(Gleam::GetFileModifiedTime(At("saves/*.sav")), 0);
  EXPECT_EQ(Gleam::GetFileModifiedTime(At("saves/missing.dat")), 0);
}

// System

TEST(System, AnswersAsAModernSystem) {
  EXPECT_FALSE(Gleam::IsWindows9x());
  EXPECT_TRUE(Gleam::IsWindowsVistaOrLater());
}

// The added separator follows the style of the given path. An empty folder stays empty, since a
// lone separator would mean the root. The setting is global, and the last case leaves it empty.
TEST(System, CommonAppDataFolderEndsInASeparator) {
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {
      {"C:\\ProgramData\\Game", "C:\\ProgramData\\Game\\"},
      {"/srv/game/", "/srv/game/"},
      {"x\\", "x\\"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Gleam::SetCommonAppDataFolder(c.given);
    EXPECT_EQ(Gleam::GetCommonAppDataFolder(), c.stored) << c.given;
  }
}
