/*
 * Checks the import that turns picture files into game objects: how names are derived and refused,
 * how pictures are cropped and placed, how shadows pair with objects, and how the results reach
 * disk. Most tests draw small pictures in a temporary folder, build an ObjsFromImages from a level
 * name and file paths, and compare its records with values worked out by hand. Calling save on an
 * entry of images_data writes into a pending folder; commit_pending then moves wanted files into
 * the per-user copy, and drop_pending discards them. The configuration and the message box handler
 * are shared by the whole process, so the fixture sets them up before a test and puts them back
 * after it.
 */
#include "Core/ObjsFromImages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "logic/LogCapture.h"
#include "logic/ObjData.h"
#include "logic/PresentationData.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "support/PngFile.h"
#include "support/ReferenceDecoders.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace varok::game::lib::objs_from_images {
namespace {

namespace fs = std::filesystem;
using logic::test::LogCapture;

// Measured in pixels from the picture's top-left corner. Right and bottom edges are exclusive, so
// {3, 4, 5, 6} covers columns 3 to 7 and rows 4 to 9.
struct Box {
  int left, top, width, height;
};

// A transparent w x h picture with an opaque block over the box (none when the box is empty).
std::unique_ptr<ImageLib::Image> canvas_with(int w, int h, const Box& box, uint32_t colour = 0xFF804020) {
  // NewImage hands over a raw pointer that the caller owns. Pixels outside the box are not written
  // here, so the transparent surround relies on the new image starting out zeroed.
  std::unique_ptr<ImageLib::Image> image(ImageLib::NewImage(w, h));
  // There is no clipping: the box must lie inside w x h or the writes run past the pixels. Pixels
  // are stored row by row with alpha in the top byte, so the default colour is fully opaque.
  for (int y = box.top; y < box.top + box.height; ++y)
    for (int x = box.left; x < box.left + box.width; ++x) image->GetBits()[y * w + x] = colour;
  return image;
}

// Returns the path so that a call can stand directly in a list of files to import. The check is
// EXPECT because ASSERT returns without a value and would not compile in a function that returns a
// string.
std::string write_picture(const std::string& path, const ImageLib::Image& image) {
  EXPECT_TRUE(ImageLib::WritePngFile(path, &image)) << path;
  return path;
}

// A file that cannot be opened reads as an empty string rather than as an error.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parent folders are made first because an ofstream does not create them. An existing file is
// truncated in place, and the temporary stream closes at the end of its statement, so the bytes
// can be read back straight after the call.
void write_bytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string commit_data(const std::string& name) { return testing_support::TestDataFolder() + "/objs_from_images/" + name; }

// The import's settings pointed at a folder of the test, and the boxes answered and counted.
class ObjsFromImagesTest : public ::testing::Test {
 protected:
  // The handler captures this and reads answer when a box is shown, so a test can change the reply
  // between two saves. Text and caption are copied because the views need not outlive the call.
  void SetUp() override {
    gleam::app_config().set<std::string>("data/@objects_images_folder", objects_folder());
    platform::set_message_box_handler([this](std::string_view text, std::string_view caption, unsigned type) {
      boxes.push_back({std::string(text), std::string(caption), type});
      return answer;
    });
  }
  // The handler goes first since it points into this fixture. The canvas size is put back as well
  // because the placement test changes it, and a later test in the same process would otherwise
  // compute other positions.
  void TearDown() override {
    platform::set_message_box_handler({});
    gleam::app_config().set<std::string>("data/@objects_images_folder", "data\\Gui\\Objects");
    gleam::app_config().set<int>("screen/@lx", 1024);
    gleam::app_config().set<int>("screen/@ly", 768);
    gleam::app_config().sync_values();
  }
  std::string objects_folder() const { return folder / "objects"; }
  // The per-user folder the imports write into, and its copy of the objects folder.
  std::string user_folder() const { return folder / "user"; }
  std::string copy_folder() const { return gleam::user_copy_path(user_folder(), objects_folder()); }
  // Where imports wait until their level is saved.
  std::string pending_folder() const { return gleam::user_copy_path(pending_root(user_folder()), objects_folder()); }
  // Builds a path without creating anything, so tests also use it to name files that do not exist.
  std::string source(const std::string& name) const { return folder / ("art/" + name); }
  // The name may hold a subfolder, as in "wide/table.png", which lets two pictures share a stem
  // without overwriting each other.
  std::string picture(const std::string& name, int w, int h, const Box& box) {
    fs::create_directories(fs::path(source(name)).parent_path());
    return write_picture(source(name), *canvas_with(w, h, box));
  }

