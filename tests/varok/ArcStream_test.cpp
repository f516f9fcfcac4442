/*
 * Checks an input stream that opens a file by path, reads its header and then serves strings and
 * objects from it. The fixture writes real stream files into a scratch folder, and the tests read
 * them back through IArcStream. Much of the checking concerns failed opens: which exception mask
 * applies, what the state becomes and whether a buffer remains. Reopening one stream on another
 * file must leave nothing of the first behind.
 */
#include "src/varok/ArcStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/FileSystem.h"
#include "src/varok/FStream.h"
#include "varok/LogTestSupport.h"
#include "varok/StreamTestSupport.h"

namespace varok::test {
namespace {

using io::IArcStream;
using io::Stream;

// Gives each test its own folder and one item that is written again with different values. Its
// unchanged address is what makes the object keys of two files collide.
class ArcStreamTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return m_folder.file(name); }
  // A stream file holding the text and one object; every file holds the same object, so
  // every file gives it the same key.
  void put(const std::string& name, const std::string& text, uint32_t value) {
    m_item.value = value;
    io::OFStream out(path(name));
    out.write_string(text);
    io::write_ptr(out, &m_item);
  }
  void put_bytes(const std::string& name, const Bytes& bytes) const {
    write_text(path(name), std::string(bytes.begin(), bytes.end()));
  }

 private:
  ScratchFolder m_folder;
  GoldenStaticItem m_item;
};

TEST_F(ArcStreamTest, ManagerServesPlainFilesAndNothingForMissingOnes) {
  put("a.dat", "a", 1);
  EXPECT_NE(ArcFormatsManager::instance().open(path("a.dat")), nullptr);
  // The optional second argument receives the system's error code, since the null result alone
  // does not tell why the open failed.
  uint32_t error = 0;
  EXPECT_EQ(ArcFormatsManager::instance().open(path("missing.dat"), &error), nullptr);
  EXPECT_EQ(error, static_cast<uint32_t>(ENOENT));
}

TEST_F(ArcStreamTest, NewStreamHoldsNoBuffer) {
  IArcStream in;
  EXPECT_FALSE(in.has_buffer());
  // Without a buffer the stream starts with badbit set, so a mask holding badbit makes the lack of
  // a buffer an exception.
  EXPECT_EQ(in.state(), Stream::badbit);
}

TEST_F(ArcStreamTest, OpenReadsTheHeaderWhateverTheMode) {
  put("a.dat", "text", 42);
  // The mode is no more than a hint for this input stream: were trunc honoured, the file would be
  // emptied and the reads below would fail.
  for (int mode : {0, File::out | File::trunc, File::app}) {
    IArcStream in;
    in.open(path("a.dat"), mode);
    ASSERT_TRUE(in.has_buffer());
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.data_start(), 21);
    std::string text;
    in.read_string(text);
    EXPECT_EQ(text, "text");
    GoldenStaticItem* item = io::read_ptr<GoldenStaticItem>(in);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->value, 42u);
    delete item;
  }
}

TEST_F(ArcStreamTest, MissingFileThrowsNamingThePathWhenTheMaskHoldsNoBuffer) {
  const std::string missing = path("profiles.dat");
  IArcStream in;
  std::string message = failure_text([&] {
    // The third argument is the exception mask the stream is to have from this open on. With
    // badbit in it, the missing buffer throws, and the text carries both the path and the system's
    // reason.
    in.open(missing, 0, Stream::badbit | Stream::failbit | Stream::objectbit);
  });
  EXPECT_NE(message.find(missing), std::string::npos) << message;
  EXPECT_NE(message.find(platform::error_text(ENOENT)), std::string::npos) << message;
  EXPECT_FALSE(in.has_buffer());
}

TEST_F(ArcStreamTest, MaskInForceBeforeTheOpenDecidesFirst) {
  IArcStream in;
  // Passing 0 does not silence this open, because the default mask still holds when the buffer
  // turns out to be missing. The throw comes before the new mask is stored, so exceptions()
  // remains the default.
  std::string message = failure_text([&] { in.open(path("missing.dat"), 0, 0); });
  EXPECT_NE(message.find(path("missing.dat")), std::string::npos) << message;
  EXPECT_EQ(in.exceptions(), Stream::default_exceptions);
}

TEST_F(ArcStreamTest, MissingFileWithoutTheNoBufferBitSetsFailure) {
  IArcStream in;
  // With the old mask cleared, the missing buffer itself passes quietly; the failbit set
  // afterwards is what throws under the new mask.
  in.set_exceptions(0);
  std::string message = failure_text([&] { in.open(path("missing.dat"), 0, Stream::failbit); });
  EXPECT_NE(message.find(path("missing.dat")), std::string::npos) << message;

  IArcStream quiet;
  quiet.set_exceptions(0);
  quiet.open(path("missing.dat"), 0, 0);
  // With both masks empty nothing throws, and the caller has to look at the state to learn of the
  // failure.
  EXPECT_EQ(quiet.state(), Stream::badbit | Stream::failbit);
}

TEST_F(ArcStreamTest, SecondFileReplacesTheFirstAndItsObjectKeys) {
  put("a.dat", "a", 1);
  put("b.dat", "b", 2);
  IArcStream in;
  in.open(path("a.dat"));
  std::string text;
  in.read_string(text);
  GoldenStaticItem* first = io::read_ptr<GoldenStaticItem>(in);

  // The stream is reused without being closed, so the open itself has to drop the old buffer and
  // the table of objects already read.
  in.open(path("b.dat"));
  in.read_string(text);
  EXPECT_EQ(text, "b");
  bool fresh = false;
  GoldenStaticItem* second = io::read_ptr<GoldenStaticItem>(in, nullptr, &fresh);
  // A key kept from the first file would make the second a reference back to its object.
  EXPECT_TRUE(fresh);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->value, 2u);
  delete first;
  delete second;

  in.set_exceptions(0);
  // A failed open does not fall back to b.dat: the previous buffer is gone as well.
  in.open(path("missing.dat"), 0, 0);
  EXPECT_FALSE(in.has_buffer());
}

TEST_F(ArcStreamTest, DamagedCountEndsInAFailureBeforeAnyAllocation) {
  // The count claims 4294967040 characters while three follow. It must be held against what the
  // file can still supply, or the string would try to grow to nearly 4 GB before the first read
  // fails.
  put_bytes("bad.dat", header_bytes() + u32le(0xFFFFFF00u) + text("abc"));
  IArcStream in;
  in.open(path("bad.dat"));
  std::string read;
  std::string message = failure_text([&] { in.read_string(read); });
  EXPECT_NE(message.find("exceeds"), std::string::npos) << message;
  EXPECT_TRUE(read.empty());
}

}  // namespace
}  // namespace varok::test
