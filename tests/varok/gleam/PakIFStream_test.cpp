/*
 * Checks reading files through a pak-aware input stream: an entry of an added pak comes before a
 * disk file of the same name, and the disk serves the rest. The tests write object-stream files,
 * pack some of them and read them back. Others read raw bytes from the buffer, or run a stream
 * past its end to see how it fails.
 */
#include "src/varok/gleam/PakIFStream.h"

#include <gtest/gtest.h>

#include "src/varok/FStream.h"
#include "support/PakFiles.h"
#include "support/TempFolder.h"

namespace {

using testing_support::FreshPakInterface;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentFolder;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using testing_support::WritePak;
using varok::gleam::PakIFStream;
using varok::io::Stream;

// An object-stream file holding a number and a text.
std::string StreamBytes(const TempFolder& temp, uint32_t number, const std::string& text) {
  {
    varok::io::OFStream out(temp / "made.bin");
    out.write_u32(number);
    out.write_string(text);
  }
  return ReadBytes(temp / "made.bin");
}

class PakIFStreamTest : public testing::Test {
 protected:
  TempFolder temp;
  // Needs temp, so it is declared after it; being destroyed first, it also ends before the folder
  // does. Relative names in the tests resolve here.
  ScopedCurrentFolder cwd{temp.path()};
  FreshPakInterface pak;
};

TEST_F(PakIFStreamTest, ReadsTheEntryOfThePakAndTheDiskFileOtherwise) {
  WritePak(temp / "main.pak", {{"data\\anim.dat", StreamBytes(temp, 7, "from pak")}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  // Same name as the pak entry but another number, so reading 7 proves that the pak was used. The
  // name opened below differs from the entry in case and slash.
  WriteBytes(temp / "data/anim.dat", StreamBytes(temp, 8, "from disk"));
  WriteBytes(temp / "data/other.dat", StreamBytes(temp, 9, "disk only"));

  PakIFStream in("Data/Anim.dat");
  ASSERT_TRUE(in.is_open());
  EXPECT_EQ(in.read_u32(), 7u);
  std::string text;
  EXPECT_TRUE(in.read_string(text));
  EXPECT_EQ(text, "from pak");

  PakIFStream other("data\\OTHER.dat");
  ASSERT_TRUE(other.is_open());
  EXPECT_EQ(other.read_u32(), 9u);
  EXPECT_TRUE(other.good());
}

TEST_F(PakIFStreamTest, MissingFileLeavesTheStreamClosedWithoutException) {
  PakIFStream in;
  EXPECT_NO_THROW(in.open("data/none.dat"));
  EXPECT_FALSE(in.is_open());
}

TEST_F(PakIFStreamTest, ShortBlockReadsNothingAndEndsAtTheEnd) {
  WritePak(temp / "main.pak", {{"raw.bin", "12345"}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  varok::gleam::PakIFStreamBuf buffer;
  buffer.open("raw.bin");
  ASSERT_TRUE(buffer.is_open());
  EXPECT_EQ(buffer.remaining(), 5);
  char bytes[8] = {};
  // Asking for 8 bytes with 5 left returns 0, not 5, and still moves the position to the end.
  EXPECT_EQ(buffer.sgetn(bytes, 8), 0);
  EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 5);
  EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::end), 5);
  EXPECT_EQ(buffer.pubseekoff(-2, std::ios_base::end), 3);
  EXPECT_EQ(buffer.sgetn(bytes, 2), 2);
  EXPECT_EQ(std::string(bytes, 2), "45");
  EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
  // Seeking to an absolute position is refused, even to 0; the offsets above are the way to move.
  EXPECT_EQ(buffer.pubseekpos(0), std::streampos(-1));
}

TEST_F(PakIFStreamTest, ReadPastTheEndFailsTheObjectStream) {
  WritePak(temp / "main.pak", {{"short.dat", StreamBytes(temp, 1, "")}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  PakIFStream in("short.dat");
  ASSERT_TRUE(in.is_open());
  // Without exceptions a failed read shows in the stream's state, which the checks below need.
  in.set_exceptions(0);
  EXPECT_EQ(in.read_u32(), 1u);
  // Takes the four-byte length of the empty text, the last data in the file; the next read runs
  // past the end.
  in.read_u32();
  in.read_u64();
  EXPECT_FALSE(in.ok());
  EXPECT_TRUE(in.state() & Stream::eofbit);
}

TEST_F(PakIFStreamTest, CountsBeyondTheBytesLeftAreRefusedBeforeAllocating) {
  std::string bytes = StreamBytes(temp, 0, "");
  bytes.resize(bytes.size() - 4);  // keep the header and the number
  // Little-endian 0x7FFFFFF0, or 2147483632, with no text bytes after it.
  bytes += std::string("\xF0\xFF\xFF\x7F", 4);  // a string length of two gigabytes
  WritePak(temp / "main.pak", {{"huge.dat", bytes}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  PakIFStream in("huge.dat");
  ASSERT_TRUE(in.is_open());
  in.set_exceptions(0);
  in.read_u32();
  std::string text;
  EXPECT_FALSE(in.read_string(text));
  EXPECT_TRUE(text.empty());
}

}  // namespace
