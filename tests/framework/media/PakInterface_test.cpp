/*
 * Checks archive lookup, reading, seeking and folder searching against real files. The fixture
 * makes a scratch folder the working folder, so a relative name can mean an archive entry, a disk
 * file or both, and the tests settle which one wins. Archives are built with WritePak or by
 * altering its bytes, mounted with AddPakFile, and read back through the p_ functions or the
 * interface itself. An archive has to be mounted before the lookups that should see it, and
 * handles are closed by the test that opened them.
 */
#include "framework/media/PakInterface.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/media/PakFileFunctions.h"
#include "framework/media/PakFormat.h"
#include "support/PakFiles.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace {

using testing_support::FreshPakInterface;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentFolder;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using testing_support::WritePak;

// The seven-byte buffer spreads longer files over several reads, so the file position has to carry
// on from call to call. Bytes are appended by count and not as a C string, which keeps zero bytes
// in the data.
std::string ReadAll(PakFile* file) {
  std::string out;
  char buffer[7];
  size_t n;
  while ((n = p_fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  return out;
}

// A file that cannot be opened gives "<missing>", so a test can tell it from one that opens and is
// empty.
std::string ReadWhole(const char* name) {
  PakFile* file = p_fopen(name, "rb");
  if (!file) return "<missing>";
  std::string out = ReadAll(file);
  p_fclose(file);
  return out;
}

class PakTest : public testing::Test {
 protected:
  // The order of these members matters. The folder must exist before it becomes the working
  // folder, and destruction runs backwards, so the working folder is left before the scratch
  // folder goes.
  TempFolder temp;
  ScopedCurrentFolder cwd{temp.path()};
  FreshPakInterface pak;
};

// Lookup keys are upper case with single backslashes. Runs of separators shrink to one before ".."
// takes away a folder: in "data/images//../Sound.ogg" it removes IMAGES, not an empty piece
// between the two slashes. In "a/b/../../c" both folders go and just "C" is left.
TEST(PakInterface, NormalizesNamesTheWayLookupsNeedThem) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {
      {"Data\\Images\\..\\Logo.PNG", "DATA\\LOGO.PNG"},
      {"DATA/IMAGES/../logo.png", "DATA\\LOGO.PNG"},
      {"data/images//../Sound.ogg", "DATA\\SOUND.OGG"},
      {"A\\..\\B.XML", "B.XML"},
      {"a//b\\\\/c.txt", "A\\B\\C.TXT"},
      {"./x.txt", ".\\X.TXT"},     // a single dot stays
      {"..\\x.txt", "..\\X.TXT"},  // and so does a leading pair
      {"a/b/../../c", "C"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PakInterface::NormalizePakPath(c.name), c.key) << c.name;
}

TEST_F(PakTest, FullPathIntoTheCurrentFolderFindsTheRelativeEntry) {
  // The working folder is cut off the front, so an absolute name leads to the same key as
  // "Data/File.TXT".
  std::string full = platform::current_folder() + "/Data/File.TXT";
  EXPECT_EQ(PakInterface::NormalizePakPath(full.c_str()), "DATA\\FILE.TXT");
}

TEST_F(PakTest, AnArchiveThatIsNoRegularFileIsNotUsed) {
  // A FIFO named like the archive must not hold the start waiting for a writer.
  ASSERT_EQ(::mkfifo((temp / "main.pak").c_str(), 0600), 0);
  EXPECT_FALSE(pak->AddPakFile(temp / "main.pak"));
  EXPECT_FALSE(pak->AddPakFile("/dev/zero"));
  // A mounted archive gets an entry under its own name, so the lack of one shows that the refused
  // file left nothing behind.
  EXPECT_FALSE(pak->IsInPak("main.pak"));
  // Nor is a file outside the archive opened for reading when it is a FIFO or device.
  EXPECT_EQ(p_fopen((temp / "main.pak").c_str(), "rb"), nullptr);
  EXPECT_EQ(p_fopen("/dev/zero", "r"), nullptr);
}

TEST_F(PakTest, ServesEntriesDescrambledAndByAnyWritingOfTheirName) {
  WritePak(temp / "main.pak", {{"data\\logo.png", "PNGDATA"}, {"data/slash.txt", "never"}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  // There is no Images folder in the archive or on disk. The ".." is resolved in the text of the
  // name alone, so that does not matter.
  for (const char* name : {"Data\\Images\\..\\Logo.PNG", "DATA/IMAGES/../logo.png", "data\\logo.png"})
    EXPECT_EQ(ReadWhole(name), "PNGDATA") << name;
  // Only backslash-separated stored names can be found.
  EXPECT_FALSE(pak->IsInPak("data/slash.txt"));
  // Lookup turns slashes into backslashes but the stored name keeps its slash, so the two
  // spellings never meet.
  EXPECT_FALSE(pak->IsInPak("data\\slash.txt"));
  EXPECT_TRUE(pak->IsInPak("MAIN.PAK"));  // the archive's own entry
}

TEST_F(PakTest, PakEntryWinsOverDiskButWritingModesGoToDisk) {
  WriteBytes(temp / "data/x.xml", "disk");
  WritePak(temp / "main.pak", {{"data\\x.xml", "pak"}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  // Reading modes look in the archive first, whatever the case of the mode letters.
  for (const char* mode : {"r", "rb", "rt", "RB"}) {
    PakFile* f = p_fopen("data/x.xml", mode);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "pak") << mode;
    p_fclose(f);
  }
  // Append and update modes may write, which an archive entry cannot take. The set stream shows
  // that the handle is backed by a disk file.
  for (const char* mode : {"a", "r+"}) {
    PakFile* f = p_fopen("data/x.xml", mode);
    ASSERT_NE(f, nullptr) << mode;
    EXPECT_NE(f->stream, nullptr) << mode;
    p_fclose(f);
  }
  // This comes last because "w" empties the file. The empty disk file afterwards proves that the
  // mode went past the archive entry of the same name.
  PakFile* w = p_fopen("data/x.xml", "w");
  ASSERT_NE(w, nullptr);
  p_fclose(w);
  EXPECT_EQ(ReadBytes(temp / "data/x.xml"), "");
}

TEST_F(PakTest, DiskNamesAreFoundInAnyCaseAndWithEitherSeparator) {
  WriteBytes(temp / "data/Gui/Panel.xml", "panel");
  // Folder and file names both differ in case from those on disk, so each part of the path has to
  // be matched without regard to case.
  EXPECT_EQ(ReadWhole("DATA\\gui\\PANEL.XML"), "panel");
  EXPECT_TRUE(p_FileExists("Data/GUI/panel.xml"));
  EXPECT_FALSE(p_FileExists("Data/GUI/none.xml"));
  EXPECT_EQ(p_fopen("data/none.xml", "rb"), nullptr);
}

// On Linux the C library can open a folder for reading and fail only at the first read, so folders
// have to be turned away when opening.
TEST_F(PakTest, FoldersAreNotOpenedAsFiles) {
  WriteBytes(temp / "data/sub/x.txt", "x");
  EXPECT_EQ(p_fopen("data/sub", "rb"), nullptr);
}

TEST_F(PakTest, OpenFileKeepsItsBytesWhenALaterPakReplacesTheEntry) {
  WritePak(temp / "a.pak", {{"same.txt", "short"}});
  WritePak(temp / "b.pak", {{"same.txt", std::string(100000, 'b')}});
  ASSERT_TRUE(pak->AddPakFile(temp / "a.pak"));
  // The handle is opened before the second archive takes over the name. It must go on reading the
  // five old bytes with the old length, while a new open gets the 100000 bytes of b.pak.
  PakFile* f = p_fopen("same.txt", "rb");
  ASSERT_TRUE(pak->AddPakFile(temp / "b.pak"));
  EXPECT_EQ(ReadAll(f), "short");
  p_fclose(f);
  EXPECT_EQ(ReadWhole("same.txt").size(), 100000u);
}

TEST_F(PakTest, PakAddedLastWins) {
  WritePak(temp / "a.pak", {{"same.txt", "first"}, {"only_a.txt", "a"}});
  // The names differ only in case and so share one key. Mounting b.pak replaces that entry and
  // leaves the others of a.pak in place.
  WritePak(temp / "b.pak", {{"SAME.TXT", "second"}});
  ASSERT_TRUE(pak->AddPakFile(temp / "a.pak"));
  ASSERT_TRUE(pak->AddPakFile(temp / "b.pak"));
  EXPECT_EQ(ReadWhole("same.txt"), "second");
  EXPECT_EQ(ReadWhole("only_a.txt"), "a");
}

TEST_F(PakTest, SeeksLikeTheDiskFileAndClampsToTheEntry) {
  std::string bytes(100, 'x');
  // Each byte equals its own offset, so the value read after a seek tells the position it came
  // from.
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<char>(i);
  WritePak(temp / "main.pak", {{"e.bin", bytes}});
  WriteBytes(temp / "disk.bin", bytes);
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  // Targets outside the entry are moved to its nearest end and still report success: 500 from the
  // start becomes 100, and -500 from the end becomes 0.
  struct Case {
    long offset;
    int origin;
    long position;
  } cases[] = {
      {-10, SEEK_END, 90}, {0, SEEK_END, 100}, {10, SEEK_SET, 10}, {500, SEEK_SET, 100},
      {-5, SEEK_SET, 0},   {-500, SEEK_END, 0}, {10, SEEK_END, 100},
  };
  PakFile* entry = p_fopen("e.bin", "rb");
  PakFile* disk = p_fopen("disk.bin", "rb");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(disk, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(p_fseek(entry, c.offset, c.origin), 0);
    EXPECT_EQ(p_ftell(entry), c.position) << c.offset << " from " << c.origin;
    // Within the file the pak entry and the disk file agree.
    if (c.position > 0 && c.position < 100 && p_fseek(disk, c.offset, c.origin) == 0) {
      EXPECT_EQ(p_ftell(disk), c.position);
    }
  }
  p_fseek(entry, 20, SEEK_SET);
  EXPECT_EQ(p_fseek(entry, 5, SEEK_CUR), 0);
  EXPECT_EQ(p_ftell(entry), 25);
  EXPECT_EQ(p_fgetc(entry), 25);
  p_fclose(entry);
  p_fclose(disk);
}

TEST_F(PakTest, ReadCountsWholeElementsAndCopiesThePartialOne) {
  WritePak(temp / "main.pak", {{"ten.bin", "0123456789"}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  PakFile* f = p_fopen("ten.bin", "rb");
  char buffer[12] = {};
  // Twelve bytes are asked for and ten are there. All ten are copied, but the result counts whole
  // elements: 10 / 4 = 2.
  EXPECT_EQ(p_fread(buffer, 4, 3, f), 2u);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_TRUE(p_feof(f));
  EXPECT_EQ(p_fread(buffer, 4, 3, f), 0u);
  p_fseek(f, 0, SEEK_SET);
  EXPECT_EQ(p_fread(buffer, 0, 3, f), 0u);                    // no element size, no read
  EXPECT_EQ(p_fread(buffer, 1, size_t(-1) / 2, f), 10u);      // no overflow of size times count
  p_fclose(f);
}

TEST_F(PakTest, CarriageReturnsAreDroppedByCharacterAndLineReadsOnly) {
  WritePak(temp / "main.pak", {{"crlf.txt", "A\r\nB"}, {"long.txt", "0123456789\n"}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  PakFile* f = p_fopen("crlf.txt", "r");
  std::vector<int> chars;
  // The character loop skips the 13 between 65 and 10. ReadAll further down still gets all four
  // raw bytes, so binary data is unharmed by this filtering.
  for (int c; (c = p_fgetc(f)) != EOF;) chars.push_back(c);
  EXPECT_EQ(chars, (std::vector<int>{65, 10, 66}));
  EXPECT_EQ(p_fgetc(f), EOF);
  p_fseek(f, 0, SEEK_SET);
  char line[80];
  ASSERT_NE(p_fgets(line, 80, f), nullptr);
  EXPECT_STREQ(line, "A\n");
  ASSERT_NE(p_fgets(line, 80, f), nullptr);
  EXPECT_STREQ(line, "B");
  EXPECT_EQ(p_fgets(line, 80, f), nullptr);
  p_fseek(f, 0, SEEK_SET);
  EXPECT_EQ(ReadAll(f), "A\r\nB");
  p_fclose(f);

  PakFile* g = p_fopen("long.txt", "r");
  char small[4];
  // A size of 4 leaves room for three characters and the terminating zero, so the line is cut
  // after "012".
  ASSERT_NE(p_fgets(small, 4, g), nullptr);
  EXPECT_STREQ(small, "012");
  p_fclose(g);
}

TEST_F(PakTest, UnreadStepsBackWithoutWritingAndNotBeforeTheStart) {
  WritePak(temp / "main.pak", {{"ab.txt", "ab"}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  PakFile* f = p_fopen("ab.txt", "rb");
  // At position 0 there is nothing to step back over, yet the character is still returned as if it
  // had been pushed back.
  EXPECT_EQ(pak->UnreadChar('z', f), 'z');
  EXPECT_EQ(p_ftell(f), 0);
  EXPECT_EQ(p_fgetc(f), 'a');
  // The pushed character is ignored. Only the position moves back by one, so the next read gives
  // the entry's own 'a' again.
  p_ungetc('z', f);
  EXPECT_EQ(p_fgetc(f), 'a');
  p_fclose(f);
}

TEST_F(PakTest, WideCharactersAreLittleEndianUnitsWithoutCarriageReturns) {
  // The length is given because the text holds zero bytes that would otherwise end it. Nine bytes
  // make four units and one odd byte: A, carriage return, line feed, 0x1234 and half a unit.
  std::string units("A\0\r\0\n\0\x34\x12Z", 9);
  WritePak(temp / "main.pak", {{"w.txt", units}});
  WriteBytes(temp / "w.txt", std::string("A\0\x34\x12Z", 5));
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  PakFile* f = p_fopen("w.txt", "rb");
  EXPECT_EQ(p_fgetwc(f), u'A');
  EXPECT_EQ(p_fgetwc(f), u'\n');
  EXPECT_EQ(p_fgetwc(f), 0x1234);
  EXPECT_EQ(p_fgetwc(f), 0xFFFF);  // one byte left makes no unit
  EXPECT_TRUE(p_feof(f));
  p_fclose(f);
  PakFile* d = pak->OpenFile("w.txt", "wb+");  // the disk file, opened for update
  ASSERT_NE(d, nullptr);
  p_fclose(d);
}

TEST_F(PakTest, SearchListsPakEntriesInKeyOrderThenTheDisk) {
  WritePak(temp / "main.pak", {{"data\\b.txt", "b"}, {"data\\a.png", "aa"}, {"data\\sub\\c.png", "c"},
                               {"data\\sub\\d.png", "d"}, {"other\\e.png", "e"}});
  WriteBytes(temp / "data/disk.png", "disk");
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  // A folder found by the search is marked with a trailing slash, so that the expected lists can
  // tell it from a file.
  auto list = [&](const char* pattern) {
    std::vector<std::string> names;
    PakFindData data;
    PakFindHandle h = pak->FindFirst(pattern, &data);
    if (!h) return names;
    do {
      names.push_back(data.fileName + ((data.attributes & kPakAttributeDirectory) ? "/" : ""));
    } while (pak->FindNext(h, &data));
    EXPECT_TRUE(pak->FindClose(h));
    return names;
  };
  // SUB holds two entries but is listed once. Archive names come out as upper case keys, disk
  // names as they are written on disk.
  EXPECT_EQ(list("data\\*.*"),
            (std::vector<std::string>{"A.PNG", "B.TXT", "SUB/", "./", "../", "disk.png"}));
  EXPECT_EQ(list("data/*.png"), (std::vector<std::string>{"A.PNG", "disk.png"}));
  EXPECT_EQ(list("data\\disk.png"), (std::vector<std::string>{"disk.png"}));  // no '*': disk only
  EXPECT_TRUE(list("nothing\\*.*").empty());

  PakFindData data;
  PakFindHandle h = pak->FindFirst("data\\*.png", &data);
  ASSERT_NE(h, nullptr);
  // The first match is A.PNG, whose data is the two bytes "aa".
  EXPECT_EQ(data.sizeLow, 2u);
  EXPECT_EQ(data.lastWriteTime, 0x01D0000000000000ull);
  pak->FindClose(h);
}

TEST_F(PakTest, ArchiveWithWrongMagicOrVersionIsNotUsed) {
  WriteBytes(temp / "data.txt", "disk");
  WritePak(temp / "good.pak", {{"data.txt", "pak"}});
  std::string bytes = ReadBytes(temp / "good.pak");
  std::string badMagic = bytes;
  // One flipped bit is enough: byte 0 belongs to the magic and byte 4 to the version that follows
  // it.
  badMagic[0] ^= 1;
  std::string badVersion = bytes;
  badVersion[4] ^= 1;
  WriteBytes(temp / "m.pak", badMagic);
  WriteBytes(temp / "v.pak", badVersion);
  EXPECT_FALSE(pak->AddPakFile(temp / "m.pak"));
  EXPECT_FALSE(pak->AddPakFile(temp / "v.pak"));
  EXPECT_FALSE(pak->AddPakFile(temp / "missing.pak"));
  EXPECT_EQ(ReadWhole("data.txt"), "disk");
}

TEST_F(PakTest, DirectoryThatDoesNotFitTheArchiveIsRefused) {
  WriteBytes(temp / "b.txt", "disk");
  // The directory takes 47 bytes, so a.txt lies at 47 and b.txt at 51, ending at 59. One byte less
  // cuts only b.txt, yet the whole archive is refused, a.txt included.
  WritePak(temp / "good.pak", {{"a.txt", "aaaa"}, {"b.txt", "bbbbbbbb"}});
  std::string bytes = ReadBytes(temp / "good.pak");
  // Truncated: the last entry's data runs past the end of the file.
  WriteBytes(temp / "cut.pak", bytes.substr(0, bytes.size() - 1));
  {
    varok::test::OpenFilters filters;
    varok::test::DefaultSinkRedirect sink(temp / "log.txt");
    EXPECT_FALSE(pak->AddPakFile(temp / "cut.pak"));
    EXPECT_NE(ReadBytes(temp / "log.txt").find("[Gleam.PakInterface] error: '" + temp / "cut.pak" +
                                               "': entry 'b.txt' (8 bytes at offset 51) lies beyond the end of the "
                                               "archive (58 bytes); the archive is not used"),
              std::string::npos)
        << ReadBytes(temp / "log.txt");
  }
  // Crafted: a size that reaches far beyond the mapping.
  std::string crafted = bytes;
  size_t sizeField = 8 + 1 + 1 + 5;  // flags, length and "a.txt"
  // Directory bytes are stored scrambled, so the new value is scrambled too and reads back as
  // 0x70.
  crafted[sizeField + 3] = static_cast<char>(0x70 ^ kPakScramble);
  WriteBytes(temp / "crafted.pak", crafted);
  EXPECT_FALSE(pak->AddPakFile(temp / "crafted.pak"));
  // Cut inside a directory record.
  WriteBytes(temp / "record.pak", bytes.substr(0, 12));
  EXPECT_FALSE(pak->AddPakFile(temp / "record.pak"));
  EXPECT_FALSE(pak->IsInPak("a.txt"));
  EXPECT_EQ(ReadWhole("b.txt"), "disk");

  std::vector<PakRecord> records;
  std::string error;
  // The directory reader is also called straight on the bytes in memory, which gives the test its
  // error text without going through the log.
  EXPECT_FALSE(ReadPakDirectory(reinterpret_cast<const uint8_t*>(crafted.data()), crafted.size(), records, error));
  EXPECT_NE(error.find("'a.txt'"), std::string::npos) << error;
  EXPECT_NE(error.find("beyond the end of the archive"), std::string::npos) << error;
}

TEST_F(PakTest, DirectoryEndingWithTheFileHasAnEmptyDataArea) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(BuildPak({{"empty.txt", "", 0}}, bytes, error));
  bytes.pop_back();  // no end record: the end of the file ends the directory
  WriteBytes(temp / "e.pak", bytes);
  ASSERT_TRUE(gPakInterface->AddPakFile(temp / "e.pak"));
  EXPECT_EQ(ReadWhole("empty.txt"), "");
}

TEST_F(PakTest, LongNamesHaveNoFixedLimit) {
  std::string folder(200, 'd');
  std::string name = folder + "/" + std::string(200, 'f') + ".txt";
  WriteBytes(temp / name, "long");
  EXPECT_EQ(ReadWhole(name.c_str()), "long");
  std::string upper = PakInterface::NormalizePakPath((name + "/../" + name).c_str());
  // The name has 405 characters. The ".." removes the first file name, leaving folder, separator
  // and the whole name again: 200 + 1 + 405 = 606.
  EXPECT_EQ(upper.size(), 2 * name.size() - 200 + 1 - 5);
  PakFindData data;
  PakFindHandle h = pak->FindFirst((folder + "/*.txt").c_str(), &data);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(data.fileName, std::string(200, 'f') + ".txt");
  pak->FindClose(h);
}

TEST_F(PakTest, WithoutAPublishedInterfaceTheFunctionsUseTheCLibrary) {
  WriteBytes(temp / "plain.bin", "0123456789");
  delete gPakInterface;
  // With the pointer cleared nothing is published, so the calls below have to work on plain C
  // library streams.
  gPakInterface = nullptr;
  ASSERT_EQ(LocatePakInterface(), nullptr);
  EXPECT_EQ(PakFileOpen("missing.bin", "rb"), nullptr);
  PakFileHandle* f = PakFileOpen("plain.bin", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->entry, nullptr);
  char buffer[4];
  EXPECT_EQ(PakFileRead(buffer, 2, 2, f), 2u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // Three back from the end of ten bytes is position 7, so the next character is '7'. The position
  // has to survive the change of interface below, where '8' follows.
  EXPECT_EQ(PakFileSeek(f, -3, SEEK_END), 0);
  EXPECT_EQ(PakFileTell(f), 7);
  EXPECT_TRUE(p_FileExists("PLAIN.BIN"));
  EXPECT_EQ(p_fgetc(f), '7');

  // A handle opened before an interface was published stays usable through it.
  gPakInterface = new PakInterface();
  EXPECT_EQ(LocatePakInterface(), gPakInterface);
  EXPECT_EQ(p_fgetc(f), '8');
  EXPECT_EQ(p_ftell(f), 9);
  EXPECT_EQ(PakFileClose(f), 0);
}

TEST(PakInterfacePublishing, TheFirstInterfaceStaysPublished) {
  PakInterfaceBase* published = LocatePakInterface();
  ASSERT_NE(published, nullptr);
  {
    // A second interface comes and goes inside this block. Neither its construction nor its
    // destruction may disturb the published one.
    PakInterface second;
    EXPECT_EQ(LocatePakInterface(), published);
  }
  EXPECT_EQ(LocatePakInterface(), published);
}

}  // namespace