  // One message box as it was shown, in the order of the calls.
  struct Asked {
    std::string text, caption;
    unsigned type;
  };
  testing_support::TempFolder folder;
  std::vector<Asked> boxes;
  // The default is No, so a test that does not set it sees an overwrite refused.
  int answer = platform::kIdNo;
};

// The stem runs from after the last slash or backslash to the last dot of that part:
// "a\\b/c\\d.e.f" gives "d.e", and the dot in "dir.x/name" belongs to the folder. The owner is the
// lower-cased stem without a "_shadow" ending of either case. It is empty when the ending is
// absent or nothing stands before it.
TEST(ObjsFromImagesNames, StemsAndShadowOwners) {
  struct Case {
    const char* path;
    const char* stem;
    const char* owner;
  };
  for (const Case& c : {Case{"C:\\art\\Chair.png", "Chair", ""}, Case{"a.b.png", "a.b", ""}, Case{"noext", "noext", ""},
                        Case{"dir.x/name", "name", ""}, Case{"/art/Table_shadow.png", "Table_shadow", "table"},
                        Case{"Chair_Shadow.jpg", "Chair_Shadow", "chair"}, Case{"_shadow.png", "_shadow", ""},
                        Case{"x_shadow.png", "x_shadow", "x"}, Case{"shadow_of.png", "shadow_of", ""},
                        Case{"a\\b/c\\d.e.f", "d.e", ""}}) {
    EXPECT_EQ(gleam::file_stem_of(c.path), c.stem) << c.path;
    EXPECT_EQ(shadow_owner_name(c.path), c.owner) << c.path;
  }
}

// The animation is named by the last ".a3d" file of the selection, whatever its case.
TEST(ObjsFromImagesNames, TheAnimationIsTheLastA3dFile) {
  // An empty optional stands for a selection without an animation. "walk.a3d.txt" does not count,
  // since the extension is what follows the last dot.
  struct Case {
    std::vector<std::string> files;
    std::optional<std::string> stem;
  };
  for (const Case& c : {Case{{"/art/walk.a3d", "/art/walk.png"}, "walk"}, Case{{"a/One.A3D", "b/two.a3d", "c.png"}, "two"},
                        Case{{"walk.png", "walk.a3d.txt"}, std::nullopt}, Case{{}, std::nullopt}})
    EXPECT_EQ(animation_3d_stem(c.files), c.stem) << (c.files.empty() ? "none" : c.files.front());
}

// A picture is a shadow when its owner is selected along with it. Owners match by stem without
// regard to case or extension, so "chair.jpg" owns "Chair_Shadow.png". An empty owner matches
// nothing, even next to a file called ".png".
TEST(ObjsFromImagesNames, ShadowOfSelected) {
  struct Case {
    std::vector<std::string> selected;
    const char* path;
    bool shadow;
  };
  for (const Case& c : {Case{{"/a/TABLE.png", "/a/Table_shadow.png"}, "/a/Table_shadow.png", true},
                        Case{{"/a/Table_shadow.png"}, "/a/Table_shadow.png", false},
                        Case{{"chair.jpg", "Chair_Shadow.png"}, "Chair_Shadow.png", true},
                        Case{{"_shadow.png", ".png"}, "_shadow.png", false},
                        Case{{"lamp.png", "table_shadow.png"}, "table_shadow.png", false}}) {
    EXPECT_EQ(is_shadow_of_selected(c.selected, c.path), c.shadow) << c.path;
  }
}

// A name is split at both kinds of slash, and a part that is empty, "." or ".." makes it unsafe,
// as does a drive letter. Dots inside a longer part are harmless: "..a" and "...x" pass, while
// "level/.." fails.
TEST(ObjsFromImagesNames, SafeRelativeNames) {
  for (const char* good : {"level3", "a/b.c", "level3/Animations3D/Ghost", "x\\y", "..a", "a..", "...x"})
    EXPECT_TRUE(is_safe_relative_name(good)) << good;
  for (const char* bad : {"", "..", ".", "../x", "a/../b", "a/..", "/abs", "\\abs", "C:\\x", "c:x", "a//b", "a/./b",
                          "a/", "level/.."})
    EXPECT_FALSE(is_safe_relative_name(bad)) << bad;
}

// The box is that of a column-by-column scan for alpha at least 1, whatever the pixels.
TEST(ObjsFromImagesCrop, MatchesTheColumnScanOverManySeeds) {
  // The seed is printed with most failures, so the same picture can be built again by running that
  // seed alone.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const int w = 1 + static_cast<int>(random() % 40);
    const int h = 1 + static_cast<int>(random() % 40);
    std::unique_ptr<ImageLib::Image> image(ImageLib::NewImage(w, h));
    // Between 0 and 5 percent of the pixels become visible. A density of 0 yields a picture with
    // nothing to crop, which exercises the empty branch below.
    const unsigned density = random() % 6;
    for (int i = 0; i < w * h; ++i)
      if (random() % 100 < density) image->GetBits()[i] = (1 + random() % 255) << 24 | (random() & 0xFFFFFF);
      else image->GetBits()[i] = random() & 0xFFFFFF;  // colour without alpha stays invisible
    // -1 means that no visible pixel has been met yet.
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (image->GetBits()[y * w + x] >> 24 != 0) {
          // The first hit sets all four edges. Without this, std::min would keep left and top at
          // -1 for good.
          if (left < 0) {
            left = right = x;
            top = bottom = y;
          }
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // A new capture for each seed, so a report from an earlier empty picture cannot satisfy the
    // check for this one.
    LogCapture log;
    const std::shared_ptr<ImageTruncatedData> cut = truncate_image(*image, "n");
    ASSERT_TRUE(cut && cut->image) << seed;
    EXPECT_EQ(cut->source_size, (math::Point2<int>{w, h})) << seed;
    // An empty picture still yields an image, one transparent pixel wide, together with a logged
    // report. Callers therefore get a non-null result and have to learn of the emptiness some
    // other way.
    if (left < 0) {
      EXPECT_TRUE(log.has("EXPECT: !box_is_empty")) << seed;
      EXPECT_EQ(cut->image->GetWidth(), 1);
      EXPECT_EQ(cut->image->GetBits()[0], 0u);
      continue;
    }
    ASSERT_EQ(cut->offset, (math::Point2<int>{left, top})) << seed;
    // Both edges of the scanned box are inclusive, hence the + 1: visible columns 3 to 7 give a
    // width of 5.
    ASSERT_EQ(cut->image->GetWidth(), right - left + 1) << seed;
    ASSERT_EQ(cut->image->GetHeight(), bottom - top + 1) << seed;
    // Pixel (x, y) of the crop must equal pixel (left + x, top + y) of the source. The two images
    // have different row lengths, so each index uses its own width.
    for (int y = 0; y <= bottom - top; ++y)
      for (int x = 0; x <= right - left; ++x)
        ASSERT_EQ(cut->image->GetBits()[y * (right - left + 1) + x], image->GetBits()[(top + y) * w + left + x]) << seed;
  }
}

// ImageMagick's trim box ("%@": width x height + left + top) of the committed chair and shadow
// and of pictures with partly transparent edges.
TEST_F(ObjsFromImagesTest, CropBoxMatchesImageMagick) {
  std::vector<std::string> paths = {commit_data("Chair.png"), commit_data("Chair_shadow.png"), commit_data("a.png")};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 random(seed);
    std::unique_ptr<ImageLib::Image> image(ImageLib::NewImage(60, 50));
    // Twelve draws over the 60 x 50 = 3000 pixels, with alpha from 1 to 254. Even the faintest of
    // them has to count as visible for the crop box to agree with ImageMagick's.
    for (int i = 0; i < 12; ++i) image->GetBits()[random() % 3000] = (1 + random() % 254) << 24 | 0x336699;
    fs::create_directories(folder / "art");
    paths.push_back(write_picture(source("random" + std::to_string(seed) + ".png"), *image));
  }
  for (const std::string& path : paths) {
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadImageFile(path, false));
    ASSERT_TRUE(image) << path;
    const std::shared_ptr<ImageTruncatedData> cut = truncate_image(*image, "n");
    // The program's output holds the box as text, such as "5x7+3+4", and the crop is written in
    // the same form below so that one comparison covers size and offset.
    const testing_support::ProgramRun magick =
        testing_support::RunProgram({"convert", path, "-format", "%@", "info:"});
    ASSERT_EQ(magick.exitCode, 0) << "ImageMagick's convert (Debian package imagemagick): " << magick.output;
    std::ostringstream ours;
    ours << cut->image->GetWidth() << "x" << cut->image->GetHeight() << "+" << cut->offset.x << "+" << cut->offset.y;
    EXPECT_EQ(magick.output, ours.str()) << path;
  }
}

