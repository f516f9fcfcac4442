/*
 * Checks how a mask is painted, trimmed, stored and registered with an objects reader. Most tests
 * start from a 10 x 10 picture placed at scene (20, 30) with its anchor at (50, 60), so scene
 * point (23, 34) is cell (3, 4), index 43. Registering trims a mask, so tests that paint call
 * untrim first to get the whole grid back. Painting then changes the cells, the alpha of the image
 * and the mask box of the presentation held by the reader. The later tests pass masks through
 * streams and files, whole and damaged, and check what survives.
 */
#include "Core/MaskData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "Core/ObjsDataReader.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "logic/LogicTestSupport.h"
#include "logic/ObjData.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "logic/Report.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/DamagedFiles.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

using logic::Vector2F;
using logic::Vector2I;
using logic::test::LogCapture;

// A 10 x 10 picture whose pixel (x, y) is opaque with the colour 0x00yyxx.
std::shared_ptr<Gleam::MemoryImage> picture() {
  std::vector<uint32_t> pixels(100);
  // The colour tells where a pixel came from, so a cut or shifted image shows up: pixel (3, 4) is
  // 0xFF000403, and only its top byte should change with the mask.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) pixels[static_cast<size_t>(y * 10 + x)] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), 10, 10, true);
  return image;
}

// Copies the pixels row by row, so the result does not follow later painting. The image must not
// be null.
std::vector<uint32_t> pixels_of(Gleam::MemoryImage& image) {
  const uint32_t* bits = image.GetBits();
  return {bits, bits + static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height())};
}

// The manager is built from the reader's data, so the reader must stay declared before it: members
// are made in declaration order and destroyed in reverse. The folder comes first and so outlives
// both.
class MaskDataTest : public testing::Test {
 protected:
  MaskDataTest() : manager(reader.data()) {}
  // Made by the editor: over the whole picture, registered, one cell painted.
  std::shared_ptr<MaskData> painted_vase() {
    auto mask = std::make_shared<MaskData>("vase", Vector2F{50, 60}, picture(), Vector2F{20, 30});
    mask->register_obj(reader);
    // Registering has just trimmed the empty mask to 0 x 0; without this step there would be no
    // cell (3, 4) to paint.
    mask->untrim();
    mask->paint(manager, {23, 34}, 200, 0);
    return mask;
  }
  // Looks the presentation up by name and dereferences it at once, so a mask named vase must be
  // registered before this is called.
  logic::PresentationData& presentation() { return *reader.presentation(StrDup("vase")); }

  testing_support::TempFolder folder;
  ObjsDataReader reader;
  logic::ObjsDataManager manager;
};

TEST_F(MaskDataTest, RegisteringMakesAOneStateObjectWithItsPresentation) {
  auto mask = std::make_shared<MaskData>("vase", Vector2F{50, 60}, picture(), Vector2F{20, 30});
  mask->register_obj(reader);
  // The cast gives null both when the object is missing and when it is of another type, so the
  // assertion must come before the states are read.
  auto obj = std::dynamic_pointer_cast<logic::StaticObjData>(reader.obj_data(StrDup("vase")));
  ASSERT_TRUE(obj);
  ASSERT_EQ(obj->states.size(), 1u);
  EXPECT_EQ(obj->states[0].presentation_name, StrDup("vase"));
  EXPECT_EQ(presentation().file_name, "vase");
  // An empty mask trims to nothing.
  EXPECT_EQ(mask->size(), (Vector2I{0, 0}));
  EXPECT_EQ(mask->reader(), &reader);
}

