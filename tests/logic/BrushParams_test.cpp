#include "logic/BrushParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LogCapture.h"
#include "LogicTestSupport.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace varok::game::lib {
namespace {

using game::logic::test::Bytes;
using game::logic::test::LogCapture;
using game::logic::test::read_back;
using game::logic::test::written;

int mask_alpha(const BrushMask& mask, int x, int y) {
  for (const BrushMaskEntry& e : mask.entries()) {
    if (e.x == x && e.y == y) return e.alpha;
  }
  return -1;
}

TEST(BrushMaskTest, ASoftBrushOfSizeTen) {
  const auto mask = BrushMask::create({10, 255, 5});
  EXPECT_EQ(mask_alpha(*mask, 0, 0), 255);
  EXPECT_EQ(mask_alpha(*mask, 4, 0), 91);  // 255 x (1 - 0.8^2), truncated
  EXPECT_EQ(mask_alpha(*mask, 0, -4), 91);
  EXPECT_EQ(mask_alpha(*mask, 5, 0), -1);  // 0 at the edge: absent
  EXPECT_EQ(mask_alpha(*mask, 6, 0), -1);
  for (size_t i = 0; i < mask->entries().size(); ++i) {
    const BrushMaskEntry& e = mask->entries()[i];
    EXPECT_LT(std::sqrt(static_cast<float>(e.x * e.x + e.y * e.y)), 5.0f);
    EXPECT_GE(e.alpha, 1);
    EXPECT_LE(e.alpha, 255);
    if (i > 0) {
      const BrushMaskEntry& p = mask->entries()[i - 1];
      EXPECT_TRUE(p.x < e.x || (p.x == e.x && p.y < e.y)) << i;
    }
  }
  EXPECT_EQ(BrushMask::create({0, 200, 0})->entries(), (std::vector<BrushMaskEntry>{{0, 0, 200}}));
  EXPECT_TRUE(BrushMask::create({10, 0.5f, 5})->entries().empty());
}

// A size from a damaged stroke file or skin would make the mask reserve (2r + 1)^2 entries.
TEST(BrushMaskTest, UnusableSizesAreRefused) {
  const float sizes[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1,
                         4097, 3e9f};
  for (float size : sizes) {
    LogCapture log;
    EXPECT_TRUE(BrushMask::create({size, 255, 1})->entries().empty()) << size;
    EXPECT_TRUE(log.has("EXPECT: brush size out of range")) << size;
  }
  EXPECT_TRUE(BrushParams::size_usable(4096));
}

// Bytes of Python's struct.pack("<Bf", 0, 10), ("<Bff", 1, 10, 128), ("<Bfff", 2, 10, 128, 3).
TEST(BrushParamsTest, RecordsOfEveryVersion) {
  struct Case {
    Bytes bytes;
    BrushParams read;
  };
  const Case cases[] = {
      {Bytes("\x00\x00\x00\x20\x41", 5), {10, 255, 5}},
      {Bytes("\x01\x00\x00\x20\x41\x00\x00\x00\x43", 9), {10, 128, 5}},
      {Bytes("\x02\x00\x00\x20\x41\x00\x00\x00\x43\x00\x00\x40\x40", 13), {10, 128, 3}},
  };
  for (const Case& c : cases) {
    BrushParams p;
    ASSERT_TRUE(read_back(c.bytes, [&](io::IStream& in) { p.read(in); }));
    EXPECT_EQ(p, c.read) << int(c.bytes[0]);
  }
  EXPECT_EQ(written([&](io::OStream& out) { cases[2].read.write(out); }), cases[2].bytes);
  BrushParams scaled{10, 128, 3};
  scaled.scale(2);
  EXPECT_EQ(scaled, (BrushParams{20, 128, 6}));
}

// The skin's texts, as the program's skin gives them to the bounded readers.
class BrushSkin : public gleam::SkinAccess {
 public:
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return path == "brush" && attribute == "size";
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    return value_exist(path, attribute) ? size : fallback;
  }
  std::string size = "12";
  // Each file's key is reported once.
  std::string file = "brush_skin.xml";

 protected:
  std::string value_file() const override { return file; }
};