// A picture is centred on the canvas and its crop offset is added: (canvas - size) / 2 + offset,
// with integer division. For 800 x 600 on 1024 x 768 and a box at (10, 20), that is 112 + 10 = 122
// and 84 + 20 = 104. A picture larger than the canvas gets a negative centring term, as in (640 -
// 1024) / 2 + 300 = 108.
TEST_F(ObjsFromImagesTest, PlacesStandWhereThePictureLayOnTheCanvas) {
  struct Case {
    int canvas_w, canvas_h;
    int w, h;
    Box box;
    float x, y;
  };
  for (const Case& c : {Case{1024, 768, 1024, 768, {100, 50, 100, 10}, 100, 50},
                        Case{1024, 768, 1031, 768, {100, 50, 100, 10}, 97, 50},  // -7 / 2 is -3, not -4
                        Case{1024, 768, 1033, 771, {0, 0, 1, 1}, -4, -1}, Case{1024, 768, 800, 600, {10, 20, 5, 5}, 122, 104},
                        Case{640, 480, 1024, 768, {300, 200, 8, 8}, 108, 56}}) {
    // The canvas size has to be in place before the import is built, because the expected
    // positions depend on it.
    gleam::app_config().set<int>("screen/@lx", c.canvas_w);
    gleam::app_config().set<int>("screen/@ly", c.canvas_h);
    gleam::app_config().sync_values();
    const ObjsFromImages import("lvl", {picture("thing.png", c.w, c.h, c.box)});
    ASSERT_EQ(import.places().size(), 1u);
    const ImportedPlace& place = import.places()[0];
    EXPECT_EQ(place.name.str(), "lvl/thing");
    EXPECT_EQ(place.position.x, c.x) << c.w;
    EXPECT_EQ(place.position.y, c.y) << c.h;
    ASSERT_TRUE(place.box);
    EXPECT_EQ(place.box->size.x, static_cast<float>(c.box.width));
    EXPECT_EQ(place.box->size.y, static_cast<float>(c.box.height));
    // The crop offset is already part of the position, so the box itself starts at 0. Counting it
    // in both would shift the object twice.
    EXPECT_EQ(place.box->offset.x, 0.0f);
    EXPECT_TRUE(place.shadow_name.empty());
    // The images are held through their base type. A cropped picture keeps its offset and the size
    // of its source, from which the position can be worked out again.
    const auto* cut = dynamic_cast<const ImageTruncatedData*>(import.images_data()[0].get());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->offset, (math::Point2<int>{c.box.left, c.box.top}));
    EXPECT_EQ(cut->source_size, (math::Point2<int>{c.w, c.h}));
  }
}