TEST_F(MaskDataTest, PaintsRaisesAndLowersCellsAndGrowsTheMaskBox) {
  auto mask = painted_vase();
  ASSERT_EQ(mask->size(), (Vector2I{10, 10}));
  EXPECT_EQ(presentation().junction_point, (Vector2F{30, 30}));  // anchor - picture_pos
  EXPECT_EQ(mask->mask()[4 * 10 + 3], 200);
  // The box is half-open: the single cell (3, 4) gives left 3, top 4, right 4, bottom 5.
  EXPECT_EQ(presentation().mask_box, (math::Rect2<int>{3, 4, 4, 5}));
  // The cell value becomes the pixel's alpha and the picture's colour stays: 200 is 0xC8, over the
  // colour 0x000403.
  EXPECT_EQ(pixels_of(*mask->image())[4 * 10 + 3], 0xC8000403u);

  mask->paint(manager, {23, 34}, 100, 0);  // raising to less changes nothing
  EXPECT_EQ(mask->mask()[4 * 10 + 3], 200);
  // Mode 1 lowers a cell to the given value where mode 0 raises it: 200 becomes 150, which is
  // alpha 0x96.
  mask->paint(manager, {23, 34}, 150, 1);
  EXPECT_EQ(mask->mask()[4 * 10 + 3], 150);
  EXPECT_EQ(pixels_of(*mask->image())[4 * 10 + 3], 0x96000403u);
  // Scene (21, 31) is cell (1, 1), so the box grows from {3, 4, 4, 5} to {1, 1, 4, 5} to hold both
  // cells.
  mask->paint(manager, {21, 31}, 9, 0);
  EXPECT_EQ(presentation().mask_box, (math::Rect2<int>{1, 1, 4, 5}));
  // Clears the second cell again, so that only cell (3, 4) is left for the count at the end.
  mask->paint(manager, {21, 31}, 0, 1);

  // Off the picture, or with another mode, nothing happens.
  for (const Vector2I& outside : {Vector2I{19, 34}, Vector2I{30, 34}, Vector2I{23, 40}}) mask->paint(manager, outside, 255, 0);
  // This point is cell (4, 4), inside the picture and still 0, so only the mode can keep it from
  // being painted.
  mask->paint(manager, {24, 34}, 255, 2);
  int painted = 0;
  for (uint8_t cell : mask->mask()) painted += cell != 0;
  EXPECT_EQ(painted, 1);
}

