/*
 * Checks a push button whose pictures, fonts, colours, sounds and animations are looked up in the
 * skin for each of four states. A button either names a shared style through its type or is its
 * own style, and one without a size takes it from its content when drawn. The fixture fills a fake
 * skin by path, sends hover events directly and draws into throwaway pictures. Results are then
 * read from what the fonts recorded, from the button's geometry and from a log file.
 */
#include "src/varok/gleam/gui/ImageTextPushButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "support/DataFolder.h"
#include "support/ScreenTestApp.h"
#include "support/SpotTestFont.h"
#include "varok/LogTestSupport.h"

namespace varok::gleam {
namespace {

using math::Dimensions2;
using math::Point2;
using testing_support::SpotTestFont;

std::unique_ptr<Gleam::MemoryImage> picture(int width, int height) {
  auto image = std::make_unique<Gleam::MemoryImage>(nullptr);
  image->CreateBlank(width, height);
  return image;
}

class ImageTextPushButtonTest : public ::testing::Test {
 protected:
  // The sink is given a file inside the scratch folder, so scratch must stay declared before sink.
  ImageTextPushButtonTest() : sink(scratch.file("log.txt")) {}

  void value(const std::string& path, const std::string& attribute, const std::string& text) {
    skin.values[{path, attribute}] = text;
  }
  // Reads the whole file each time; tests keep an earlier result to tell old messages from new
  // ones.
  std::string log() const { return varok::test::read_text(scratch.file("log.txt")); }
  // Draws into a picture of its own and gives back what the state fonts drew.
  void draw(ImageTextPushButton& button) {
    auto target = picture(400, 300);
    Gleam::Graphics g(target.get());
    button.on_draw(g);
  }
  bool hover(ImageTextPushButton& button, Point2<int> at) {
    input.set_position(at);
    // Built after the position is set and passed straight to the button, with no parent control in
    // between.
    PositionEvent move(input, {0, 0});
    ProcessResult result;
    button.process_event(result, move);
    return result.get();
  }

  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  Control root;
  Input input;
  // The numbers are character widths: a four-letter caption is 40 wide in the first font and 24 in
  // the second.
  SpotTestFont font{10}, normal_font{6};
  std::unique_ptr<Gleam::MemoryImage> normal = picture(40, 20), active = picture(60, 30);
  varok::test::ScratchFolder scratch;
  varok::test::OpenFilters filters;
  varok::test::DefaultSinkRedirect sink;
};

TEST_F(ImageTextPushButtonTest, ATypeTakesTheLookFromTheSharedStyle) {
  const std::string style = "menu/buttons/big";
  skin.positions["menu/play"] = {100, 50};
  // A decoy: the position is taken from the button's own element, but the size comes from the
  // style, 120 by 40.
  skin.sizes["menu/play"] = {1, 1};
  value("menu/play", "type", "big");
  // Caption paths are looked up under menu/buttons/, hence the key of the text below.
  value("menu/play", "text_path", "play");
  skin.texts["menu/buttons/play"] = u"Play";
  skin.sizes[style] = {120, 40};
  value(style, "sound_path", "snd/%state%");
  skin.images[style + "/normal"] = normal.get();
  skin.images[style + "/active"] = active.get();
  skin.colours[style + "/normal"] = Gleam::Color(10, 20, 30, 255);
  skin.fonts[style + "/font"] = &font;
  // A font for one state goes before the style's general one, so state 0 gets this font and the
  // other three fall back to the general font.
  skin.fonts[style + "/normal/font"] = &normal_font;
  // The button's own element says nothing about the look.
  skin.images["menu/play/normal"] = active.get();
  skin.fonts["menu/play/font"] = &normal_font;

  ImageTextPushButton button(root, "menu/play");
  EXPECT_EQ(button.position(), (Point2<int>{100, 50}));
  EXPECT_EQ(button.dimensions(), (Dimensions2{120, 40}));
  EXPECT_FALSE(button.fits_content());
  EXPECT_EQ(button.text(), u"Play");
  EXPECT_EQ(button.state_image(0), normal.get());
  EXPECT_EQ(button.state_image(1), active.get());
  EXPECT_EQ(button.state_image(2), nullptr);
  EXPECT_EQ(button.state_font(0), &normal_font);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(button.state_font(i), &font) << i;
  EXPECT_EQ(button.state_colour(0), Gleam::Color(10, 20, 30, 255));
  EXPECT_EQ(button.state_colour(1), Gleam::Color(0, 0, 0, 255));  // no colour: opaque black
  EXPECT_EQ(log().find("font for"), std::string::npos);

  // The caption is centred in the state's font and colour, without a clip.
  draw(button);
  ASSERT_EQ(normal_font.drawn.size(), 1u);
  EXPECT_EQ(normal_font.drawn[0].text, u"Play");
  EXPECT_EQ(normal_font.drawn[0].x, (120 - 24) / 2);
  // The line is 12 high, so its top is at (40 - 12) / 2 = 14, and the text is placed 8 lower at
  // 22. Across, (120 - 24) / 2 gives 48.
  EXPECT_EQ(normal_font.drawn[0].y, (40 - 12) / 2 + 8);
  EXPECT_EQ(normal_font.drawn[0].colour, Gleam::Color(10, 20, 30, 255));
  EXPECT_EQ(normal_font.drawn[0].clip, Gleam::Rect());

  // The style's sound path replaces the element's.
  hover(button, {110, 60});
  // The %state% part of the style's path was replaced by the name of the event.
  EXPECT_EQ(app.sounds, (std::vector<std::string>{"snd/activated"}));
}

TEST_F(ImageTextPushButtonTest, MissingFontsAreReportedPerStateAndAtEveryDrawOfACaption) {
  skin.sizes["b"] = {50, 20};
  skin.fonts["b/active/font"] = &font;
  ImageTextPushButton silent(root, "b");
  // Kept so that the messages from construction can be told from those of the draws.
  const std::string constructed = log();
  for (const char* state : {"normal", "selected", "disabled"})
    EXPECT_NE(constructed.find(std::string("No ") + state + ".font for b"), std::string::npos) << state;
  EXPECT_EQ(constructed.find("No active.font"), std::string::npos);

  // Without a caption nothing is drawn and nothing is said.
  EXPECT_TRUE(silent.text().empty());
  draw(silent);
  EXPECT_EQ(log(), constructed);

  silent.set_text(u"Go");
  draw(silent);
  draw(silent);
  // The log only grows, so cutting off the earlier length leaves just what the draws added.
  const std::string drawn = log().substr(constructed.size());
  size_t lines = 0;
  for (size_t at = drawn.find("!m->state_curr().font, base = b"); at != std::string::npos;
       at = drawn.find("!m->state_curr().font, base = b", at + 1))
    ++lines;
  // One message for each of the two draws; the report is repeated, not given once.
  EXPECT_EQ(lines, 2u);
  // The normal state does not borrow the font of the active state.
  EXPECT_TRUE(font.drawn.empty());
}

TEST_F(ImageTextPushButtonTest, AStyleOfNoSizeFitsTheContentAroundItsCentre) {
  skin.positions["fit"] = {100, 100};
  skin.images["fit/normal"] = normal.get();
  skin.images["fit/active"] = active.get();
  ImageTextPushButton button(root, "fit");
  ASSERT_TRUE(button.fits_content());
  EXPECT_EQ(button.dimensions(), (Dimensions2{40, 20}));
  // Half the size from the corner: 100 + 40 / 2 = 120 and 100 + 20 / 2 = 110.
  EXPECT_EQ(button.centre(), (Point2<int>{120, 110}));

  // Hovering shows the larger active image: the button grows around the same centre.
  hover(button, {110, 105});
  draw(button);
  EXPECT_EQ(button.dimensions(), (Dimensions2{60, 30}));
  // The centre stays at (120, 110) and the corner is worked out from it: 120 - 60 / 2 = 90 and 110
  // - 30 / 2 = 95.
  EXPECT_EQ(button.position(), (Point2<int>{90, 95}));
  EXPECT_EQ(button.centre(), (Point2<int>{120, 110}));

  // Moving it takes the centre along; the next draw centres it there.
  button.set_position({200, 200});
  EXPECT_EQ(button.position(), (Point2<int>{200, 200}));
  // The present size of 60 by 30 is used, giving 200 + 30 and 200 + 15, so the next draw leaves
  // the corner where it was put.
  EXPECT_EQ(button.centre(), (Point2<int>{230, 215}));
  draw(button);
  EXPECT_EQ(button.position(), (Point2<int>{200, 200}));

  // Without images the caption in the state's font is the content; a new text sizes it at the
  // next draw.
  skin.fonts["text/font"] = &font;
  ImageTextPushButton text(root, "text");
  EXPECT_EQ(text.dimensions(), (Dimensions2{0, 0}));
  text.set_text(u"abcd");
  EXPECT_EQ(text.dimensions(), (Dimensions2{0, 0}));
  draw(text);
  EXPECT_EQ(text.dimensions(), (Dimensions2{40, 12}));
  // An empty button at the origin has its centre there too, so 40 by 12 spreads to both sides and
  // the corner turns negative.
  EXPECT_EQ(text.position(), (Point2<int>{-20, -6}));
}

TEST_F(ImageTextPushButtonTest, StateImagesOutsideTheFourStatesAreNone) {
  skin.sizes["b"] = {10, 10};
  skin.images["b/normal"] = normal.get();
  ImageTextPushButton button(root, "b");
  // These are the nearest indices outside 0 to 3. Reading gives null, and the loop below shows
  // that setting changed none of the four states.
  for (int index : {-1, 4}) {
    EXPECT_EQ(button.state_image(index), nullptr);
    button.set_state_image(active.get(), index);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(button.state_image(i), i == 0 ? normal.get() : nullptr);
  button.set_state_image(active.get(), 3);
  EXPECT_EQ(button.state_image(3), active.get());
}

TEST_F(ImageTextPushButtonTest, CaptionKeysAndStateAnimationsComeFromTheElement) {
  value("with", "text_path", "ok");
  EXPECT_EQ(ImageTextPushButton::caption_key("with"), "menu/buttons/ok");
  EXPECT_EQ(ImageTextPushButton::caption_key("without"), "");
  // An empty path counts as no path, so the key is not left as a bare prefix.
  value("without", "text_path", "");
  EXPECT_EQ(ImageTextPushButton::caption_key("without"), "");
  // A missing caption text reads as its key.
  skin.sizes["with"] = {10, 10};
  ImageTextPushButton button(root, "with");
  EXPECT_EQ(button.text(), u"menu/buttons/ok");
  EXPECT_EQ(ImageTextPushButton::state_visual("with", "normal"), nullptr);
}

// The demo card spans (-32, -48) to (32, 48) about the button's corner, opaque all over.
TEST_F(ImageTextPushButtonTest, AStateAnimationPlaysDrawsAndIsTheHitShape) {
  Gleam::InstallTriangleRasteriser();
  const std::string anim = testing_support::RepositoryData() + "/anim/";
  std::shared_ptr<Gleam::MemoryImage> texture = picture(4, 4);
  for (int i = 0; i < 16; ++i) texture->GetBits()[i] = 0xFFC02020u;
  skin.files[anim + "card"] = texture;
  value("b", "type", "card");
  skin.positions["b"] = {200, 100};
  skin.sizes["menu/buttons/card"] = {100, 100};
  value("menu/buttons/card/normal", "animation_3d_path", anim + "card.a3d");
  // Nothing exists under this name; the button must still be built.
  value("menu/buttons/card/active", "animation_3d_path", anim + "missing.a3d");
  ImageTextPushButton button(root, "b");
  ASSERT_NE(button.state_animation(0), nullptr);
  EXPECT_EQ(button.state_animation(1), nullptr) << "a missing file leaves the state without one";

  struct Case {
    Point2<int> at;
    bool hit;
  };
  // With the corner at (200, 100) the card covers x from 168 to 232 and y from 52 to 148, while
  // the rectangle runs from there to (300, 200). So (240, 100) is inside the rectangle but misses
  // the card.
  for (const Case& c : {Case{{250, 150}, false},  // inside the rectangle, beside the card
                        Case{{190, 90}, true},    // outside the rectangle, on the card
                        Case{{205, 105}, true}, Case{{240, 100}, false}}) {
    EXPECT_EQ(button.contains_point(c.at), c.hit) << c.at.x << ", " << c.at.y;
  }

  button.on_update(0.5f);
  EXPECT_FLOAT_EQ(button.state_animation(0)->time(), 0.5f);
  // Back to the starting pose, since the pixels checked below depend on how far the card has
  // turned.
  button.state_animation(0)->set_time(0);
  auto target = picture(64, 64);
  Gleam::Graphics g(target.get());
  button.on_draw(g);
  EXPECT_EQ(target->GetBits()[5 * 64 + 5] >> 24, 0xFFu);
  // Drawing starts from the button's own corner, not from (200, 100), so the card reaches column
  // 32 of this small target: column 5 is covered and column 40 is not.
  EXPECT_EQ(target->GetBits()[5 * 64 + 40], 0u);
}

}  // namespace
}  // namespace varok::gleam