// One name, level plus stem with its case kept, ties the records together: the object, its state's
// presentation_name and the presentation's id and file name all carry it. The group is the level
// name alone.
TEST_F(ObjsFromImagesTest, RecordsOfAnObject) {
  const ObjsFromImages import("garden/a", {picture("Lamp.png", 64, 64, {3, 4, 5, 6})});
  ASSERT_EQ(import.objs_data().size(), 1u);
  const logic::StaticObjData& obj = *import.objs_data()[0];
  EXPECT_EQ(obj.name.str(), "garden/a/Lamp");
  EXPECT_EQ(obj.group, "garden/a");
  ASSERT_EQ(obj.states.size(), 1u);
  EXPECT_EQ(obj.states[0].presentation_name.str(), "garden/a/Lamp");
  ASSERT_EQ(import.presentations_data().size(), 1u);
  const logic::PresentationData& presentation = *import.presentations_data()[0];
  EXPECT_EQ(presentation.id.str(), "garden/a/Lamp");
  EXPECT_EQ(presentation.file_name, "garden/a/Lamp");
  EXPECT_EQ(presentation.title_key.str(), "garden/a/Lamp");
  EXPECT_EQ(presentation.out_type, logic::presentation_data::out_usual);
  // The lookup returns the stored record itself, not an equal copy, and an empty pointer for an
  // unknown id.
  EXPECT_EQ(import.presentation_data(StrDup("garden/a/Lamp")).get(), &presentation);
  EXPECT_FALSE(import.presentation_data(StrDup("garden/a/Other")));
  EXPECT_TRUE(import.shadows_data().empty());
  EXPECT_EQ(import.folder(), "garden/a");
  EXPECT_TRUE(import.errors().empty());
}

// The order of the files does not matter for pairing. A shadow without its object, or one whose
// owner name is empty, becomes an object instead: {lone, table} gives two objects and no shadow.
TEST_F(ObjsFromImagesTest, ShadowPairing) {
  struct Case {
    std::vector<std::string> files;
    size_t objects, shadows;
    const char* shadow_of_first;  // the first place's shadow name
  };
  const std::string table = picture("TABLE.png", 100, 80, {20, 10, 30, 20});
  const std::string shadow = picture("Table_shadow.png", 100, 80, {25, 25, 40, 10});
  const std::string lone = picture("_shadow.png", 100, 80, {0, 0, 2, 2});
  for (const Case& c : {Case{{table, shadow}, 1, 1, "../lvl/Table_shadow"}, Case{{shadow, table}, 1, 1, "../lvl/Table_shadow"},
                        Case{{shadow}, 1, 0, ""}, Case{{lone, table}, 2, 0, ""}}) {
    const ObjsFromImages import("lvl", c.files);
    EXPECT_EQ(import.objs_data().size(), c.objects) << c.files[0];
    EXPECT_EQ(import.shadows_data().size(), c.shadows) << c.files[0];
    // A paired shadow adds no object, but its picture stays in images_data, so it is saved with
    // the others.
    EXPECT_EQ(import.images_data().size(), c.files.size());
    ASSERT_FALSE(import.places().empty());
    EXPECT_EQ(import.places()[0].shadow_name.str(), c.shadow_of_first) << c.files[0];
  }
  // Alone, the shadow picture is an object of its own name.
  EXPECT_EQ(ObjsFromImages("lvl", {shadow}).objs_data()[0]->name.str(), "lvl/Table_shadow");
  // The shadow's top-left relative to the object's, both centred on one canvas:
  // (100 - 100) / 2 + (25 - 20), (80 - 80) / 2 + (25 - 10).
  const ObjsFromImages paired("lvl", {table, shadow});
  const ImportedPlace& place = paired.places()[0];
  EXPECT_EQ(place.shadow_position.x, 5.0f);
  EXPECT_EQ(place.shadow_position.y, 15.0f);
  // This is the size of the cropped shadow, not of the 100 x 80 picture it was cut from.
  EXPECT_EQ(place.shadow_box.size.x, 40.0f);
  EXPECT_EQ(place.shadow_box.size.y, 10.0f);
  EXPECT_EQ(paired.shadows_data()[0]->name, "../lvl/Table_shadow");
  EXPECT_EQ(paired.shadows_data()[0]->junction_point.x, 0.0f);
  // Pictures of other sizes: (101 - 96) / 2 = 2 (truncated) and (80 - 77) / 2 = 1.
  const std::string wide_shadow = picture("wide/Table_shadow.png", 96, 77, {0, 0, 4, 4});
  const ObjsFromImages sized("lvl", {picture("wide/table.png", 101, 80, {1, 1, 4, 4}), wide_shadow});
  // The results are 1 and 0. The halves are taken from the difference of the two picture sizes;
  // subtracting two positions centred on a canvas 1024 wide would round differently: 464 - 461 = 3
  // instead of 2.
  EXPECT_EQ(sized.places()[0].shadow_position.x, 2.0f + (0 - 1));
  EXPECT_EQ(sized.places()[0].shadow_position.y, 1.0f + (0 - 1));
}

TEST_F(ObjsFromImagesTest, TheCommittedChairAndItsShadow) {
  const ObjsFromImages import("editor", {commit_data("Chair.png"), commit_data("Chair_shadow.png")});
  ASSERT_EQ(import.places().size(), 1u);
  const ImportedPlace& place = import.places()[0];
  // The script stands the chair at (430, 330) on a 1024 x 768 canvas.
  EXPECT_EQ(place.position.x, 430.0f);
  EXPECT_EQ(place.position.y, 330.0f);
  EXPECT_EQ(place.shadow_name.str(), "../editor/Chair_shadow");
  const auto* shadow = dynamic_cast<const ImageTruncatedData*>(import.images_data()[1].get());
  ASSERT_NE(shadow, nullptr);
  // The chair's position is subtracted from the shadow's crop offset with no centring term, so the
  // expected values hold for pictures of the canvas's own size. The shadow is entry 1 because
  // images follow the order of the files.
  EXPECT_EQ(place.shadow_position.x, static_cast<float>(shadow->offset.x - 430));
  EXPECT_EQ(place.shadow_position.y, static_cast<float>(shadow->offset.y - 330));
}