// A skin's brush size is read as every bounded number is: NaN, an infinity or no number is
// reported with the file and the key and taken at the nearer end of a brush that paints.
TEST(BrushParamsTest, FromASkinAndFromAFile) {
  BrushSkin skin;
  BrushParams p{1, 2, 3};
  EXPECT_FALSE(p.read_skin(skin, "other"));
  EXPECT_EQ(p, (BrushParams{1, 2, 3}));
  EXPECT_TRUE(p.read_skin(skin, "brush"));
  EXPECT_EQ(p, (BrushParams{12, 255, 6}));
  const std::pair<const char*, float> damaged[] = {{"nan", 1.0f}, {"inf", BrushParams::kMaxSize}, {"-inf", 1.0f},
                                                   {"abc", 1.0f}, {"0", 1.0f}};
  for (const auto& [text, size] : damaged) {
    SCOPED_TRACE(text);
    skin.size = text;
    skin.file = std::string("brush_skin_") + text + ".xml";
    LogCapture log;
    EXPECT_TRUE(p.read_skin(skin, "brush"));
    EXPECT_EQ(p.size, size);
    EXPECT_EQ(p.smooth_len, size * 0.5f);
    EXPECT_TRUE(log.has("brush/@size in " + skin.file)) << log.text();
  }
  p = BrushParams{12, 255, 6};

  testing_support::TempFolder folder;
  const std::string file = folder / "b.xml";
  varok::test::write_text(file, "<root><a size=\"8\" alpha_max=\"100\"/><b alpha_max=\"1\"/><c size=\"1e9\"/></root>");
  EXPECT_TRUE(p.read_xml(file, "a"));
  EXPECT_EQ(p, (BrushParams{8, 100, 4}));
  EXPECT_FALSE(p.read_xml(file, "b"));
  EXPECT_FALSE(p.read_xml(folder / "missing.xml", "a"));
  LogCapture log;
  EXPECT_FALSE(p.read_xml(file, "c"));
  EXPECT_EQ(p, (BrushParams{8, 100, 4}));

  // The alpha is a byte and the soft edge no longer than the largest brush: past either end, or
  // no number, the document's brush is refused with its key and the old one kept.
  varok::test::write_text(file, "<root><d size=\"8\" alpha_max=\"300\"/><e size=\"8\" smooth_len=\"nan\"/>"
                                "<f size=\"8\" alpha_max=\"-1\"/><g size=\"6\" alpha_max=\"255\" smooth_len=\"4096\"/></root>");
  for (const char* refused : {"d", "e", "f"}) {
    SCOPED_TRACE(refused);
    LogCapture refusal;
    EXPECT_FALSE(p.read_xml(file, refused));
    EXPECT_EQ(p, (BrushParams{8, 100, 4}));
    EXPECT_TRUE(refusal.has(std::string(refused) + "/@")) << refusal.text();
  }
  EXPECT_TRUE(p.read_xml(file, "g"));
  EXPECT_EQ(p, (BrushParams{6, 255, 4096}));
}

// A brush's size has two ends in a document and in a saved stroke: past the greatest size the
// document's brush is refused naming the key, and a saved one fails the read as damaged.
TEST(BrushParamsTest, TheSizeHasTwoEndsInADocumentAndInAStroke) {
  testing_support::TempFolder folder;
  const std::string file = folder / "b.xml";
  varok::test::write_text(file, "<root><a size=\"4096\"/><b size=\"4097\"/><c size=\"-1\"/><d size=\"nan\"/></root>");
  BrushParams p{8, 100, 4};
  EXPECT_TRUE(p.read_xml(file, "a"));
  EXPECT_EQ(p.size, 4096.0f);
  for (const char* refused : {"b", "c", "d"}) {
    SCOPED_TRACE(refused);
    LogCapture refusal;
    EXPECT_FALSE(p.read_xml(file, refused));
    EXPECT_TRUE(refusal.has(std::string(refused) + "/@size")) << refusal.text();
    EXPECT_EQ(p.size, 4096.0f);
  }

  const Bytes stroke = written([](io::OStream& out) { BrushParams{12, 200, 6}.write(out); });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    size_t at;
    float value;
    bool ok;
  } cases[] = {{1, 4096, true},  {1, 0, true},     {1, 4097, false}, {1, nan, false}, {1, -1, false},
               {5, 255, true},   {5, 256, false},  {5, nan, false},  {9, 4096, true}, {9, 1e30f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " " << c.value);
    BrushParams back{1, 2, 3};
    const bool ok = read_back(game::logic::test::with_word(stroke, c.at, game::logic::test::float_bits(c.value)),
                              [&](io::IStream& in) { back.read(in); });
    EXPECT_EQ(ok, c.ok);
    if (!ok) EXPECT_EQ(back, (BrushParams{1, 2, 3}));
  }
}

}  // namespace
}  // namespace varok::game::lib
