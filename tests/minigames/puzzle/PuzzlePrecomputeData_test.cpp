#include "minigames/puzzle/PuzzlePrecomputeData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "minigames/puzzle/PuzzleFixture.h"
#include "minigames/puzzle/PuzzleSettings.h"

namespace varok::puzzle {
namespace {

using test::document;
using test::jig_element;

std::unique_ptr<PuzzleSettings> read_jig(const std::string& element) {
  auto settings = std::make_unique<PuzzleSettings>();
  settings->read(document(element), "jig");
  return settings;
}

std::vector<uint32_t> pixels(Gleam::MemoryImage& image) {
  const uint32_t* bits = image.GetBits();
  return std::vector<uint32_t>(bits, bits + static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()));
}

// The fixture's eight regions in the order a scan column by column meets them, with their boxes
// in mask cells; the K region is the one that lies in place.
TEST(PuzzlePrecomputeDataTest, CutsTheFixtureIntoItsRegionsInScanOrder) {
  for (int scale : {1, 10}) {
    SCOPED_TRACE(scale);
    test::PictureSkin skin;
    skin.add_fixture(scale);
    PuzzlePrecomputeData data;
    data.load(*read_jig(jig_element()));
    ASSERT_FALSE(data.fault()) << data.fault()->report();
    EXPECT_EQ(data.back, skin.pictures["jig/back"]);
    const struct {
      uint32_t colour;
      int x, y, width, height;
    } expected[] = {
        {test::kA, 0, 0, 2, 2}, {test::kD, 0, 2, 2, 2}, {test::kB, 2, 0, 2, 2}, {test::kA, 2, 2, 1, 1},
        {test::kFixed, 2, 3, 2, 1}, {test::kE, 3, 2, 3, 2}, {test::kC, 4, 0, 2, 2}, {test::kA, 5, 2, 1, 1},
    };
    ASSERT_EQ(data.pieces.size(), std::size(expected));
    for (size_t i = 0; i < data.pieces.size(); ++i) {
      SCOPED_TRACE(i);
      const game::lib::ImagePiece& piece = data.pieces[i];
      const auto& e = expected[i];
      EXPECT_EQ(piece.color.ToArgb(), e.colour);
      EXPECT_EQ(is_fixed_piece_colour(piece.color), e.colour == test::kFixed);
      EXPECT_EQ(piece.pos, (Point2I{e.x * scale, e.y * scale}));
      EXPECT_EQ(piece.image->Width(), e.width * scale);
      EXPECT_EQ(piece.image->Height(), e.height * scale);
      EXPECT_EQ(piece.shadow->Width(), e.width * scale);
      // A pixel of the piece's own region carries the picture's pixel, its shadow 128 / 256 of
      // its alpha in black.
      const uint32_t at = piece.image->GetBits()[0];
      if (at != 0) {
        EXPECT_EQ(at, test::picture_pixel(piece.pos.x, piece.pos.y));
        EXPECT_EQ(piece.shadow->GetBits()[0], (128u * (at >> 24) >> 8) << 24);
      }
    }
    // The E region's box holds two cells of other regions: transparent there.
    Gleam::MemoryImage& e_image = *data.pieces[5].image;
    EXPECT_EQ(e_image.GetBits()[scale * e_image.Width()], 0u) << "(3, 3) is K's";
    EXPECT_EQ(e_image.GetBits()[2 * scale], 0u) << "(5, 2) is an A of its own";
  }
}

// Data the game cannot be made from keeps a fault naming the key and the text, never an empty
// set of pieces that would count as solved.
TEST(PuzzlePrecomputeDataTest, FilesThatCannotMakeAGameAreSettingsFaults) {
  const struct {
    const char* what;
    std::map<std::string, std::string> changed;
    const char* picture_change;  // a picture of the skin replaced, or removed when not sized
    int width, height;
    const char* key;
    const char* value;
  } cases[] = {
      {"no picture", {{"image_fname", "jig/nothing"}}, nullptr, 0, 0, "jig/@image_fname", "jig/nothing"},
      {"no mask", {{"mask_fname", "jig/nothing"}}, nullptr, 0, 0, "jig/@mask_fname", "jig/nothing"},
      {"no back", {{"back_fname", ""}}, nullptr, 0, 0, "jig/@back_fname", ""},
      {"a mask of another size", {}, "jig/mask", 6, 5, "jig/@mask_fname", "jig/mask"},
      {"a back of another size", {}, "jig/back", 7, 4, "jig/@back_fname", "jig/back"},
      {"a mask all black", {}, "black", 0, 0, "jig/@mask_fname", "jig/mask"},
      {"the picture past the screen's right", {{"image_pos", "395;0"}}, nullptr, 0, 0, "jig/@image_pos", "395;0"},
      {"the picture above the screen", {{"image_pos", "10;-1"}}, nullptr, 0, 0, "jig/@image_pos", "10;-1"},
      {"no screen size", {{"screen_size", ""}}, nullptr, 0, 0, "jig/@image_pos", "100;100"},
      {"a picture all clear: no piece to take", {}, "jig/picture", 6, 4, "jig/@image_fname", "jig/picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::PictureSkin skin;
    skin.add_fixture(1);
    if (c.picture_change != nullptr && std::string(c.picture_change) == "black") {
      skin.pictures["jig/mask"] = test::blank(6, 4);
      for (int i = 0; i < 24; ++i) skin.pictures["jig/mask"]->GetBits()[i] = test::kFixed;
    } else if (c.picture_change != nullptr) {
      skin.pictures[c.picture_change] = test::blank(c.width, c.height);
    }
    PuzzlePrecomputeData data;
    data.load(*read_jig(jig_element(c.changed)));
    ASSERT_TRUE(data.fault());
    EXPECT_EQ(data.fault()->key(), c.key) << data.fault()->what();
    EXPECT_EQ(data.fault()->value(), c.value);
  }
}

// A mask of more regions than a table holds is refused before the cut; one of exactly the cap is
// cut whole.
TEST(PuzzlePrecomputeDataTest, MasksOfMorePiecesThanATableHoldsAreRefusedBeforeTheCut) {
  constexpr size_t cap = PuzzlePrecomputeData::max_pieces;
  for (const size_t regions : {cap, cap + 1}) {
    SCOPED_TRACE(regions);
    test::PictureSkin skin;
    // A row of one region over a row of one-pixel regions in alternating colours.
    const int width = static_cast<int>(regions) - 1;
    skin.pictures["jig/picture"] = test::blank(width, 2);
    // Opaque, so that every piece has a pixel to take it by.
    std::fill_n(skin.pictures["jig/picture"]->GetBits(), 2 * width, 0xFF000000u);
    skin.pictures["jig/back"] = test::blank(width, 2);
    skin.pictures["jig/mask"] = test::blank(width, 2);
    uint32_t* mask = skin.pictures["jig/mask"]->GetBits();
    for (int x = 0; x < width; ++x) {
      mask[x] = 0xFF708090u;
      mask[width + x] = x % 2 == 0 ? 0xFF102030u : 0xFF405060u;
    }
    PuzzlePrecomputeData data;
    data.load(*read_jig(jig_element({{"screen_size", "1024;300"}, {"image_pos", "0;0"}})));
    if (regions > cap) {
      ASSERT_TRUE(data.fault());
      EXPECT_EQ(data.fault()->key(), "jig/@mask_fname");
      EXPECT_NE(std::string(data.fault()->what()).find("more than 1024 regions"), std::string::npos);
      EXPECT_TRUE(data.pieces.empty());
    } else {
      EXPECT_FALSE(data.fault()) << data.fault()->what();
      EXPECT_EQ(data.pieces.size(), regions);
    }
  }
}

// The same settings loaded on other threads, several at once, and on this one give the same
// pieces pixel for pixel, in the same order, over the same shared back.
TEST(PuzzlePrecomputeDataTest, DataMadeOnOtherThreadsEqualsDataMadeHereByteForByte) {
  test::PictureSkin skin;
  skin.add_fixture(7);
  const gleam::XmlAttributesReader reader = document(jig_element());
  PuzzleSettings here_settings;
  here_settings.read(reader, "jig");
  PuzzlePrecomputeData here;
  here.load(here_settings);
  ASSERT_FALSE(here.fault());

  constexpr int kThreads = 4;
  std::vector<PuzzlePrecomputeData> there(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&reader, &data = there[static_cast<size_t>(t)]] {
      PuzzleSettings settings;
      settings.read(reader, "jig");
      data.load(settings);
    });
  for (std::thread& thread : threads) thread.join();

  for (PuzzlePrecomputeData& data : there) {
    ASSERT_FALSE(data.fault());
    EXPECT_EQ(data.back, here.back);
    ASSERT_EQ(data.pieces.size(), here.pieces.size());
    for (size_t i = 0; i < here.pieces.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(data.pieces[i].pos, here.pieces[i].pos);
      EXPECT_EQ(data.pieces[i].color, here.pieces[i].color);
      EXPECT_EQ(data.pieces[i].image->Width(), here.pieces[i].image->Width());
      EXPECT_EQ(pixels(*data.pieces[i].image), pixels(*here.pieces[i].image));
      EXPECT_EQ(pixels(*data.pieces[i].shadow), pixels(*here.pieces[i].shadow));
      EXPECT_NE(data.pieces[i].image, here.pieces[i].image) << "each load cuts pieces of its own";
    }
  }
}

}  // namespace
}  // namespace varok::puzzle