// The stem ignores the extension, so a.png and a.jpg both become "lvl/a". Both objects and both
// images are kept, but the second presentation is refused and the name keeps pointing at the first
// image, with one report for each clash.
TEST_F(ObjsFromImagesTest, TwoPicturesOfOneStem) {
  LogCapture log;
  const std::string png = picture("a.png", 50, 40, {1, 2, 3, 4});
  const std::string jpg = folder / "art/a.jpg";
  // JPEG has no alpha, so this picture is not cropped and stays 20 pixels wide. The PNG is cropped
  // to 3, and the width tells which of the two was used.
  std::unique_ptr<ImageLib::Image> opaque(ImageLib::NewImage(20, 10));
  for (int i = 0; i < 200; ++i) opaque->GetBits()[i] = 0xFF2060A0;
  ASSERT_TRUE(ImageLib::WriteJpegFile(jpg, opaque.get(), 90));
  const ObjsFromImages import("lvl", {png, jpg});
  EXPECT_EQ(import.images_data().size(), 2u);
  ASSERT_EQ(import.objs_data().size(), 2u);
  EXPECT_EQ(import.objs_data()[0]->name, import.objs_data()[1]->name);
  EXPECT_EQ(import.presentations_data().size(), 1u);
  EXPECT_EQ(log.count("EXPECT: presentation_data_ && !presentation_data_->id.empty() && "
                      "!presentation_data(presentation_data_->id)"),
            1);
  EXPECT_EQ(log.count("EXPECT: !obj_data_id.empty() && obj_id_to_image_index.find(obj_data_id) == "
                      "obj_id_to_image_index.end()"),
            1);
  // Both places show the first picture.
  ASSERT_EQ(import.places().size(), 2u);
  for (const ImportedPlace& place : import.places()) EXPECT_EQ(place.box->size.x, 3.0f);
  // Both are saved under one name: the second asks before it replaces the first.
  EXPECT_TRUE(import.images_data()[0]->save(user_folder()));
  EXPECT_TRUE(boxes.empty());
  // The fixture's default answer is No, so the second save fails and leaves the first picture in
  // place. Both targets end in .png, although the second source was a JPEG.
  EXPECT_FALSE(import.images_data()[1]->save(user_folder()));
  ASSERT_EQ(boxes.size(), 1u);
  const std::string target = pending_folder() + "/lvl/a.png";
  EXPECT_EQ(boxes[0].text, "Перезаписать файл: " + target + "?");
  EXPECT_EQ(boxes[0].caption, "Подтверждение");
  EXPECT_EQ(boxes[0].type, platform::kMbYesNo | platform::kMbIconQuestion);
  EXPECT_EQ(testing_support::ReadPng(target).width, 3);
}

// Six files go in and one object comes out. Three cannot be loaded and two load but show nothing,
// which makes the five errors, listed in the order of the files. A bad file does not stop the ones
// after it.
TEST_F(ObjsFromImagesTest, UnreadableAndEmptyPicturesAreReportedAndSkipped) {
  LogCapture log;
  const std::string broken = folder / "art/broken.png";
  // The PNG signature is correct and the rest is not, so the failure arises in decoding and not in
  // recognising the format.
  write_bytes(broken, "\x89PNG\r\n\x1a\n not really");
  const std::string text = folder / "art/notes.txt";
  write_bytes(text, "a list of things");
  const std::string empty = picture("Empty.png", 1024, 768, {0, 0, 0, 0});
  const std::string good = picture("cup.png", 30, 30, {5, 5, 5, 5});
  const std::string missing = folder / "art/missing.png";
  const ObjsFromImages import("lvl", {broken, empty, text, good, missing, commit_data("Empty.png")});
  ASSERT_EQ(import.objs_data().size(), 1u);
  EXPECT_EQ(import.objs_data()[0]->name.str(), "lvl/cup");
  EXPECT_EQ(import.images_data().size(), 1u);
  EXPECT_EQ(import.places().size(), 1u);
  for (const std::string& path : {broken, text, missing}) EXPECT_TRUE(log.has("EXPECT: Could not load image: " + path));
  EXPECT_EQ(log.count("EXPECT: !box_is_empty"), 2);
  ASSERT_EQ(import.errors().size(), 5u);
  EXPECT_NE(import.errors()[0].find(broken), std::string::npos);
  EXPECT_NE(import.errors()[1].find("shows nothing"), std::string::npos);
}

