/*
 * Checks the text, rectangle and image controls by reading their properties back and by drawing
 * them into small memory images. Values come from a TestSkin that each test fills by key, and
 * SpotTestFont lists what it was asked to draw, so text and colour are checked without looking at
 * pixels. The reveal tests pass the elapsed seconds to update_reveal themselves, so no clock is
 * involved. Reports are read from a log that goes to a temporary file while a Capture lives.
 */
#include "src/varok/gleam/Statics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/TextSpot.h"
#include "support/Pictures.h"
#include "support/ScreenTestApp.h"
#include "support/SpotTestFont.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

using namespace varok::gleam;
using testing_support::SpotTestFont;
using varok::math::Dimensions2;
using varok::math::Point2;

namespace {

class StaticsTest : public ::testing::Test {
 protected:
  // The text drawn in full colour.
  std::u16string opaque_text(StaticText& label) {
    // Drops what earlier draws recorded, so only this one counts. Characters still fading in have
    // an alpha below 255 and are left out, so an empty result means that none is fully shown.
    font.drawn.clear();
    Gleam::MemoryImage target;
    target.CreateBlank(8, 8);
    Gleam::Graphics g(&target);
    label.on_draw(g);
    std::u16string text;
    for (const SpotTestFont::Drawn& d : font.drawn)
      if (d.colour.alpha == 255) text += d.text;
    return text;
  }

  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  SpotTestFont font;
  SpotTestFont other_font;
};

// What the log receives while it lives.
class Capture {
 public:
  Capture() : m_redirect(m_folder / "log.txt") {}
  std::string text() const { return varok::test::read_text(m_folder / "log.txt"); }
  int count(const std::string& part) const {
    const std::string all = text();
    int n = 0;
    // Going on from at + 1 rather than past the match also counts overlapping ones: "aa" is found
    // twice in "aaa".
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
    return n;
  }

