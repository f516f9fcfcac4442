/*
 * Exercises a brush stroke that wipes a picture away or reveals it, from loading and scaling the
 * stroke to the pixels left after playing. Most tests write a small stroke file, give the effect a
 * picture, load the file, call play and step update_playing until the stroke ends. The picture
 * comes before the load because the stroke is scaled to it. Others record a stroke by hand, save
 * it and load it again, or feed in strokes and pictures that must be refused. The last ones play
 * the demo's own stroke and compare drawn pixels.
 */
#include "Gui/scene/BrushEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "src/varok/FStream.h"
#include "support/Pictures.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

using game::logic::test::LogCapture;
using Vector2 = math::Vector2<float>;

// The default pixel is opaque, so an untouched spot reads as alpha 255 and any lower value is the
// brush's doing.
std::shared_ptr<Gleam::MemoryImage> brush_picture(int width, int height, uint32_t pixel = 0xFF336699u) {
  return testing_support::MakeFilled(width, height, pixel);
}

// Takes the alpha from the top byte of a pixel stored row after row. Nothing checks the range, so
// x and y must lie inside the picture.
uint32_t alpha_at(Gleam::MemoryImage& image, int x, int y) { return image.GetBits()[x + y * image.Width()] >> 24; }

// With no soft rim and full opacity, a pixel is either wiped to 0 or left alone, which lets tests
// probe the exact edge of the brush.
lib::BrushParams hard_brush(float size) {
  lib::BrushParams brush;
  brush.size = size;
  brush.alpha_max = 255;
  brush.smooth_len = 0;
  return brush;
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A stroke file as a recorder would leave it: the source size, the brush with `fields` of its
// three values, and the key lists.
struct StrokeFile {
  uint32_t width = 200, height = 100;
  // Counts the values that follow the size: 0 writes the size alone, 1 adds alpha_max and 2 adds
  // smooth_len as well.
  int fields = 2;
  float size = 20, alpha_max = 200, smooth_len = 6;
  g::CurveKeys keys;

  // The order of the writes is the file format that load reads, so a field can't be moved here
  // alone. The stream is closed before the path is returned, as callers load the file at once.
  std::string write(testing_support::TempFolder& folder, const std::string& name) const {
    const std::string path = (folder.path() + "/" + name);
    io::OFStream out(path);
    out.write_u8(0);
    out.write_u32(width);
    out.write_u32(height);
    out.write_u8(static_cast<uint8_t>(fields));
    out.write_f32(size);
    if (fields >= 1) out.write_f32(alpha_max);
    if (fields >= 2) out.write_f32(smooth_len);
    io::write_interpolators(out, keys);
    out.close();
    return path;
  }
};

// A straight run along row 20 from x 10 to x 110, with the middle key at half the duration. A
// duration of 0 puts all three keys at time 0, which the test of strokes without speed relies on.
g::CurveKeys line_keys(float duration) {
  g::CurveKeys keys;
  keys.positions = {{0, {10, 20}}, {duration / 2, {60, 20}}, {duration, {110, 20}}};
  keys.angles = {{0, 1}, {duration, 2}};
  return keys;
}

TEST(BrushEffectTest, AStrokeRecordedOnAnotherSizeIsScaledEachTimeFromItsOwnSize) {
  testing_support::TempFolder folder;
  StrokeFile file;
  file.keys = line_keys(4);
  const std::string path = file.write(folder, "brush_data.dat");
  BrushEffect effect;
  // The stroke was recorded on 200 x 100, so it doubles across and keeps its height: key (60, 20)
  // becomes (120, 20). The brush's size and rim double too, from 20 to 40 and from 6 to 12, while
  // opacity and times stay.
  effect.set_image(brush_picture(400, 100), BrushEffect::image_type_simple, 10);
  // The second load must give 120 again; scaling on top of the first result would give 240.
  for (int load = 0; load < 2; ++load) {
    effect.load(path);
    ASSERT_EQ(effect.stroke_keys().positions.size(), 3u);
    EXPECT_EQ(effect.stroke_keys().positions[1].position, (Vector2{120, 20})) << load;
    EXPECT_EQ(effect.stroke_keys().positions[2].time, 4.0f);
    EXPECT_EQ(effect.stroke_keys().angles, file.keys.angles);
    EXPECT_FLOAT_EQ(effect.brush().size, 40);
    EXPECT_FLOAT_EQ(effect.brush().smooth_len, 12);
    EXPECT_FLOAT_EQ(effect.brush().alpha_max, 200);
  }
}

TEST(BrushEffectTest, BrushFieldsMissingFromTheFileTakeTheirDefaults) {
  struct Case {
    int fields;
    float alpha_max, smooth_len;
  };
  testing_support::TempFolder folder;
  // The file's 200 and 6 differ from the defaults 255 and 10, so each row shows which values were
  // read. The picture has the recorded size, which keeps scaling out of the result.
  for (const Case& c : {Case{0, 255, 10}, Case{1, 200, 10}, Case{2, 200, 6}}) {
    StrokeFile file;
    file.fields = c.fields;
    file.keys = line_keys(1);
    BrushEffect effect;
    effect.set_image(brush_picture(200, 100), BrushEffect::image_type_simple, 10);
    effect.load(file.write(folder, "count" + std::to_string(c.fields) + ".dat"));
    EXPECT_FLOAT_EQ(effect.brush().size, 20) << c.fields;
    EXPECT_FLOAT_EQ(effect.brush().alpha_max, c.alpha_max) << c.fields;
    EXPECT_FLOAT_EQ(effect.brush().smooth_len, c.smooth_len) << c.fields;
  }
}

TEST(BrushEffectTest, AStrokeWithoutKeysIsFinishedAtOnce) {
  testing_support::TempFolder folder;
  BrushEffect effect;
  effect.set_image(brush_picture(200, 100), BrushEffect::image_type_simple, 10);
  effect.load(StrokeFile{}.write(folder, "empty.dat"));
  effect.play(BrushEffect::paint_mode_disappear, 2);
  EXPECT_FLOAT_EQ(effect.stroke_duration(), 0);
  EXPECT_EQ(effect.brush_position(), (Vector2{0, 0}));
  // Finished before the first update, so a caller that waits for the end never hangs on an empty
  // stroke.
  EXPECT_TRUE(effect.is_finished());
  effect.update_playing(0.1f);
  // The brush position reads (0, 0) for want of keys, yet an update must not paint there.
  EXPECT_EQ(alpha_at(*effect.parts_image(), 0, 0), 255u);
}

TEST(BrushEffectTest, PlayingTakesThePlayTimeWhateverTheRecordedLength) {
  testing_support::TempFolder folder;
  StrokeFile file;
  file.keys = line_keys(4);
  BrushEffect effect;
  effect.set_image(brush_picture(200, 100), BrushEffect::image_type_simple, 10);
  effect.load(file.write(folder, "four.dat"));
  effect.play(BrushEffect::paint_mode_disappear, 2);
  EXPECT_EQ(effect.state(), BrushEffect::state_playing);
  EXPECT_FLOAT_EQ(effect.stroke_duration(), 4);
  // The picture starts whole; the brush takes it away where it passes.
  EXPECT_EQ(alpha_at(*effect.parts_image(), 10, 20), 255u);
  // Half a second of a 2 s play is a quarter of the stroke, so recorded time 1 of 4. That is
  // halfway between the keys at x 10 and x 60, about 35 if the motion is even; the checks only ask
  // for 20 to 40.
  effect.update_playing(0.5f);
  EXPECT_FLOAT_EQ(effect.played_time(), 0.5f);
  EXPECT_GT(effect.brush_position().x, 20);
  EXPECT_LT(effect.brush_position().x, 40);
  EXPECT_EQ(alpha_at(*effect.parts_image(), 10, 20), 55u);  // 255 - 200
  // Row 60 is 40 rows below the stroke, far outside a brush 20 across.
  EXPECT_EQ(alpha_at(*effect.parts_image(), 10, 60), 255u);
  EXPECT_FALSE(effect.is_finished());
  // Four more steps bring the total to 2.5 s, past the play time of 2 s, so the end is reached
  // without counting on an exact sum.
  for (int n = 0; n < 4; ++n) effect.update_playing(0.5f);
  EXPECT_TRUE(effect.is_finished());
  // The end of the stroke doesn't change the state; callers must ask is_finished to learn that
  // playing is over.
  EXPECT_EQ(effect.state(), BrushEffect::state_playing);
  EXPECT_EQ(alpha_at(*effect.parts_image(), 110, 20), 55u);
}

TEST(BrushEffectTest, AppearingStartsTransparentAndRevealsUpToThePicture) {
  testing_support::TempFolder folder;
  StrokeFile file;
  file.keys = line_keys(1);
  file.alpha_max = 255;
  for (int type : {BrushEffect::image_type_simple, BrushEffect::image_type_from_parts}) {
    BrushEffect effect;
    // The picture is half transparent. Even a brush of opacity 255 may reveal it only up to its
    // own alpha of 0x80.
    effect.set_image(brush_picture(200, 100, 0x80336699u), type, 10);
    effect.load(file.write(folder, "appear.dat"));
    effect.play(BrushEffect::paint_mode_appear, 1);
    // The two image types keep their pixels in different places, so the same checks read them
    // through a different accessor for each.
    const auto alpha = [&](int x, int y) {
      return type == BrushEffect::image_type_simple ? alpha_at(*effect.parts_image(), x, y)
                                                    : *effect.tiles().pixel(x, y) >> 24;
    };
    // Checked before any update: play itself must hide the picture, or it would flash up whole for
    // a frame.
    EXPECT_EQ(alpha(60, 20), 0u) << type;
    while (!effect.is_finished()) effect.update_playing(0.01f);
    EXPECT_EQ(alpha(60, 20), 0x80u) << type;
    EXPECT_EQ(alpha(60, 80), 0u) << type;
  }
}

TEST(BrushEffectTest, TheMeshAppearsThroughItsPointColours) {
  testing_support::TempFolder folder;
  StrokeFile file;
  file.keys = line_keys(1);
  file.alpha_max = 255;
  BrushEffect effect;
  effect.set_image(brush_picture(200, 100), BrushEffect::image_type_with_regular_triangles, 10);
  // The 10 passed to set_image sets the number of points: 200 x 100 gives 20 x 10. They span the
  // picture with 19 and 9 gaps, hence a spacing a little over 10.
  EXPECT_EQ(effect.mesh().points_by_x(), 20);
  EXPECT_EQ(effect.mesh().points_by_y(), 10);
  effect.load(file.write(folder, "mesh.dat"));
  effect.play(BrushEffect::paint_mode_appear, 1);
  EXPECT_EQ(effect.mesh().point_color(6, 2) >> 24, 0u);
  while (!effect.is_finished()) effect.update_playing(0.01f);
  // The stroke's row 20 lies on row 1 of a grid about 11 pixels apart; the brush shrinks to
  // 1.85 + 2 points across with a rim of 0.55 + 2.
  EXPECT_EQ(effect.mesh().point_color(6, 1) >> 24, 239u);
  EXPECT_EQ(effect.mesh().point_color(6, 2) >> 24, 151u);
  EXPECT_EQ(effect.mesh().point_color(6, 8) >> 24, 0u);
}

TEST(BrushEffectTest, PaintingByHandRecordsTheKeysAndPaintsEachMove) {
  BrushEffect effect;
  effect.set_image(brush_picture(50, 50), BrushEffect::image_type_simple, 10);
  effect.begin_stroke({10, 10}, hard_brush(6), BrushEffect::paint_mode_disappear);
  EXPECT_EQ(effect.state(), BrushEffect::state_painting);
  // Starting a stroke records its first key but paints nothing; the pixel under the brush goes
  // with the first move.
  EXPECT_EQ(alpha_at(*effect.parts_image(), 10, 10), 255u);
  // The first argument is the time since the last key, not a time on the clock. The move paints
  // the whole way from the old position to the new one.
  effect.move_brush(0.1f, {30.7f, 10.2f});
  ASSERT_EQ(effect.stroke_keys().positions.size(), 2u);
  EXPECT_EQ(effect.stroke_keys().positions[0].time, 0.0f);
  EXPECT_EQ(effect.stroke_keys().positions[1].time, 0.1f);
  EXPECT_EQ(alpha_at(*effect.parts_image(), 10, 10), 0u);
  // The brush reaches 3 pixels from its path. Row 13 is 2.8 below the end at y 10.2 and is wiped;
  // x 34 is 3.3 beyond the end at x 30.7 and stays.
  EXPECT_EQ(alpha_at(*effect.parts_image(), 30, 13), 0u);
  EXPECT_EQ(alpha_at(*effect.parts_image(), 34, 10), 255u);
  effect.stop();
  // After stop a move is ignored, so no third key appears.
  effect.move_brush(0.1f, {40, 40});
  EXPECT_EQ(effect.stroke_keys().positions.size(), 2u);
}

TEST(BrushEffectTest, ASavedStrokeLoadsAndSavesToTheSameBytes) {
  testing_support::TempFolder folder;
  BrushEffect recorder;
  recorder.set_image(brush_picture(64, 48), BrushEffect::image_type_simple, 10);
  recorder.begin_stroke({1.5f, 2.25f}, hard_brush(9), BrushEffect::paint_mode_disappear);
  for (int n = 1; n < 20; ++n)
    recorder.move_brush(0.03f, {1.5f + 3.1f * static_cast<float>(n), 2.25f + static_cast<float>(n % 5)});
  const std::string first = (folder.path() + "/" + "first.dat");
  recorder.save(first);
  BrushEffect player;
  // A different image type but the same size: the type has no bearing on the stroke, and equal
  // sizes mean no scaling that could alter the numbers.
  player.set_image(brush_picture(64, 48), BrushEffect::image_type_from_parts, 10);
  player.load(first);
  EXPECT_EQ(player.stroke_keys(), recorder.stroke_keys());
  EXPECT_EQ(player.brush(), recorder.brush());
  const std::string second = (folder.path() + "/" + "second.dat");
  player.save(second);
  // Comparing bytes also covers what the key and brush comparisons can't see, such as the recorded
  // picture size.
  EXPECT_EQ(bytes_of(second), bytes_of(first));
}

// Faults mended: a stroke from a picture without pixels cannot be scaled, and a stroke without
// duration or played in no time has no speed.
TEST(BrushEffectTest, AStrokeFromAPictureWithoutPixelsIsRefused) {
  testing_support::TempFolder folder;
  BrushEffect effect;
  effect.set_image(brush_picture(200, 100), BrushEffect::image_type_simple, 10);
  StrokeFile good;
  good.keys = line_keys(1);
  effect.load(good.write(folder, "good.dat"));
  for (auto [w, h] : {std::pair<uint32_t, uint32_t>{0, 100}, {200, 0}}) {
    StrokeFile flat;
    flat.width = w;
    flat.height = h;
    // These keys last 3 s against the good stroke's 1 s, so a refused load that had already
    // replaced them would show below.
    flat.keys = line_keys(3);
    try {
      effect.load(flat.write(folder, "flat.dat"));
      ADD_FAILURE() << "accepted " << w << " x " << h;
    } catch (const io::Failure& e) {
      EXPECT_NE(std::string(e.what()).find("without pixels"), std::string::npos) << e.what();
    }
    // A refused load leaves the effect as it was, with the stroke from the last good file still
    // playable.
    EXPECT_EQ(effect.stroke_keys(), good.keys);
    EXPECT_FLOAT_EQ(effect.brush().size, 20);
  }
}

// Scaled up to the picture, a stroke must still be one a stroke file can hold, or its own save
// would not read back: such a stroke is refused and the one held stays.
TEST(BrushEffectTest, AStrokeThatScalesPastWhatAFileHoldsIsRefused) {
  testing_support::TempFolder folder;
  BrushEffect effect;
  effect.set_image(brush_picture(200, 100), BrushEffect::image_type_simple, 10);
  StrokeFile good;
  good.keys = line_keys(1);
  effect.load(good.write(folder, "good.dat"));
  // The picture is 200 x 100, so a 100 x 50 source doubles: 2048 becomes 4096 and is held, 2049
  // becomes 4098 and is refused, for a position as for the size. A 20 x 100 source stretches ten
  // times across, taking x 500 to 5000.
  const struct {
    uint32_t width, height;
    float x, size;
    bool fits;
  } cases[] = {{100, 50, 2048, 20, true},  {100, 50, 2049, 20, false}, {20, 100, 500, 20, false},
               {100, 50, 100, 2048, true}, {100, 50, 100, 2049, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x=" + std::to_string(c.x) +
                 " size=" + std::to_string(c.size));
    StrokeFile file;
    file.width = c.width;
    file.height = c.height;
    file.size = c.size;
    // A thin rim keeps its own scaled value small, so that only the position or the size decides
    // the case.
    file.smooth_len = 1;
    file.keys.positions = {{0, {10, 20}}, {1, {c.x, 20}}};
    const std::string path = file.write(folder, "scaled.dat");
    if (c.fits) {
      effect.load(path);
      const std::string again = folder.path() + "/again.dat";
      effect.save(again);
      // A fresh effect with a picture of the same size reads the saved file back, which shows the
      // scaled values are within what load accepts.
      BrushEffect other;
      other.set_image(brush_picture(200, 100), BrushEffect::image_type_simple, 10);
      EXPECT_NO_THROW(other.load(again));
      // Puts the known stroke back, since the refused cases that follow compare against it.
      effect.load(good.write(folder, "good.dat"));
      continue;
    }
    try {
      effect.load(path);
      ADD_FAILURE() << "accepted";
    } catch (const io::Failure& e) {
      EXPECT_NE(std::string(e.what()).find("does not fit a picture of 200 x 100"), std::string::npos) << e.what();
    }
    EXPECT_EQ(effect.stroke_keys(), good.keys);
    EXPECT_FLOAT_EQ(effect.brush().size, 20);
  }
}

TEST(BrushEffectTest, AStrokeWithoutSpeedIsPaintedWholeAndFinishes) {
  testing_support::TempFolder folder;
  struct Case {
    float duration, play_time;
  };
  // No play time, no recorded duration, and neither. A speed worked out as one divided by the
  // other would be infinite, zero or not a number.
  for (const Case& c : {Case{4, 0}, Case{0, 2}, Case{0, 0}}) {
    StrokeFile file;
    file.alpha_max = 255;
    file.keys = line_keys(c.duration);
    BrushEffect effect;
    effect.set_image(brush_picture(200, 100), BrushEffect::image_type_simple, 10);
    effect.load(file.write(folder, "still.dat"));
    effect.play(BrushEffect::paint_mode_disappear, c.play_time);
    // A single step of 0.01 s must paint all three keys and finish.
    effect.update_playing(0.01f);
    EXPECT_TRUE(effect.is_finished()) << c.duration << " " << c.play_time;
    for (int x : {10, 60, 110})
      EXPECT_EQ(alpha_at(*effect.parts_image(), x, 20), 0u) << c.duration << " " << c.play_time;
    EXPECT_EQ(alpha_at(*effect.parts_image(), 150, 20), 255u);
    const float played = effect.played_time();
    EXPECT_TRUE(std::isfinite(played));
    // The clock jumps to the play time: in the second case it reads 2 after that one short step.
    EXPECT_FLOAT_EQ(played, c.play_time);
  }
}

TEST(BrushEffectTest, MissingPicturesAndWrongAccessorsAreReported) {
  testing_support::TempFolder folder;
  LogCapture log;
  BrushEffect effect;
  effect.set_image(nullptr, BrushEffect::image_type_simple, 10);
  EXPECT_TRUE(log.has("EXPECT: memory"));
  effect.play(BrushEffect::paint_mode_appear, 1);
  effect.begin_stroke({1, 1}, hard_brush(4), BrushEffect::paint_mode_appear);
  effect.save((folder.path() + "/" + "none.dat"));
  // One report each from play, begin_stroke and save, which then do nothing: the state stays idle
  // and no file is created.
  EXPECT_EQ(log.count("EXPECT: m->image_orig"), 3);
  EXPECT_EQ(effect.state(), BrushEffect::state_idle);
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/none.dat"));
  effect.set_image(brush_picture(20, 20), BrushEffect::image_type_simple, 10);
  // On the wrong image type the accessors report and still return, so the test goes on. The
  // picture set just before is a simple one, which has neither tiles nor mesh.
  effect.tiles();
  EXPECT_TRUE(log.has("EXPECT: m->image_type == image_type_from_parts"));
  effect.mesh();
  EXPECT_TRUE(log.has("EXPECT: m->image_type == image_type_with_regular_triangles"));
  effect.set_image(brush_picture(20, 20), 7, 10);
  EXPECT_TRUE(log.has("EXPECT: false"));
  effect.clear();
  EXPECT_EQ(effect.image_type(), -1);
  EXPECT_FALSE(effect.has_picture());
  // A file that can't be opened throws, unlike the misuse above, which is only logged.
  EXPECT_THROW(effect.load((folder.path() + "/" + "missing.dat")), io::Failure);
}

TEST(BrushEffectTest, TheBrushMaskIsDrawnAsWhiteDotsOfItsOpacities) {
  BrushEffect effect;
  effect.set_brush(hard_brush(3));
  ASSERT_TRUE(effect.brush_mask());
  auto canvas = brush_picture(9, 9, 0xFF000000u);
  Gleam::Graphics g(canvas.get());
  // Offsets run from -1 to 1 around (4, 4), so dots start at 3 to 5 and each also covers the next
  // pixel. The lit block is thus 3 to 6 both ways: (6, 6) is lit, (7, 7) and (2, 4) are not.
  BrushEffect::draw_brush_mask(g, {4, 4}, *effect.brush_mask());
  // Offsets within 1.5 of the middle: the 3 x 3 square around it; an outline of 1 x 1 covers its
  // corner and the pixels right and below.
  for (auto [x, y, lit] : {std::tuple{4, 4, true},
                           {3, 4, true},
                           {4, 5, true},
                           {5, 5, true},
                           {6, 6, true},
                           {7, 7, false},
                           {2, 4, false},
                           {4, 8, false}})
    EXPECT_EQ(canvas->GetBits()[x + y * 9] == 0xFFFFFFFFu, lit) << x << "," << y;
}

TEST(BrushEffectTest, ImageTypeNames) {
  EXPECT_EQ(brush_image_type_from_str("simple"), 0);
  EXPECT_EQ(brush_image_type_from_str("from_parts"), 1);
  EXPECT_EQ(brush_image_type_from_str("regular_triangles"), 2);
  LogCapture log;
  // An unknown name is logged and gives 3, one past the last known type, instead of throwing.
  EXPECT_EQ(brush_image_type_from_str("tiles"), 3);
  EXPECT_TRUE(log.has("Not exists string = tiles"));
}

TEST(BrushEffectTest, TheDemoStrokeWipesAPictureAway) {
  const std::string path = VAROK_REPOSITORY "/data/gui/effects/take_obj_brush/brush_data.dat";
  BrushEffect effect;
  effect.set_image(brush_picture(256, 128), BrushEffect::image_type_simple, 10);
  effect.load(path);
  // Stretched to twice its width, the stroke's brush doubles as well, so the file itself holds 44.
  EXPECT_FLOAT_EQ(effect.brush().size, 88);  // recorded on 128 x 128
  effect.play(BrushEffect::paint_mode_disappear, 1.5f);
  // The cap of 1000 steps, 10 s of play, turns a stroke that never ends into a failed check
  // instead of a hang.
  int steps = 0;
  while (!effect.is_finished() && steps++ < 1000) effect.update_playing(0.01f);
  EXPECT_NEAR(effect.played_time(), 1.5f, 0.02f);
  int left = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) left += alpha_at(*effect.parts_image(), x, y) != 0;
  // Allows 655 of the 32768 pixels, just under 2 percent, to keep some alpha, as the stroke
  // needn't reach every corner.
  EXPECT_LT(left, 256 * 128 / 50);
}