// A refused level name leaves the import empty with one error that quotes the name, and an
// animation added later is refused too.
TEST_F(ObjsFromImagesTest, NamesThatWouldLeaveTheObjectsFolderAreRefused) {
  const std::string good = picture("cup.png", 30, 30, {5, 5, 5, 5});
  for (const char* level : {"..", "../outside", "/tmp/abs", "a/../../b", "C:\\x", "", "a//b"}) {
    LogCapture log;
    ObjsFromImages import(level, {good});
    EXPECT_TRUE(import.images_data().empty()) << level;
    EXPECT_TRUE(import.objs_data().empty()) << level;
    EXPECT_TRUE(import.places().empty()) << level;
    ASSERT_EQ(import.errors().size(), 1u) << level;
    EXPECT_NE(import.errors()[0].find(std::string("\"") + level + "\""), std::string::npos) << import.errors()[0];
    EXPECT_TRUE(log.has(import.errors()[0]));
    import.add_animation_3d("Ghost", {good});
    EXPECT_TRUE(import.images_data().empty()) << level;
  }
  // A stem of ".." or "." names no file of the folder.
  const std::string dots = picture("...png", 30, 30, {5, 5, 5, 5});
  const ObjsFromImages import("lvl", {dots, good});
  EXPECT_EQ(import.objs_data().size(), 1u);
  EXPECT_EQ(import.errors().size(), 1u);
  ObjsFromImages animation("lvl", {});
  animation.add_animation_3d("..", {good});
  EXPECT_TRUE(animation.images_data().empty());
  EXPECT_EQ(animation.errors().size(), 1u);
  // A record whose name was made elsewhere is checked again where it is written.
  ImageTruncatedData escaping;
  escaping.name = "../escaped";
  escaping.image.reset(ImageLib::NewImage(1, 1));
  EXPECT_FALSE(escaping.save(user_folder()));
  Animation3DImageData copied;
  copied.folder = "lvl/../../escaped";
  copied.files = {good};
  EXPECT_FALSE(copied.save(user_folder()));
  EXPECT_FALSE(fs::exists(folder / "escaped.png"));
  EXPECT_FALSE(fs::exists(folder / "escaped"));
}

// Tells a rename from a rewrite: a renamed file keeps its inode, while writing into an existing
// file keeps the inode of that file. A missing file gives 0.
ino_t inode_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Three saves meet the same existing file: answered No, answered Yes while the file is held open,
// and answered Yes with the file free. The last one alone changes what is on disk.
TEST_F(ObjsFromImagesTest, OverwriteAnsweredNoKeepsYesReplacesInOneStep) {
  const ObjsFromImages import("lvl", {picture("cup.png", 30, 30, {5, 5, 6, 7})});
  const std::string target = pending_folder() + "/lvl/cup.png";
  write_bytes(target, "the old picture");
  const ino_t old_inode = inode_of(target);
  answer = platform::kIdNo;
  EXPECT_FALSE(import.images_data()[0]->save(user_folder()));
  EXPECT_EQ(read_bytes(target), "the old picture");
  answer = platform::kIdYes;
  // A writer holding the old file makes the write fail: the old picture stays whole.
  {
    // The inner scope ends the log capture, and the handle is closed before the next save, which
    // needs the file to be free.
    const platform::FileHandle held = platform::open_file(target, platform::kAccessWrite, platform::Disposition::OpenExisting);
    ASSERT_NE(held, platform::kInvalidFile);
    LogCapture log;
    EXPECT_FALSE(import.images_data()[0]->save(user_folder()));
    EXPECT_TRUE(log.has("EXPECT: saved"));
    platform::close_file(held);
  }
  EXPECT_EQ(read_bytes(target), "the old picture");
  EXPECT_TRUE(import.images_data()[0]->save(user_folder()));
  // One question for each save, including the one whose write failed after the answer.
  EXPECT_EQ(boxes.size(), 3u);
  // Renamed over the old file, not written into it or after deleting it.
  EXPECT_NE(inode_of(target), old_inode);
  EXPECT_EQ(testing_support::ReadPng(target).width, 6);
  // The picture must be the only entry, so no helper file may remain from either the failed or the
  // successful save.
  for (const auto& entry : fs::directory_iterator(pending_folder() + "/lvl"))
    EXPECT_EQ(entry.path().filename(), "cup.png") << "left behind: " << entry.path();
}

// The import writes into the pending folder alone: a picture of the same name in the data is asked
// about and stays as it was whatever the answer; without a per-user folder nothing is written.
TEST_F(ObjsFromImagesTest, PicturesGoToThePerUserCopyAndTheDataStaysUntouched) {
  const ObjsFromImages import("lvl", {picture("cup.png", 30, 30, {5, 5, 6, 7})});
  const std::string in_data = objects_folder() + "/lvl/cup.png";
  const std::string copy = pending_folder() + "/lvl/cup.png";
  write_bytes(in_data, "the data's picture");
  // No has to come before Yes: once the copy has been written, the check that No leaves no copy
  // could not hold.
  for (const int reply : {platform::kIdNo, platform::kIdYes}) {
    answer = reply;
    boxes.clear();
    EXPECT_EQ(import.images_data()[0]->save(user_folder()), reply == platform::kIdYes);
    ASSERT_EQ(boxes.size(), 1u);
    // The question names the file in the data, although the write goes to the pending folder.
    EXPECT_EQ(boxes[0].text, "Перезаписать файл: " + in_data + "?");
    EXPECT_EQ(read_bytes(in_data), "the data's picture");
    EXPECT_EQ(fs::exists(copy), reply == platform::kIdYes);
  }
  EXPECT_EQ(testing_support::ReadPng(copy).width, 6);
  LogCapture log;
  EXPECT_FALSE(import.images_data()[0]->save(""));
  EXPECT_TRUE(log.has("no per-user folder")) << log.text();
}