// A grid of values painted at once leaves the mask, its image and the presentation's box as
// painting its cells one by one does.
TEST(MaskDataGridTest, PaintingAGridEqualsPaintingItsCellsOneByOne) {
  // The xs and ys are scene coordinates, and every x is paired with every y. They may repeat, be
  // out of order or fall off the mask.
  struct Case {
    const char* what;
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    int mode;
    bool trimmed;
  };
  // The picture covers x 20 to 29 and y 30 to 39. The trimmed mask covers only x 21 to 24 and y 32
  // to 34, so x 20 or y 35 is on the picture but off that mask.
  const Case cases[] = {
      {"neighbours", {21, 22, 23, 24}, {32, 33}, 0, false},
      {"off the picture", {18, 19, 20, 29, 30}, {29, 30, 39, 40}, 0, false},
      {"off the trimmed mask", {20, 21, 22, 23, 24, 25, 26}, {31, 32, 33, 34, 35, 36}, 0, true},
      {"two columns on one cell", {22, 22, 23, 23}, {33, 34, 34}, 0, false},
      {"columns out of order", {25, 24, 27, 26, 21}, {34, 33}, 0, false},
      {"lowered", {20, 21, 22, 23, 24}, {32, 33, 34, 35}, 1, false},
      {"lowered on the trimmed mask", {19, 20, 21, 22, 23, 24, 25, 26}, {31, 32, 33, 34, 35, 36}, 1, true},
      {"raised to less", {23, 24}, {32}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both masks are named vase, so each needs its own reader; with a shared one they would have
    // one presentation, and comparing the boxes would prove nothing.
    ObjsDataReader grid_reader;
    ObjsDataReader cells_reader;
    const logic::ObjsDataManager grid_manager(grid_reader.data());
    const logic::ObjsDataManager cells_manager(cells_reader.data());
    // A block of 200 over (21, 32) - (24, 34) with one lower cell, trimmed to it when asked.
    const auto made = [&c](ObjsDataReader& reader, const logic::ObjsDataManager& manager) {
      auto mask = std::make_shared<MaskData>("vase", Vector2F{50, 60}, picture(), Vector2F{20, 30});
      mask->register_obj(reader);
      mask->untrim();
      for (int32_t y = 32; y <= 34; ++y)
        for (int32_t x = 21; x <= 24; ++x) mask->paint(manager, {x, y}, x == 22 && y == 33 ? 90 : 200, 0);
      if (c.trimmed) mask->trim();
      return mask;
    };
    auto grid = made(grid_reader, grid_manager);
    auto cells = made(cells_reader, cells_manager);
    std::vector<uint8_t> values;
    std::vector<MaskData::PaintedCell> painted;
    for (size_t j = 0; j < c.ys.size(); ++j)
      for (size_t i = 0; i < c.xs.size(); ++i) {
        // Values go row by row, the order paint_grid is given them in, and wrap at 256: column 1
        // of row 1 gives 188, column 3 of row 1 gives 262 - 256 = 6. The spread puts values on
        // both sides of the 90 and 200 already in the block.
        values.push_back(static_cast<uint8_t>((i * 37 + j * 91 + 60) % 256));
        painted.push_back({{c.xs[i], c.ys[j]}, values.back()});
      }
    grid->paint_grid(grid_manager, c.xs.data(), c.xs.size(), c.ys.data(), c.ys.size(), values.data(), c.mode);
    // The box is handed to paint_cells and then to end_painting, which also takes the manager, so
    // end_painting has to come after the cells and before the comparison.
    MaskData::Box changed;
    cells->paint_cells(painted.data(), painted.size(), c.mode, changed);
    cells->end_painting(cells_manager, changed);
    EXPECT_EQ(grid->mask(), cells->mask());
    EXPECT_EQ(grid->offset(), cells->offset());
    EXPECT_EQ(pixels_of(*grid->image()), pixels_of(*cells->image()));
    EXPECT_EQ(grid_reader.presentation(StrDup("vase"))->mask_box, cells_reader.presentation(StrDup("vase"))->mask_box);
  }
}

TEST_F(MaskDataTest, TrimsToItsContentAndUntrimsBackInPlace) {
  auto mask = painted_vase();
  mask->paint(manager, {23, 34}, 150, 1);
  mask->trim();
  EXPECT_EQ(mask->size(), (Vector2I{1, 1}));
  EXPECT_EQ(mask->offset(), (Vector2I{3, 4}));
  EXPECT_EQ(mask->mask(), std::vector<uint8_t>{150});
  EXPECT_EQ(pixels_of(*mask->image()), std::vector<uint32_t>{0x96000403u});
  // The junction point moves with the trimmed corner so the object keeps its place in the scene:
  // 50 - (20 + 3) = 27 and 60 - (30 + 4) = 26.
  EXPECT_EQ(presentation().junction_point, (Vector2F{27, 26}));  // anchor - (picture_pos + offset)

  mask->untrim();
  EXPECT_EQ(mask->size(), (Vector2I{10, 10}));
  EXPECT_EQ(mask->offset(), (Vector2I{0, 0}));
  // The one kept cell must return to index 43, and the cells that were cut off come back as 0.
  std::vector<uint8_t> expected(100, 0);
  expected[4 * 10 + 3] = 150;
  EXPECT_EQ(mask->mask(), expected);
  EXPECT_EQ(presentation().junction_point, (Vector2F{30, 30}));
}

TEST_F(MaskDataTest, WritesItsBodyTrimmedAndReadsItBack) {
  auto mask = painted_vase();
  const logic::test::Bytes bytes = logic::test::written([&](io::OStream& out) { mask->write(out); });
  // The explicit length 9 is needed because the literal holds zero bytes. The four bytes before
  // the name are its length, 4, lowest byte first.
  logic::test::Bytes expected("\0\4\0\0\0vase", 9);
  auto f32 = [&](float v) { expected.append(reinterpret_cast<const char*>(&v), 4); };
  auto i32 = [&](int32_t v) { expected.append(reinterpret_cast<const char*>(&v), 4); };
  // The order is anchor, picture place, cell count, the cells, offset, size. The body is written
  // trimmed, so it has one cell, 200 or 0xC8, at offset (3, 4) with size 1 x 1.
  f32(50), f32(60), f32(20), f32(30), i32(1), expected.push_back('\xC8'), i32(3), i32(4), i32(1), i32(1);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(mask->size(), (Vector2I{10, 10}));  // the mask itself stays as it is

  MaskData back;
  ASSERT_TRUE(logic::test::read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  EXPECT_EQ(back.name(), "vase");
  EXPECT_EQ(back.anchor(), (Vector2F{50, 60}));
  EXPECT_EQ(back.picture_pos(), (Vector2F{20, 30}));
  EXPECT_EQ(back.mask(), std::vector<uint8_t>{200});
  EXPECT_EQ(back.offset(), (Vector2I{3, 4}));
  EXPECT_EQ(back.size(), (Vector2I{1, 1}));

  // Damaged bodies fail the stream and leave the mask as it was.
  logic::test::Bytes mismatched = bytes;
  // The height is the last four bytes, lowest byte first, so this makes the size 1 x 2 against a
  // stored count of 1. The other two bodies are cut inside the height and inside the picture's x.
  mismatched[mismatched.size() - 4] = 2;  // a height of 2 for one cell
  for (const logic::test::Bytes& damaged : {mismatched, bytes.substr(0, bytes.size() - 3), bytes.substr(0, 20)}) {
    MaskData kept;
    EXPECT_FALSE(logic::test::read_back(damaged, [&](io::IStream& in) { kept.read(in); }));
    EXPECT_EQ(kept.name(), "");
    EXPECT_TRUE(kept.mask().empty());
  }
}

// The anchor and picture place are scene places, the offset a place on the picture and the size a
// picture's: a value past them, or NaN, comes only from damage and fails the read naming the field
// (the painting's place arithmetic would overflow on it).
TEST_F(MaskDataTest, APlaceOrSizePastItsRangeFailsTheRead) {
  const logic::test::Bytes bytes = logic::test::written([&](io::OStream& out) { painted_vase()->write(out); });
  // The offsets below are counted by hand for this body: 9 bytes up to the name's end, 16 of
  // floats, 4 of count, 1 cell, 8 of offset and 8 of size. A change of format must stop here
  // first.
  ASSERT_EQ(bytes.size(), 46u);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* field;
    size_t at;
    bool is_float;
  } fields[] = {{"mask anchor x", 9, true},        {"mask anchor y", 13, true}, {"mask picture place x", 17, true},
                {"mask picture place y", 21, true}, {"mask offset x", 30, false}, {"mask offset y", 34, false}};
  // Each row gives one value as a float and as an integer, and the field picks which is used. The
  // range includes both ends: 4096 is read and 4097 fails.
  const struct {
    float f;
    int32_t i;
    bool ok;
  } values[] = {{4096.f, 4096, true},   {-4096.f, -4096, true},    {0.f, 0, true},
                {4097.f, 4097, false},  {-4097.f, -4097, false},   {3e9f, INT32_MAX, false},
                {nan, INT32_MIN, false}, {inf, 2000000000, false}, {-inf, -2000000000, false}};
  for (const auto& f : fields) {
    for (const auto& v : values) {
      SCOPED_TRACE(testing::Message() << f.field << " " << (f.is_float ? v.f : static_cast<float>(v.i)));
      logic::test::Bytes damaged = bytes;
      if (f.is_float) std::memcpy(damaged.data() + f.at, &v.f, 4);
      else std::memcpy(damaged.data() + f.at, &v.i, 4);
      MaskData back;
      std::string reason;
      bool read = false;
      try {
        // With failbit passed a failed read throws, which leaves read false and puts the message
        // in reason; a good read leaves reason empty.
        read = logic::test::read_back(damaged, [&](io::IStream& in) { back.read(in); }, io::Stream::failbit);
      } catch (const std::exception& e) {
        reason = e.what();
      }
      EXPECT_EQ(read, v.ok) << reason;
      EXPECT_EQ(reason.find(f.field) != std::string::npos, !v.ok) << reason;
      // The name comes before the damaged field in the body, so an empty name shows that nothing
      // is taken until the whole body has been accepted.
      EXPECT_EQ(back.name(), v.ok ? "vase" : "");
    }
  }
  // A size past a picture's with no cells: its cell count agrees, its size does not.
  const MaskData empty("vase", {0, 0}, nullptr, {0, 0});
  logic::test::Bytes wide = logic::test::written([&](io::OStream& out) { empty.write(out); });
  const int32_t width = 5000;
  // Width is the first half of the last eight bytes. The height stays 0, and 5000 x 0 still
  // matches a count of 0.
  std::memcpy(wide.data() + wide.size() - 8, &width, 4);
  MaskData back;
  EXPECT_THROW(logic::test::read_back(wide, [&](io::IStream& in) { back.read(in); }, io::Stream::failbit), std::exception);
}

// Masks read from their file have no picture; registering them trims them, which must not try
// to build an image from the missing picture.
TEST_F(MaskDataTest, MasksReadFromTheirFileRegisterWithoutAPicture) {
  const std::string file = folder / "objects/mask_data.dat";
  reader.set_masks_file(file);
  auto vase = painted_vase();
  auto cup = std::make_shared<MaskData>("cup", Vector2F{5, 5}, picture(), Vector2F{0, 0});
  cup->register_obj(reader);
  cup->untrim();
  cup->paint(manager, {9, 9}, 7, 0);
  // Registering alone does not put a mask in the list that save_masks writes; add_mask does.
  reader.add_mask(vase);
  reader.add_mask(cup);
  ASSERT_TRUE(reader.save_masks());

  ObjsDataReader again;
  again.set_masks_file(file);
  again.read_masks();
  ASSERT_EQ(again.masks().size(), 2u);
  std::shared_ptr<MaskData> read = again.mask_data("vase");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->picture(), nullptr);
  EXPECT_EQ(read->image(), nullptr);
  EXPECT_EQ(read->size(), (Vector2I{1, 1}));
  EXPECT_EQ(read->reader(), &again);
  ASSERT_TRUE(again.obj_data(StrDup("cup")));
  EXPECT_EQ(again.presentation(StrDup("vase"))->junction_point, (Vector2F{27, 26}));
  // The cup's only cell is (9, 9) on a picture at (0, 0), so its trimmed offset gives 5 - 9 = -4
  // on both axes.
  EXPECT_EQ(again.presentation(StrDup("cup"))->junction_point, (Vector2F{-4, -4}));

  // The developer keys' untrim needs the picture; without it the mask stays, reported.
  LogCapture log;
  again.untrim_masks();
  EXPECT_TRUE(log.has("m_picture"));
  EXPECT_EQ(read->size(), (Vector2I{1, 1}));
  // Setting the picture builds the missing image for the trimmed area: one pixel, taken from
  // picture place (3, 4), with the stored 200 as alpha.
  read->set_picture(picture());
  EXPECT_EQ(pixels_of(*read->image()), std::vector<uint32_t>{0xC8000403u});
  again.untrim_masks();
  EXPECT_EQ(read->size(), (Vector2I{10, 10}));
}