// The demo stroke wiping the demo badge, drawn in software over a dark ground with the sponge
// where the brush is: a quarter, half and three quarters of the way, side by side.
TEST(BrushEffectTest, TheDemoStrokeWipingThePictureMatchesItsGolden) {
  const testing_support::PngPicture badge = testing_support::ReadPng(VAROK_REPOSITORY "/data/images/badge.png");
  ASSERT_GT(badge.width, 0);
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(badge.pixels.data(), badge.width, badge.height, true);
  BrushEffect effect;
  effect.set_image(image, BrushEffect::image_type_simple, 10);
  effect.load(VAROK_REPOSITORY "/data/gui/effects/take_obj_brush/brush_data.dat");
  effect.play(BrushEffect::paint_mode_disappear, 1);
  Gleam::MemoryImage canvas(nullptr);
  canvas.CreateBlank(badge.width * 3, badge.height);
  Gleam::Graphics g(&canvas);
  // The ground is filled before anything is drawn, so it shows through wherever the badge has been
  // wiped.
  g.SetColor(Gleam::Color(40, 30, 60));
  g.FillRect(0, 0, canvas.Width(), canvas.Height());
  // The sponge follows the stroke, centred on the brush.
  const testing_support::PngPicture sponge =
      testing_support::ReadPng(VAROK_REPOSITORY "/data/gui/effects/take_obj_brush/brush.png");
  ASSERT_GT(sponge.width, 0);
  // This local picture hides the helper function of the same name for the rest of the test.
  Gleam::MemoryImage brush_picture(nullptr);
  brush_picture.SetBits(sponge.pixels.data(), sponge.width, sponge.height, true);
  for (int part = 0; part < 3; ++part) {
    // 25 steps of 0.01 s in a play of 1 s advance a quarter per panel. The same effect plays on,
    // so the panels show 0.25, 0.5 and 0.75 s.
    for (int n = 0; n < 25; ++n) effect.update_playing(0.01f);
    g.DrawImage(effect.parts_image().get(), part * badge.width, 0);
    const math::Vector2<float> at = effect.brush_position();
    g.DrawImage(&brush_picture, part * badge.width + static_cast<int>(at.x) - sponge.width / 2,
                static_cast<int>(at.y) - sponge.height / 2);
  }
  // The golden picture also depends on the demo's badge, stroke and sponge files, so a change to
  // one of them can fail this test with the code untouched.
  testing_support::ExpectMatchesGoldenAt(canvas, "gui/brush_wipe.png");
}

}  // namespace
}  // namespace varok::game::gui
