/*
 * Checks the step that turns a pipe picture and its two masks into loose pieces with joint marks.
 * Small pictures are spelled out as rows of letters and put in an in-memory skin; settings read
 * from a short document name them, and a load leaves its result in the data object as templates, a
 * fault, or both. The mark finder is first tried alone on single pieces, then the whole load on a
 * four-piece pipe, on pictures that must be refused, at the size limits and on several threads at
 * once. The skin has to be filled before a load, since the load takes its pictures from there.
 */
#include "minigames/pipe_move/PipeMovePrecomputeData.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "minigames/puzzle/PuzzleFixture.h"

namespace varok::pipe_move {
namespace {

using puzzle::test::blank;
using puzzle::test::PictureSkin;

// White, black and grey serve as regions of the cutting mask, white for the begin and black for
// the end. Red and green line joints in the marking mask, and blue does both jobs, as a loose
// region in one mask and a joint line in the other.
constexpr uint32_t kRed = 0xFFE00000u, kGreen = 0xFF00E000u, kBlue = 0xFF0000E0u;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kLoose = 0xFF808080u;

// A letter with no case of its own, '.' among them, gives 0, which is clear black. In a cutting
// mask that is still a region, as the board-size test relies on.
uint32_t letter_colour(char c) {
  switch (c) {
    case 'r': return kRed;
    case 'g': return kGreen;
    case 'b': return kBlue;
    case 'W': return kWhite;
    case 'K': return kBlack;
    case 'L': return kLoose;
    case '#': return 0xFF336699u;
    case 'z': return 0x00E00000u;  // red's colour, transparent
    default: return 0;
  }
}

// One letter a pixel, placed with its top-left corner at `at` in a picture as large as needed.
std::shared_ptr<Gleam::MemoryImage> picture(const std::vector<std::string>& rows, Point2I at = {}) {
  // The first row sets the width, so there must be at least one row and no row may be longer than
  // the first. With `at` = {2, 1} a row of four letters makes a picture 6 wide, and its last
  // letter lands at index 1 * 6 + 3 + 2 = 11.
  const int width = static_cast<int>(rows[0].size()) + at.x;
  auto image = blank(width, static_cast<int>(rows.size()) + at.y);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      image->GetBits()[(y + static_cast<size_t>(at.y)) * static_cast<size_t>(width) + x + static_cast<size_t>(at.x)] =
          letter_colour(rows[y][x]);
  // The pixels were written straight through the pointer, so the image has to be told that they
  // changed.
  image->MarkBitsChanged();
  return image;
}

// Both ends belong to the line, and they count from the piece's own corner rather than the mask's:
// {3, 0} to {3, 2} is three pixels.
ConnectionMark mark(Point2I start, Point2I end, Point2I normal, uint32_t colour) {
  return {start, end, normal, Gleam::Color(colour)};
}

// A piece ('#' solid, '.' clear) with its marking-mask pixels, the piece lying at (2, 1) of the
// mask: the marks found, in the order a scan column by column meets them.
TEST(FinderElementConnectionsTest, MarksAndTheirNormalsOnSmallPieces) {
  // The bounding box of the touching pixels of one colour decides the line: taller than wide is
  // vertical, otherwise horizontal, so a single pixel is horizontal. The normal points to the side
  // where the piece ends. In "touching lines" the box runs from (0, 0) to (2, 1), so the mark is
  // horizontal, and it lies on the bottom row because the piece ends below it. With solid pixels
  // on both sides the right side wins for a vertical line.
  const struct {
    const char* what;
    std::vector<std::string> piece, marking;
    std::vector<ConnectionMark> marks;
  } cases[] = {
      {"a straight joint on the right", {"####", "####", "####"}, {"...r", "...r", "...r"},
       {mark({3, 0}, {3, 2}, {1, 0}, kRed)}},
      {"a straight joint on top", {"###", "###"}, {"ggg", "..."}, {mark({0, 0}, {2, 0}, {0, -1}, kGreen)}},
      {"an elbow", {"##..", "##..", "####", "####"}, {"gg..", "....", "...r", "...r"},
       {mark({0, 0}, {1, 0}, {0, -1}, kGreen), mark({3, 2}, {3, 3}, {1, 0}, kRed)}},
      {"three joints", {"#####", "#####", "#####"}, {"r...g", "r...g", "rbbbg"},
       {mark({0, 0}, {0, 2}, {-1, 0}, kRed), mark({1, 2}, {3, 2}, {0, 1}, kBlue),
        mark({4, 0}, {4, 2}, {1, 0}, kGreen)}},
      {"touching lines of one colour are one mark", {"###", "###"}, {"r..", "rrr"},
       {mark({0, 1}, {2, 1}, {0, 1}, kRed)}},
      {"a line two pixels thick along its box", {"###", "###", "###"}, {"...", "rrr", "rrr"},
       {mark({0, 2}, {2, 2}, {0, 1}, kRed)}},
      {"a single pixel is a horizontal line", {"###", "###"}, {"...", ".r."}, {mark({1, 1}, {1, 1}, {0, 1}, kRed)}},
      {"a line inside the piece takes the second side", {"###", "###", "###"}, {".r.", ".r.", ".r."},
       {mark({1, 0}, {1, 2}, {1, 0}, kRed)}},
      {"clear pixels of the piece hold no mark", {"#.#", "###"}, {"rrr", "..."},
       {mark({0, 0}, {0, 0}, {0, -1}, kRed), mark({2, 0}, {2, 0}, {0, -1}, kRed)}},
      {"a clear mask pixel starts nothing", {"###", "###"}, {"zzz", "..."}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The piece picture starts at its own corner while the mask carries the margin of {2, 1}. A
    // finder that left out the offset would read the wrong mask pixels, and one that left it in
    // its result would report marks shifted by it.
    const FinderElementConnections finder(picture(c.piece), {2, 1}, picture(c.marking, {2, 1}));
    EXPECT_EQ(finder.connections(), c.marks);
  }
}

// The pipe of the tests: begin, two loose pieces and end in a row, each joint lined by one
// colour on both sides.
struct PipeFixture {
  // Pieces are two columns wide: begin at 0, loose ones at 2 and 4, end at 6. Each line colour
  // covers the last column of one piece and the first of the next, red at 1 and 2, so cutting
  // leaves a matching line on either side of the joint.
  PictureSkin skin;
  PipeFixture() {
    // The settings have no key for the background: it is found by this name under the graphics
    // folder, while the other three names come from the document.
    skin.pictures["pm/background"] = blank(8, 2);
    skin.pictures["pm/pipe.png"] = picture({"########", "########"});
    skin.pictures["pm/cut.png"] = picture({"WWLLbbKK", "WWLLbbKK"});
    skin.pictures["pm/mark.png"] = picture({".rrggbb.", ".rrggbb."});
  }
};

// Holds the keys the settings refuse to go without, such as the times, the mover's numbers and one
// creation zone, besides those the cut needs. The entry and its graphics folder are both called
// "pm", so a fault key "pm/@pipe_relative_path" starts with the entry's name and a picture
// "pm/pipe.png" with the folder's.
std::unique_ptr<PipeMoveSettings> read_move() {
  auto settings = std::make_unique<PipeMoveSettings>();
  settings->read(puzzle::test::document(
                     "<pm graphics_dir=\"pm\" visible_pixel_alpha=\"10\" attaching_time=\"0.5\" "
                     "pipe_relative_path=\"pipe.png\" "
                     "cutting_mask_relative_path=\"cut.png\" marking_mask_relative_path=\"mark.png\" "
                     "element_shadow_alpha=\"128\">"
                     "<element color_change_time=\"1\"><shift_mover_params accel_abs=\"400\" speed_max_abs=\"100\" "
                     "back_accel_abs=\"400\"/></element>"
                     "<elements_creation_zone_0 position=\"0;0\" dimensions=\"100;100\"/></pm>"),
                 "pm");
  return settings;
}

TEST(PipeMovePrecomputeDataTest, CutsThePipeAndFindsEachPiecesMarks) {
  PipeFixture fixture;
  PipeMovePrecomputeData data;
  // The settings live only until the end of this statement, so whatever is checked below has to be
  // held by the data itself.
  data.load(*read_move());
  ASSERT_FALSE(data.fault()) << data.fault()->report();
  EXPECT_EQ(data.background, fixture.skin.pictures["pm/background"]);
  // The second piece starts at mask column 2, so its red line there becomes column 0 with a normal
  // to the left, and its green line at column 3 becomes column 1 with a normal to the right.
  const struct {
    uint32_t colour;
    Point2I pos;
    std::vector<ConnectionMark> marks;
  } expected[] = {
      {kWhite, {0, 0}, {mark({1, 0}, {1, 1}, {1, 0}, kRed)}},
      {kLoose, {2, 0}, {mark({0, 0}, {0, 1}, {-1, 0}, kRed), mark({1, 0}, {1, 1}, {1, 0}, kGreen)}},
      {kBlue, {4, 0}, {mark({0, 0}, {0, 1}, {-1, 0}, kGreen), mark({1, 0}, {1, 1}, {1, 0}, kBlue)}},
      {kBlack, {6, 0}, {mark({0, 0}, {0, 1}, {-1, 0}, kBlue)}},
  };
  ASSERT_EQ(data.templates.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data.templates[i].piece.color.ToArgb(), expected[i].colour);
    EXPECT_EQ(data.templates[i].piece.pos, expected[i].pos);
    EXPECT_EQ(data.templates[i].marks, expected[i].marks);
  }
  EXPECT_TRUE(is_begin_colour(data.templates[0].piece.color));
  EXPECT_TRUE(is_end_colour(data.templates[3].piece.color));
  EXPECT_FALSE(is_end_colour(Gleam::Color(0, 0, 0, 0))) << "a clear black region is a loose piece";
}

// Pictures the game cannot be made from keep a fault naming the key and the text.
TEST(PipeMovePrecomputeDataTest, PicturesThatCannotMakeAGameAreSettingsFaults) {
  // Each case spoils one picture and leaves the others as the fixture made them. In ".rrggb.." the
  // blue at column 5 has no blue at column 6 to meet; in ".r.ggbb." the begin's red is two pixels
  // long and its partner's one. "WWKKLLbb" puts the end at column 2, so the red line joins begin
  // and end directly.
  const struct {
    const char* what;
    const char* picture;  // replaced, or removed when the rows are empty
    std::vector<std::string> rows;
    const char* key;
  } cases[] = {
      {"no pipe picture", "pm/pipe.png", {}, "pm/@pipe_relative_path"},
      {"no cutting mask", "pm/cut.png", {}, "pm/@cutting_mask_relative_path"},
      {"no marking mask", "pm/mark.png", {}, "pm/@marking_mask_relative_path"},
      {"a cutting mask of another size", "pm/cut.png", {"WWLLKK", "WWLLKK"}, "pm/@cutting_mask_relative_path"},
      {"a marking mask of another size", "pm/mark.png", {"........"}, "pm/@marking_mask_relative_path"},
      {"no begin", "pm/cut.png", {"LLLLbbKK", "LLLLbbKK"}, "pm/@cutting_mask_relative_path"},
      {"no end", "pm/cut.png", {"WWLLbbbb", "WWLLbbbb"}, "pm/@cutting_mask_relative_path"},
      {"a line without partner", "pm/mark.png", {".rrggb..", ".rrggb.."}, "pm/@marking_mask_relative_path"},
      {"lines of unequal length", "pm/mark.png", {".rrggbb.", ".r.ggbb."}, "pm/@marking_mask_relative_path"},
      {"partners of other colours", "pm/mark.png", {".rrggbr.", ".rrggbr."}, "pm/@marking_mask_relative_path"},
      {"no marks: whole before a move", "pm/mark.png", {"........", "........"}, "pm/@marking_mask_relative_path"},
      {"a begin piece without its mark", "pm/mark.png", {"...ggbb.", "...ggbb."}, "pm/@marking_mask_relative_path"},
      {"the begin meeting the end, a joint no loose piece closes", "pm/cut.png", {"WWKKLLbb", "WWKKLLbb"},
       "pm/@cutting_mask_relative_path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PipeFixture fixture;
    // The fixture is built anew for every case, so a picture erased or replaced here does not
    // carry over to the next.
    if (c.rows.empty())
      fixture.skin.pictures.erase(c.picture);
    else
      fixture.skin.pictures[c.picture] = picture(c.rows);
    PipeMovePrecomputeData data;
    data.load(*read_move());
    ASSERT_TRUE(data.fault());
    EXPECT_EQ(data.fault()->key(), c.key) << data.fault()->what();
  }
}

// A pipe picture wider than the window, its masks alike and marked as a playable pipe, is refused
// under the picture's key, its size named.
TEST(PipeMovePrecomputeDataTest, APipePastTheWindowIsRefused) {
  PipeFixture fixture;
  // All three rows are 1025 letters long. Red lies on columns 1 and 2 and green on 1022 and 1023,
  // across the two cuts, so the masks give no reason of their own for a refusal.
  const std::string pipe(1025, '#'), cut = "WW" + std::string(1021, 'L') + "KK",
                    marks = ".rr" + std::string(1019, '.') + "gg.";
  fixture.skin.pictures["pm/pipe.png"] = picture({pipe, pipe});
  fixture.skin.pictures["pm/cut.png"] = picture({cut, cut});
  fixture.skin.pictures["pm/mark.png"] = picture({marks, marks});
  fixture.skin.pictures["pm/background"] = blank(1025, 2);
  PipeMovePrecomputeData data;
  data.load(*read_move());
  ASSERT_TRUE(data.fault());
  EXPECT_EQ(data.fault()->key(), "pm/@pipe_relative_path");
  EXPECT_NE(std::string(data.fault()->what()).find("1025x2"), std::string::npos) << data.fault()->what();
}

// A cutting mask of more regions than a board holds is refused before the cut; one of exactly
// the cap is cut (and then refused for its want of marks, which only a cut can tell).
TEST(PipeMovePrecomputeDataTest, MasksOfMorePiecesThanABoardHoldsAreRefusedBeforeTheCut) {
  constexpr size_t cap = PipeMovePrecomputeData::max_pieces;
  for (const size_t regions : {cap, cap + 1}) {
    SCOPED_TRACE(regions);
    PipeFixture fixture;
    // Row 0: begin, a clear strip, end; row 1: one-pixel loose pieces in alternating colours.
    const size_t width = regions - 3;
    // Row 0 gives three regions and row 1 one for each column, hence the width of regions - 3:
    // 1021 for 1024 regions. Neighbours must differ in colour, or they would run together and the
    // count would fall short.
    std::string cut(width, 'L');
    for (size_t x = 1; x < width; x += 2) cut[x] = 'b';
    fixture.skin.pictures["pm/pipe.png"] = picture({"#" + std::string(width - 2, '.') + "#", std::string(width, '#')});
    fixture.skin.pictures["pm/cut.png"] = picture({"W" + std::string(width - 2, '.') + "K", cut});
    fixture.skin.pictures["pm/mark.png"] = picture({std::string(width, '.'), std::string(width, '.')});
    PipeMovePrecomputeData data;
    data.load(*read_move());
    ASSERT_TRUE(data.fault());
    const std::string what = data.fault()->what();
    if (regions > cap) {
      EXPECT_EQ(data.fault()->key(), "pm/@cutting_mask_relative_path");
      EXPECT_NE(what.find("more than 1024 regions"), std::string::npos) << what;
      EXPECT_TRUE(data.templates.empty()) << "nothing cut";
    } else {
      // Both loads end in a fault, so the text and the templates tell them apart. At the cap the
      // templates are there in full, the clear strip's included, because the refusal comes after
      // the cut.
      EXPECT_EQ(what.find("regions"), std::string::npos) << what;
      EXPECT_EQ(data.templates.size(), regions);
    }
  }
}

// Copies the pixels out so that images are compared by content; comparing the pointers would only
// tell whether they are the same object.
std::vector<uint32_t> pixels(Gleam::MemoryImage& image) {
  const uint32_t* bits = image.GetBits();
  return std::vector<uint32_t>(bits, bits + static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()));
}

// Loads on other threads, several at once, and on this one give the same templates byte for
// byte.
TEST(PipeMovePrecomputeDataTest, DataMadeOnOtherThreadsEqualsDataMadeHereByteForByte) {
  PipeFixture fixture;
  PipeMovePrecomputeData here;
  here.load(*read_move());
  ASSERT_FALSE(here.fault());
  constexpr int kThreads = 4;
  std::vector<std::unique_ptr<PipeMoveSettings>> settings;
  // The settings are read on this thread before any other starts, one set for each load, so the
  // threads share the skin's pictures but no settings.
  for (int t = 0; t < kThreads; ++t) settings.push_back(read_move());
  // Sized at once, because the threads keep references to the elements and a vector that grew
  // would move them.
  std::vector<PipeMovePrecomputeData> there(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&data = there[t], &s = *settings[t]] { data.load(s); });
  // No result may be read before its thread has ended, and a std::thread destroyed while still
  // joinable would terminate the program.
  for (std::thread& thread : threads) thread.join();
  for (PipeMovePrecomputeData& data : there) {
    ASSERT_FALSE(data.fault());
    // The background is one shared picture for all loads, unlike the pieces, whose images must be
    // different objects with equal pixels.
    EXPECT_EQ(data.background, here.background);
    ASSERT_EQ(data.templates.size(), here.templates.size());
    for (size_t i = 0; i < here.templates.size(); ++i) {
      SCOPED_TRACE(i);
      const ElementTemplate& a = data.templates[i];
      const ElementTemplate& b = here.templates[i];
      EXPECT_EQ(a.piece.pos, b.piece.pos);
      EXPECT_EQ(a.piece.color, b.piece.color);
      EXPECT_EQ(a.marks, b.marks);
      EXPECT_EQ(a.piece.image->Width(), b.piece.image->Width());
      EXPECT_EQ(pixels(*a.piece.image), pixels(*b.piece.image));
      EXPECT_EQ(pixels(*a.piece.shadow), pixels(*b.piece.shadow));
      EXPECT_NE(a.piece.image, b.piece.image) << "each load cuts pieces of its own";
    }
  }
}

}  // namespace
}  // namespace varok::pipe_move