TEST_F(MaskDataTest, AMissingOrDamagedMaskFileLosesNothingReadBeforeTheDamage) {
  const std::string file = folder / "masks.dat";
  reader.set_masks_file(file);
  reader.add_mask(painted_vase());
  // Reading drops the masks the reader held even when there is no file, so the vase has to be
  // added again below.
  reader.read_masks();  // no file yet
  EXPECT_TRUE(reader.masks().empty());

  reader.add_mask(painted_vase());
  // The cut below takes bytes from the end of the file, so this mask has to lie after the vase
  // there for the vase to survive.
  auto cup = std::make_shared<MaskData>("zcup", Vector2F{}, picture(), Vector2F{});
  cup->register_obj(reader);
  reader.add_mask(cup);
  ASSERT_TRUE(reader.save_masks());
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 6);
  ObjsDataReader damaged;
  damaged.set_masks_file(file);
  damaged.read_masks();
  ASSERT_EQ(damaged.masks().size(), 1u);
  EXPECT_TRUE(damaged.mask_data("vase"));
}

// With the developer switch a reader keeps its masks when it goes: only when one was made or
// painted, and only in the user's copy (never in the data's file). A copy that reads only in part
// is kept aside as it was, for the developer to look at, and told; the masks edited since are
// kept in a new copy.
TEST_F(MaskDataTest, EditedMasksAloneAreKeptAndOnlyInTheUsersCopy) {
  varok::gleam::app_config().set<bool>("debug/@cheating", true);
  varok::gleam::app_config().sync_values();
  const std::string data_file = folder / "data/masks.dat";
  const std::string user_file = folder / "user/masks.dat";
  // A file that cannot be opened gives an empty string, so whether it exists is checked
  // separately.
  const auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    bool edited;
    bool damaged;
    bool kept;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, true}}) {
    // Removes the copy and the .damaged file of the round before, which would otherwise satisfy
    // this round's checks.
    std::filesystem::remove_all(folder / "user");
    std::string damaged_copy;
    if (c.damaged) {
      reader.set_masks_file(user_file);
      reader.add_mask(painted_vase());
      ASSERT_TRUE(reader.save_masks());
      damaged_copy = contents(user_file).substr(0, contents(user_file).size() - 6);
      std::ofstream(user_file, std::ios::binary | std::ios::trunc) << damaged_copy;
    }
    {
      // The reader saves when it is destroyed, so this block ends its life before the files are
      // checked. The inbox must exist before read_masks for the damage to reach it.
      ObjsDataReader going;
      going.set_masks_file(data_file);
      going.set_masks_user_file(user_file);
      LogCapture log;
      varok::gleam::DamagedFilesInbox told;
      going.read_masks();
      EXPECT_FALSE(going.masks_damaged()) << "the data's file, which is missing, is read in its place";
      EXPECT_EQ(log.has("does not read whole"), c.damaged) << log.text();
      const std::vector<varok::gleam::DamagedFile> damaged = told.take();
      ASSERT_EQ(damaged.size(), c.damaged ? 1u : 0u);
      if (c.damaged) {
        EXPECT_EQ(damaged[0].path, user_file);
        EXPECT_EQ(damaged[0].aside, user_file + ".damaged");
        EXPECT_FALSE(going.mask_data("vase")) << "nothing of the damaged copy is taken";
      }
      auto cup = std::make_shared<MaskData>("cup", Vector2F{}, picture(), Vector2F{});
      cup->register_obj(going);
      going.add_mask(cup);
      // Registering and adding the cup do not count as an edit: the first round does both, skips
      // this call and must leave no user file.
      if (c.edited) going.mark_masks_edited();
    }
    EXPECT_FALSE(std::filesystem::exists(data_file)) << c.edited << c.damaged;
    EXPECT_EQ(std::filesystem::exists(user_file), c.kept) << c.edited;
    if (c.damaged) EXPECT_EQ(contents(user_file + ".damaged"), damaged_copy) << "the damaged copy lies aside as it was";
  }
  // The config is shared by the whole program, so the switch is turned off again for the tests
  // that run after this one.
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
  varok::gleam::app_config().sync_values();
}

TEST_F(MaskDataTest, AMaskFileThatCannotBeWrittenIsReportedAndKeptAsItWas) {
  reader.set_masks_file(folder / "file/mask_data.dat");
  // A plain file now has the name the path needs for a folder, so nothing can be created below it
  // and the save must fail.
  std::ofstream(folder / "file") << "a file where the folder should be";
  LogCapture log;
  EXPECT_FALSE(reader.save_masks());
  EXPECT_TRUE(log.has(logic::ansi("Не смог записать файл: ")));
}

}  // namespace
}  // namespace varok::game::core
