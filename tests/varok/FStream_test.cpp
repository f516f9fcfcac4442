#include "src/varok/FStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/FileSystem.h"
#include "src/varok/File.h"
#include "varok/LogTestSupport.h"
#include "varok/StreamTestSupport.h"

namespace varok::test {
namespace {

using io::IFStream;
using io::OFStream;
using io::Stream;

Bytes file_bytes(const std::string& path) {
  std::string text = read_text(path);
  return Bytes(text.begin(), text.end());
}

std::string fstream_failure_text(const std::function<void()>& action) {
  try {
    action();
  } catch (const io::Failure& e) {
    return e.what();
  }
  return "<no failure>";
}

class FStreamTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return m_folder.file(name); }

 private:
  ScratchFolder m_folder;
};

TEST_F(FStreamTest, WrittenFileBeginsWithTheHeaderAndReadsBack) {
  GoldenStaticItem item;
  item.value = 0x01020304;
  {
    OFStream out(path("s.dat"));
    ASSERT_TRUE(out.is_open());
    EXPECT_EQ(out.data_start(), 21);
    out.write_string("abc");
    io::write_ptr(out, &item);
    // The destructor closes and writes what is pending.
  }
  Bytes bytes = file_bytes(path("s.dat"));
  ASSERT_GE(bytes.size(), 21u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 21), header_bytes());

  IFStream in(path("s.dat"));
  ASSERT_TRUE(in.is_open());
  EXPECT_TRUE(in.good());
  EXPECT_EQ(in.data_start(), 21);
  std::string text;
  EXPECT_TRUE(in.read_string(text));
  EXPECT_EQ(text, "abc");
  GoldenStaticItem* read = io::read_ptr<GoldenStaticItem>(in);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->value, 0x01020304u);
  delete read;
  EXPECT_TRUE(in.close());
  EXPECT_EQ(in.data_start(), 0);
  EXPECT_FALSE(in.is_open());
}

TEST_F(FStreamTest, MissingFileWithMaskZeroSetsFailureOnly) {
  IFStream in;
  in.open(path("missing.dat"), 0, 0);
  EXPECT_FALSE(in.is_open());
  EXPECT_EQ(in.state(), Stream::failbit);
  EXPECT_EQ(in.exceptions(), 0u);
  EXPECT_EQ(in.data_start(), 0);
}

TEST_F(FStreamTest, MissingFileThrowsNamingThePathAndTheSystemReason) {
  const std::string missing = path("missing.dat");
  std::string message = fstream_failure_text([&] {
    IFStream in;
    in.open(missing, 0, Stream::failbit);
  });
  EXPECT_NE(message.find(missing), std::string::npos) << message;
  EXPECT_NE(message.find(platform::error_text(ENOENT)), std::string::npos) << message;
}

TEST_F(FStreamTest, FileThatCannotBeCreatedThrowsForOutput) {
  write_text(path("plain"), "x");
  const std::string below_a_file = path("plain") + "/s.dat";
  std::string message = fstream_failure_text([&] { OFStream out(below_a_file); });
  EXPECT_NE(message.find(below_a_file), std::string::npos) << message;
  EXPECT_EQ(read_text(path("plain")), "x");
}

TEST_F(FStreamTest, OpeningClearsTheStateOfThePreviousFile) {
  { OFStream out(path("good.dat")); }
  IFStream in;
  in.open(path("missing.dat"), 0, 0);
  ASSERT_FALSE(in.ok());
  in.open(path("good.dat"), 0, Stream::default_exceptions);
  EXPECT_TRUE(in.good());
  EXPECT_EQ(in.exceptions(), Stream::default_exceptions);
  // A later failure names the file it happened in.
  EXPECT_EQ(fstream_failure_text([&] { in.read_u32(); }), "i/o error ('" + path("good.dat") + "')");
  EXPECT_EQ(in.state(), Stream::eofbit | Stream::failbit);
}

TEST_F(FStreamTest, ReopeningStartsWithEmptyObjectMaps) {
  GoldenStaticItem item;
  item.value = 7;
  OFStream out(path("a.dat"));
  io::write_ptr(out, &item);
  out.open(path("b.dat"));
  io::write_ptr(out, &item);
  out.close();
  // The second file holds the whole object, not a reference back into the first.
  EXPECT_EQ(file_bytes(path("b.dat")), file_bytes(path("a.dat")));

  IFStream in(path("a.dat"));
  GoldenStaticItem* first = io::read_ptr<GoldenStaticItem>(in);
  in.open(path("b.dat"));
  bool fresh = false;
  GoldenStaticItem* second = io::read_ptr<GoldenStaticItem>(in, nullptr, &fresh);
  EXPECT_TRUE(fresh);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(second->value, 7u);
  delete first;
  delete second;
}

TEST_F(FStreamTest, RawStreamsNeitherWriteNorReadAHeader) {
  OFStream out;
  out.set_flags(out.flags() | Stream::raw);
  out.open(path("raw.dat"));
  out.write_u32(0xAABBCCDDu);
  out.close();
  EXPECT_EQ(file_bytes(path("raw.dat")), u32le(0xAABBCCDDu));

  IFStream in;
  in.set_flags(in.flags() | Stream::raw);
  in.open(path("raw.dat"));
  EXPECT_EQ(in.read_u32(), 0xAABBCCDDu);
  EXPECT_EQ(in.data_start(), 0);
}

struct ModeCase {
  int mode;
  const char* expected;
};

TEST_F(FStreamTest, OutputModesDecideWhatHappensToAnExistingFile) {
  const ModeCase cases[] = {
      {0, "xyCDEFGH"},
      {File::trunc, "xy"},
      {File::app, "ABCDEFGHxy"},
  };
  for (const ModeCase& c : cases) {
    write_text(path("m.dat"), "ABCDEFGH");
    OFStream out;
    out.set_flags(out.flags() | Stream::raw);
    out.open(path("m.dat"), c.mode);
    out.write_bytes("xy", 2);
    out.close();
    EXPECT_EQ(read_text(path("m.dat")), c.expected) << c.mode;
  }
}

TEST_F(FStreamTest, OpenCreatingFoldersMakesTheChain) {
  const std::string deep = path("one/two/three/s.dat");
  OFStream out;
  out.open_creating_folders(deep);
  EXPECT_TRUE(out.is_open());
  out.write_u32(5);
  EXPECT_TRUE(out.commit());
  EXPECT_TRUE(out.close());
  IFStream in(deep);
  EXPECT_EQ(in.read_u32(), 5u);
}

TEST_F(FStreamTest, CloseOfANeverOpenedStreamReportsNothingWritten) {
  OFStream out;
  EXPECT_FALSE(out.close());
  EXPECT_FALSE(out.commit());
}

}  // namespace
}  // namespace varok::test