 private:
  // The redirect takes its path from m_folder, so the folder must be declared first; it is then
  // also removed last, after the redirect has ended.
  testing_support::TempFolder m_folder;
  varok::test::OpenFilters m_filters;
  varok::test::DefaultSinkRedirect m_redirect;
};

TEST_F(StaticsTest, StaticTextReadsSizeTextFontAndColour) {
  skin.sizes["menu/label"] = {120, 30};
  skin.positions["menu/label"] = {7, 8};
  skin.texts["menu/label"] = u"Hello";
  skin.fonts["menu/label/font"] = &font;
  skin.colours["menu/label"] = Gleam::Color(1, 2, 3, 4);
  StaticText label("menu/label");
  EXPECT_EQ(label.dimensions(), (Dimensions2{120, 30}));
  EXPECT_EQ(label.spot().dimensions(), (Dimensions2{120, 30}));
  EXPECT_EQ(label.position(), (Point2<int>{7, 8}));
  EXPECT_EQ(label.text(), u"Hello");
  EXPECT_EQ(label.spot().font(), &font);
  EXPECT_EQ(label.spot().color(), Gleam::Color(1, 2, 3, 4));

  // A font named by the element's "id" comes first; a named font that is missing is no error.
  skin.fonts["fonts/big"] = &other_font;
  skin.values[{"menu/label/font", "id"}] = "fonts/big";
  EXPECT_EQ(StaticText("menu/label").spot().font(), &other_font);
  skin.values[{"menu/label/font", "id"}] = "fonts/none";
  StaticText unnamed("menu/label");
  // The direct entry for menu/label/font is still in the skin, but it does not stand in for a
  // named font that is missing.
  EXPECT_EQ(unnamed.spot().font(), nullptr);

  StaticText missing("menu/missing");
  EXPECT_EQ(missing.text(), u"menu/missing") << "the key itself";
  EXPECT_EQ(missing.spot().color(), Gleam::Color(0, 0, 0, 255)) << "a missing colour reads as black";
  EXPECT_EQ(missing.spot().font(), nullptr);
  StaticText empty{std::string()};
  EXPECT_EQ(empty.text(), u"");
}

TEST_F(StaticsTest, TheRevealShowsStepsAndFadesInTheNext) {
  struct Case {
    int per_step;
    float step;
    std::vector<float> updates;
    int shown;
    int faded_alpha;  // of the characters after the shown ones; -1 for none drawn
  };
  const Case cases[] = {
      {2, 0.1f, {0.25f}, 4, 127},            // 0.05 into the third step: half faded in
      {2, 0.1f, {0.1f}, 0, 255},             // a whole step is not over yet
      {2, 0.1f, {0.1f, 0.001f}, 2, 2},       // ...until any more time passes
      {2, 0.1f, {0.5f, 0.5f}, 20, -1},       // revealed
  };
  for (const Case& c : cases) {
    StaticText label;
    label.set_font(&font);
    label.set_color(Gleam::Color(0, 0, 0, 255));
    label.set_dimensions({1000, 100});
    label.set_text(u"abcdefghij");
    label.start_reveal(c.per_step, c.step);
    for (float seconds : c.updates) label.update_reveal(seconds);
    // The count is of steps passed and is not capped at the ten characters of the text: the last
    // case reaches 20.
    EXPECT_EQ(label.shown_count(), c.shown);
    EXPECT_EQ(label.is_revealed(), c.shown >= 10);
    font.drawn.clear();
    Gleam::MemoryImage target;
    target.CreateBlank(8, 8);
    Gleam::Graphics g(&target);
    label.on_draw(g);
    int faded = -1;
    // The pair fading in is two characters long, so its size picks it out. The last match wins,
    // which matters when the shown run is two long as well, as with "ab" before "cd". Once all is
    // revealed nothing is fading, and -1 stays.
    for (const SpotTestFont::Drawn& d : font.drawn)
      if (d.text.size() == 2 && c.shown < 10) faded = d.colour.alpha;
    EXPECT_NEAR(faded, c.faded_alpha, 1) << c.updates.size() << " updates, shown " << c.shown;
  }
  StaticText off;
  off.set_text(u"abc");
  // With a step time of 0 no reveal runs: a whole second adds no characters and is_revealed()
  // stays false, so waiting for it to turn true would never end.
  off.start_reveal(1, 0);
  off.update_reveal(1);
  EXPECT_EQ(off.shown_count(), 0);
  EXPECT_FALSE(off.is_revealed());
}

// Whole steps are counted at once and leave what stepping one by one leaves; a step of 1e-10
// seconds, which one-by-one stepping in floats never gets past, shows the text in one update.
TEST_F(StaticsTest, TheRevealCountsWholeStepsAtOnce) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const int per_step = std::uniform_int_distribution<int>(1, 4)(random);
    const float step = std::uniform_real_distribution<float>(0.005f, 0.5f)(random);
    StaticText label;
    label.set_text(u"abcdefghijklmnopqrstuvwxyz");
    label.start_reveal(per_step, step);
    float elapsed = 0;
    int shown = 0;
    for (int update = 0; update < 6; ++update) {
      const float seconds = std::uniform_real_distribution<float>(0, 0.7f)(random);
      label.update_reveal(seconds);
      elapsed += seconds;
      // The reference count, one step at a time. The comparison is strict, so time equal to a step
      // does not finish it, and the rest is carried over: with a step of 0.2, an update of 0.5
      // gives two steps and leaves 0.1.
      while (elapsed > step) {
        elapsed -= step;
        shown += per_step;
      }
      ASSERT_EQ(label.shown_count(), shown) << "step " << step << ", update " << update;
    }
  }
  // 0.016 / 1e-10 is 160000000 steps of one character. The other two go past the range of int,
  // with about 1e36 steps of 7 and 1000 steps of 2147483647, and are held at its largest value.
  const struct {
    int per_step;
    float step;
    float seconds;
    int shown;
  } tiny[] = {{1, 1e-10f, 0.016f, 160000000}, {7, 1e-30f, 1e6f, 2147483647}, {2147483647, 1e-3f, 1.0f, 2147483647}};
  for (const auto& c : tiny) {
    StaticText label;
    label.set_text(u"abc");
    label.start_reveal(c.per_step, c.step);
    label.update_reveal(c.seconds);
    // Float division is not exact at this size, so a thousandth of the count is allowed either
    // way.
    EXPECT_NEAR(label.shown_count(), c.shown, c.shown / 1000) << c.step;
    EXPECT_TRUE(label.is_revealed());
    label.update_reveal(c.seconds);
    // A sum that wrapped round would be negative. The first case may grow to about 320000000,
    // while the other two are already at the top and must stay near it.
    EXPECT_GE(label.shown_count(), c.shown / 2) << "no overflow on the second update";
  }
}

// A step that shows no character, or never ends, is refused aloud, and the whole text shows.
TEST_F(StaticsTest, ARevealThatWouldNeverShowTheTextIsRefused) {
  const struct {
    int per_step;
    float step;
  } refused[] = {{0, 0.1f}, {-2, 0.1f}, {1, std::numeric_limits<float>::infinity()}, {1, std::nanf("")}};
  for (const auto& c : refused) {
    SCOPED_TRACE(testing::Message() << c.per_step << " per " << c.step);
    Capture log;
    StaticText label;
    label.set_font(&font);
    label.set_dimensions({1000, 100});
    label.set_text(u"abcdef");
    // A valid reveal runs first and hides the text, so the refused call must also end a reveal
    // already under way, not just fail to start one.
    label.start_reveal(1, 0.1f);
    EXPECT_EQ(opaque_text(label), u"");
    label.start_reveal(c.per_step, c.step);
    label.update_reveal(0.25f);
    EXPECT_EQ(opaque_text(label), u"abcdef");
    // One report for each refused start: neither the update nor the draw after it adds another.
    EXPECT_EQ(log.count("EXPECT: per_step > 0"), 1) << log.text();
  }
  // A step time the skin gives: negative is reported with its key, 0 and a missing one are no
  // fault; one past half a second (a line of text revealed over minutes) keeps to that end.
  const struct {
    const char* text;  // null: missing
    float seconds;
    bool reported;
  } skin_values[] = {{"0.05", 0.05f, false}, {"0", 0, false},      {nullptr, 0.1f, false},
                     {"-1", 0, true},        {"1e30", 0.5f, false}, {"nan", 0, false}};
  for (const auto& c : skin_values) {
    Capture log;
    // The value of the case before is still in the skin; without this the missing case would read
    // "0".
    skin.values.erase({"menu/text", "char_appear_speed"});
    if (c.text) skin.values[{"menu/text", "char_appear_speed"}] = c.text;
    // The default of 0.1 serves only for a missing value. A given 0 stays 0, "-1" and "nan" become
    // 0, and "1e30" is held at 0.5.
    EXPECT_FLOAT_EQ(reveal_step_seconds(skin, "menu/text", "char_appear_speed", 0.1f), c.seconds);
    EXPECT_EQ(log.count("menu/text/@char_appear_speed in the skin: \"-1\""), c.reported ? 1 : 0) << log.text();
  }
}