// A save of the level moves the pending files its places name into the per-user copy, each over its
// old copy by a rename, and drops the rest; a discard drops them all. Other levels keep theirs.
TEST_F(ObjsFromImagesTest, PendingFilesTheLevelNamesMoveInTheOthersGo) {
  const std::string pending = pending_folder();
  // Four pending files cover the cases: one to replace an older copy, one to be dropped, one in a
  // nested folder and one that belongs to another level.
  write_bytes(pending + "/lvl/cup.png", "the new cup");
  write_bytes(pending + "/lvl/undone.png", "taken back");
  write_bytes(pending + "/lvl/Animations3D/Ghost/ghost.png", "texture");
  write_bytes(pending + "/other/kept.png", "another level's");
  write_bytes(copy_folder() + "/lvl/cup.png", "the old cup");
  const ino_t new_inode = inode_of(pending + "/lvl/cup.png");
  std::vector<std::string> asked;
  // The callback gets paths relative to the objects folder, level name included and with forward
  // slashes, and answers whether the level still uses the file.
  const auto keep = [&asked](const std::string& relative) {
    asked.push_back(relative);
    return relative == "lvl/cup.png" || relative.starts_with("lvl/Animations3D/");
  };
  std::vector<std::string> failed;
  EXPECT_TRUE(commit_pending(user_folder(), "lvl", keep, &failed));
  EXPECT_TRUE(failed.empty());
  // The order in which files are visited is not part of the contract, so the names are sorted
  // before they are compared.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"lvl/Animations3D/Ghost/ghost.png", "lvl/cup.png", "lvl/undone.png"}));
  EXPECT_EQ(read_bytes(copy_folder() + "/lvl/cup.png"), "the new cup");
  // The old copy's place is taken by the pending file itself, so its inode moves along with it.
  EXPECT_EQ(inode_of(copy_folder() + "/lvl/cup.png"), new_inode) << "moved by a rename";
  EXPECT_EQ(read_bytes(copy_folder() + "/lvl/Animations3D/Ghost/ghost.png"), "texture");
  EXPECT_FALSE(fs::exists(copy_folder() + "/lvl/undone.png"));
  EXPECT_FALSE(fs::exists(pending + "/lvl"));
  EXPECT_EQ(read_bytes(pending + "/other/kept.png"), "another level's");
  EXPECT_FALSE(fs::exists(objects_folder())) << "the data gets nothing";

  write_bytes(pending + "/lvl/cup.png", "a newer cup");
  // Dropping touches the pending files alone. The copy committed before keeps its contents.
  drop_pending(user_folder(), "lvl");
  EXPECT_FALSE(fs::exists(pending + "/lvl"));
  EXPECT_EQ(read_bytes(copy_folder() + "/lvl/cup.png"), "the new cup");
  EXPECT_EQ(read_bytes(pending + "/other/kept.png"), "another level's");
  // Nothing pending, or a level name that would leave the folder: nothing to do.
  EXPECT_TRUE(commit_pending(user_folder(), "lvl", keep, &failed));
  drop_pending(user_folder(), "../other");
  EXPECT_TRUE(fs::exists(pending + "/other/kept.png"));
}

// A pending file that cannot be moved stays pending and is named; the others move.
TEST_F(ObjsFromImagesTest, APendingFileThatCannotMoveStaysPending) {
  const std::string pending = pending_folder();
  write_bytes(pending + "/lvl/cup.png", "cup");
  write_bytes(pending + "/lvl/jar.png", "jar");
  // A folder where the cup's copy would go: the rename cannot replace it.
  fs::create_directories(copy_folder() + "/lvl/cup.png/inside");
  std::vector<std::string> failed;
  LogCapture log;
  EXPECT_FALSE(commit_pending(user_folder(), "lvl", [](const std::string&) { return true; }, &failed));
  EXPECT_EQ(failed, std::vector<std::string>{copy_folder() + "/lvl/cup.png"});
  EXPECT_EQ(read_bytes(pending + "/lvl/cup.png"), "cup");
  EXPECT_FALSE(fs::exists(pending + "/lvl/jar.png"));
  EXPECT_EQ(read_bytes(copy_folder() + "/lvl/jar.png"), "jar");
}

// The written picture as pngcheck and Pillow read it: the cropped pixels, alpha included.
TEST_F(ObjsFromImagesTest, SavedPicturesPassPngcheckAndPillow) {
  const ObjsFromImages import("editor", {commit_data("Chair.png"), commit_data("Chair_shadow.png")});
  for (const std::shared_ptr<ImageData>& data : import.images_data()) {
    ASSERT_TRUE(data->save(user_folder()));
    const auto& cut = dynamic_cast<const ImageTruncatedData&>(*data);
    // The record's name has no extension; save adds .png to it.
    const std::string path = pending_folder() + "/" + cut.name + ".png";
    const testing_support::ProgramRun check = testing_support::RunProgram({"pngcheck", "-q", path});
    EXPECT_EQ(check.exitCode, 0) << "pngcheck (Debian package pngcheck): " << check.output;
    const testing_support::RgbaPicture decoded = testing_support::PillowDecode(path);
    ASSERT_TRUE(decoded.failure.empty()) << decoded.failure;
    ASSERT_EQ(decoded.width, cut.image->GetWidth());
    ASSERT_EQ(decoded.height, cut.image->GetHeight());
    // Width and height were asserted equal first, so the number of decoded pixels is a valid
    // length for reading from the crop's raw pointer.
    const uint32_t* bits = cut.image->GetBits();
    EXPECT_EQ(decoded.pixels, std::vector<uint32_t>(bits, bits + decoded.pixels.size())) << path;
  }
  EXPECT_TRUE(boxes.empty());
}

