#include "src/varok/FileBuf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "src/varok/Error.h"
#include "src/varok/MemBuf.h"
#include "varok/StreamTestSupport.h"

namespace varok::test {
namespace {

using io::FileBuf;
using io::IStream;
using io::OStream;
using io::Stream;

constexpr int in_binary = AbstractFile::in | AbstractFile::binary;
constexpr int out_binary = AbstractFile::out | AbstractFile::trunc | AbstractFile::binary;

class FileBufTest : public ::testing::Test {
 protected:
  FileBufTest() {
    std::random_device random;
    m_folder = std::filesystem::temp_directory_path() /
               ("varok_filebuf_test_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_folder);
  }
  ~FileBufTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  std::string path(const std::string& name) const { return (m_folder / name).string(); }
  void put(const std::string& name, const Bytes& bytes) const {
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    return Bytes(s.begin(), s.end());
  }

 private:
  std::filesystem::path m_folder;
};

// A graph large enough that the lengths of early objects are filled in after their bytes left
// the buffer.
PtrRefsHandle<Node> big_graph() {
  auto root = make_refs<Node>();
  root->name = "root";
  for (int i = 0; i < 300; ++i) {
    auto child = make_refs<Node>();
    child->name = "child number " + std::to_string(i);
    child->values.assign(static_cast<size_t>(i % 7), i);
    child->parent = root.get();
    if (!root->children.empty()) child->next = root->children.back();
    root->children.push_back(child);
  }
  return root;
}

TEST_F(FileBufTest, WriteOnlyRefusesToReadAndReadOnlyToWrite) {
  FileBuf out(path("a"), out_binary);
  ASSERT_TRUE(out.is_open());
  EXPECT_EQ(out.sgetc(), std::char_traits<char>::eof());
  EXPECT_EQ(out.sputc('x'), 'x');
  ASSERT_TRUE(out.close());

  FileBuf in(path("a"), in_binary);
  EXPECT_EQ(in.sputc('y'), std::char_traits<char>::eof());
  EXPECT_EQ(in.sbumpc(), 'x');
  EXPECT_EQ(in.sgetc(), std::char_traits<char>::eof());
}

TEST_F(FileBufTest, TellWhileReadingIsThePositionOfTheNextByte) {
  put("b", text("0123456789"));
  FileBuf in(path("b"), in_binary);
  EXPECT_EQ(in.sbumpc(), '0');
  EXPECT_EQ(in.sbumpc(), '1');
  EXPECT_EQ(in.pubseekoff(0, std::ios_base::cur, std::ios_base::in), 2);
  EXPECT_EQ(in.remaining(), 8);
  EXPECT_EQ(in.pubseekoff(3, std::ios_base::cur, std::ios_base::in), 5);
  EXPECT_EQ(in.sbumpc(), '5');
  EXPECT_EQ(in.pubseekpos(1, std::ios_base::in), 1);
  EXPECT_EQ(in.sbumpc(), '1');
  EXPECT_EQ(in.pubseekoff(-1, std::ios_base::end, std::ios_base::in), 9);
  EXPECT_EQ(in.sbumpc(), '9');
  EXPECT_EQ(in.remaining(), 0);
}

TEST_F(FileBufTest, PutBackAtTheStartOfTheBuffer) {
  put("c", text("ab"));
  FileBuf in(path("c"), in_binary);
  EXPECT_EQ(in.sbumpc(), 'a');
  EXPECT_EQ(in.sungetc(), 'a');
  EXPECT_EQ(in.sbumpc(), 'a');
  ASSERT_EQ(in.pubseekpos(0, std::ios_base::in), 0);
  EXPECT_EQ(in.sgetc(), 'a');  // refilled: the read area starts at the buffer
  EXPECT_EQ(in.sputbackc('z'), 'z');
  EXPECT_EQ(in.sbumpc(), 'z');
  EXPECT_EQ(in.sbumpc(), 'a');
  EXPECT_EQ(in.sbumpc(), 'b');
}

TEST_F(FileBufTest, ObjectStreamInAFileHasTheBytesOfTheSameStreamInMemory) {
  PtrRefsHandle<Node> root = big_graph();
  Bytes in_memory = write_stream([&](OStream& out) { io::write_value(out, root); });
  ASSERT_GT(in_memory.size(), 3 * AbstractFile::page_size);

  for (std::streamsize buffer_size : {std::streamsize(0), std::streamsize(16), std::streamsize(-1)}) {
    SCOPED_TRACE(buffer_size);
    char small[16];
    {
      FileBuf file(path("graph"), out_binary);
      if (buffer_size == 0) file.pubsetbuf(nullptr, 0);
      if (buffer_size == 16) file.pubsetbuf(small, 16);
      OStream out(&file);
      out.write_header();
      io::write_value(out, root);
      EXPECT_TRUE(out.good());
    }
    EXPECT_EQ(get("graph"), in_memory);

    FileBuf file(path("graph"), in_binary);
    if (buffer_size == 16) file.pubsetbuf(small, 16);
    IStream in(&file);
    in.read_header();
    PtrRefsHandle<Node> copy;
    io::read_value(in, copy);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->children.size(), 300u);
    EXPECT_EQ(copy->children[299]->name, "child number 299");
    EXPECT_EQ(copy->children[299]->next.get(), copy->children[298].get());
    EXPECT_EQ(in.bytes_left(), 0);
  }
}

TEST_F(FileBufTest, FailureOnAFileStreamNamesThePath) {
  put("short", header_bytes() + u32le(2));
  FileBuf file(path("short"), in_binary);
  IStream in(&file);
  in.read_header();
  try {
    in.read_object();
    FAIL() << "no exception";
  } catch (const io::Failure& e) {
    EXPECT_EQ(std::string(e.what()), "i/o error ('" + path("short") + "')");
  }
}

TEST_F(FileBufTest, CountsAreCheckedAgainstTheFile) {
  put("count", u32le(1000) + text("abc"));
  FileBuf file(path("count"), in_binary);
  IStream in(&file);
  std::string s;
  try {
    in.read_string(s);
    FAIL() << "no exception";
  } catch (const io::Failure& e) {
    EXPECT_EQ(std::string(e.what()),
              "String of 1000 bytes exceeds the 3 bytes left ('" + path("count") + "')");
  }
}

TEST_F(FileBufTest, UnopenedBufferRefusesEverything) {
  FileBuf none;
  EXPECT_FALSE(none.is_open());
  EXPECT_EQ(none.open(path("missing/none"), in_binary), nullptr);
  EXPECT_EQ(none.sgetc(), std::char_traits<char>::eof());
  EXPECT_EQ(none.sputc('a'), std::char_traits<char>::eof());
  EXPECT_EQ(none.pubseekpos(0, std::ios_base::in), -1);
  EXPECT_EQ(none.remaining(), -1);
  EXPECT_NE(none.error_info(), nullptr);
}

}  // namespace
}  // namespace varok::test