TEST_F(StaticsTest, ANewTextRestartsTheRevealAndFitToTextSizesTheControl) {
  StaticText label;
  label.set_font(&font);
  label.set_dimensions({45, 0});
  label.set_text(u"ab cd ef");
  label.start_reveal(1, 0.1f);
  // 0.35 seconds hold three whole steps of 0.1, and the 0.05 left over does not show a fourth
  // character.
  label.update_reveal(0.35f);
  EXPECT_EQ(label.shown_count(), 3);
  label.set_text(u"xy");
  EXPECT_EQ(label.shown_count(), 0);
  label.set_text(u"ab cd ef");
  // The 45 set above is the width to wrap within. Fitting then replaces both sizes with those of
  // the wrapped text, so the width shrinks to 20 and the height grows from 0 to 40.
  label.fit_to_text();
  EXPECT_EQ(label.dimensions(), (Dimensions2{20, 40}));
}

TEST_F(StaticsTest, AFillRectDrawsItsRectangleBeyondTheControl) {
  Control root;
  StaticFillRect fill(root);
  fill.set_position({5, 6});
  fill.set_color(Gleam::Color(200, 0, 0, 255));
  fill.set_rect(Gleam::Rect(10, 20, 30, 40));
  EXPECT_EQ(fill.dimensions(), (Dimensions2{30, 40}));
  EXPECT_EQ(fill.position(), (Point2<int>{5, 6}));
  EXPECT_EQ(fill.rect_size(), (Dimensions2{30, 40}));
  Gleam::MemoryImage target;
  target.CreateBlank(80, 80);
  target.ClearAll();
  Gleam::Graphics g(&target);
  // The clip covers x 0 to 29 and y 0 to 39, while the rectangle covers x 10 to 39 and y 20 to 59.
  // The pixel at 39, 59 is painted only if on_draw gets past this clip.
  g.SetClipRect(0, 0, 30, 40);  // the control's own area
  fill.on_draw(g);
  const std::vector<uint32_t> pixels = testing_support::PixelsOf(target);
  // Index 20 * 80 + 10 is column 10 of row 20, and the mask leaves the alpha out. The control's
  // position of 5, 6 is not added by on_draw, or this pixel would stay blank.
  EXPECT_EQ(pixels[static_cast<size_t>(20 * 80 + 10)] & 0xFFFFFF, 0xC80000u);
  EXPECT_EQ(pixels[static_cast<size_t>(59 * 80 + 39)] & 0xFFFFFF, 0xC80000u) << "past the control's edge";
  EXPECT_EQ(pixels[static_cast<size_t>(19 * 80 + 10)], 0u);
}

TEST_F(StaticsTest, AStaticImageTakesItsImageAndKeepsItsSizeWithoutOne) {
  // 30 by 20 differs from the skin's 50 by 60, so the checks can tell which of the two set the
  // control's size.
  auto picture = testing_support::MakeFilled(30, 20, 0xFF102030u);
  skin.images["menu/picture"] = picture.get();
  skin.sizes["menu/picture"] = {50, 60};
  Control root;
  StaticImage image(root, "menu/picture");
  EXPECT_EQ(image.image(), picture.get());
  EXPECT_EQ(image.dimensions(), (Dimensions2{50, 60})) << "the skin's size stays";
  image.set_image(nullptr);
  EXPECT_EQ(image.image(), nullptr);
  EXPECT_EQ(image.dimensions(), (Dimensions2{50, 60}));
  // Unlike the image read at construction, one set later gives the control its own size.
  image.set_image(picture.get());
  EXPECT_EQ(image.dimensions(), (Dimensions2{30, 20}));
  EXPECT_EQ(image.image_size(), (Dimensions2{30, 20}));

  auto by_file = std::make_shared<Gleam::MemoryImage>(*picture);
  skin.values[{"menu/other", "path"}] = "gui/other.png";
  skin.files["gui/other.png"] = by_file;
  // The argument is a skin key, not a file name: the "path" value of menu/other leads to
  // gui/other.png, and image_path() gives back the key.
  image.set_image_path("menu/other");
  EXPECT_EQ(image.image(), by_file.get()) << "the file of the element comes first";
  EXPECT_EQ(image.image_path(), "menu/other");
}

}  // namespace