// An animation is added to an import built without pictures. Its files go to
// level/Animations3D/name, its presentation points to that folder plus the stem of the .a3d file,
// and its object is grouped under the level.
TEST_F(ObjsFromImagesTest, AnimationWithItsTextures) {
  ObjsFromImages import("level3", {});
  EXPECT_TRUE(import.images_data().empty() && import.objs_data().empty() && import.places().empty() &&
              import.presentations_data().empty() && import.shadows_data().empty());
  const std::vector<std::string> files = {commit_data("ghost.png"), commit_data("Ghost.a3d")};
  import.add_animation_3d("Ghost", files);
  ASSERT_EQ(import.images_data().size(), 1u);
  const auto* animation = dynamic_cast<const Animation3DImageData*>(import.images_data()[0].get());
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->folder, "level3/Animations3D/Ghost");
  EXPECT_EQ(animation->files, files);
  ASSERT_EQ(import.objs_data().size(), 1u);
  EXPECT_EQ(import.objs_data()[0]->name.str(), "level3/Animations3D/Ghost");
  EXPECT_EQ(import.objs_data()[0]->group, "level3");
  ASSERT_EQ(import.presentations_data().size(), 1u);
  EXPECT_EQ(import.presentations_data()[0]->file_name, "level3/Animations3D/Ghost/Ghost");
  EXPECT_EQ(import.presentations_data()[0]->out_type, logic::presentation_data::out_animation_3d);
  ASSERT_EQ(import.places().size(), 1u);
  EXPECT_EQ(import.places()[0].name.str(), "level3/Animations3D/Ghost");
  // There is no picture to measure, so the place stands at 0 and has no box.
  EXPECT_EQ(import.places()[0].position.x, 0.0f);
  EXPECT_FALSE(import.places()[0].box);
  EXPECT_TRUE(import.places()[0].shadow_name.empty());

  // The files are copied byte for byte, textures included, and keep their own names and case.
  ASSERT_TRUE(import.images_data()[0]->save(user_folder()));
  for (const std::string& name : {"ghost.png", "Ghost.a3d"})
    EXPECT_EQ(read_bytes(pending_folder() + "/level3/Animations3D/Ghost/" + name), read_bytes(commit_data(name))) << name;
  // Again: both exist; No keeps both and fails, Yes replaces both.
  EXPECT_FALSE(import.images_data()[0]->save(user_folder()));
  // Each of the two files brings its own question, and No to the first does not skip the second.
  // The run answered Yes adds two more, hence 4 below.
  EXPECT_EQ(boxes.size(), 2u);
  answer = platform::kIdYes;
  EXPECT_TRUE(import.images_data()[0]->save(user_folder()));
  EXPECT_EQ(boxes.size(), 4u);
}

// The records follow from the file names alone: b.png is not on disk and c.A3D is no real
// animation, yet both are accepted. Reading the files is left to save.
TEST_F(ObjsFromImagesTest, AnimationFileChoices) {
  LogCapture log;
  const std::string damaged = folder / "art/c.A3D";
  write_bytes(damaged, "not an animation");
  write_bytes(folder / "art/a.a3d", "first");
  struct Case {
    std::vector<std::string> files;
    const char* file_name;
    // How many times the report about several .a3d files is expected. With a.a3d and c.A3D
    // selected the last one wins, and without any the file name ends at the folder's slash.
    int several;
  };
  for (const Case& c : {Case{{source("b.png"), damaged}, "lvl/Animations3D/c/c", 0},
                        Case{{source("a.a3d"), damaged}, "lvl/Animations3D/c/c", 1},
                        Case{{source("b.png")}, "lvl/Animations3D/c/", 0}}) {
    // A capture of its own for each case, so that the counts do not add up over the loop.
    LogCapture each;
    ObjsFromImages import("lvl", {});
    import.add_animation_3d("c", c.files);
    ASSERT_EQ(import.presentations_data().size(), 1u);
    EXPECT_EQ(import.presentations_data()[0]->file_name, c.file_name);
    // The log indents a report's further lines under its first.
    EXPECT_EQ(each.count("EXPECT: Ошибка\n"), c.several);
    EXPECT_EQ(each.count("Среди выбранных файлов несколько с расширением a3d"), c.several);
  }
  // A damaged animation is copied as it is; a file that cannot be read fails that copy alone.
  ObjsFromImages import("lvl", {});
  import.add_animation_3d("c", {source("missing.png"), damaged});
  // The missing file comes first in the list, yet the animation after it is still copied. The
  // result is false because one copy failed, and a single report names its source and destination.
  EXPECT_FALSE(import.images_data()[0]->save(user_folder()));
  EXPECT_EQ(read_bytes(pending_folder() + "/lvl/Animations3D/c/c.A3D"), "not an animation");
  EXPECT_TRUE(log.has("EXPECT: Не удалось скопировать файл:\n"));
  EXPECT_TRUE(log.has("file_path_src = " + source("missing.png") + "\n"));
  EXPECT_TRUE(log.has("file_path_dst = " + pending_folder() + "/lvl/Animations3D/c/missing.png\n"));
  EXPECT_EQ(log.count("file_path_src = "), 1);
}

// False has two meanings here: there is no file to overwrite, or the user answered No. A caller
// has to check for the file itself to know whether it may write.
TEST_F(ObjsFromImagesTest, ConfirmOverwriteAsksOnlyForAnExistingFile) {
  EXPECT_FALSE(confirm_overwrite(folder / "none.png"));
  EXPECT_TRUE(boxes.empty());
  write_bytes(folder / "there.png", "x");
  answer = platform::kIdYes;
  EXPECT_TRUE(confirm_overwrite(folder / "there.png"));
  answer = platform::kIdNo;
  EXPECT_FALSE(confirm_overwrite(folder / "there.png"));
  EXPECT_EQ(boxes.size(), 2u);
}

}  // namespace
}  // namespace varok::game::lib::objs_from_images
