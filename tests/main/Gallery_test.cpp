// The galleries in the real program, headless on the software path: after the first levels the
// menu's gallery button opens the gallery of every chapter, whose picture sits in its box; next
// slides the room to its mirrored half; a click zooms the picture to the full screen and back.
// The chapter galleries' manager enables the chapters that have pictures.
#include "Gui/screens/GalleryScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/CampaignProgressBase.h"
#include "Core/ImageUtils.h"
#include "Core/ObjsDataReader.h"
#include "Core/Session.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "main/GameApp.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
using varok::StrDup;

class GalleryTest : public testing_support::SoftwareGameRun {
 protected:
  // The garden won twice, the orchard, the twins and the pier's game once.
  void WinTheFirstLevels(varok::game::GameApp& app) {
    varok::game::core::CampaignProgressBase* progress =
        app.game_screen_system()->session_controller()->session()->progress();
    ASSERT_NE(progress, nullptr);
    progress->on_level_action_done(StrDup("0;1"), 0);
    progress->on_level_action_done(StrDup("1;2"), 0);
    progress->on_level_action_done(StrDup("0;1"), 0);
    progress->on_level_action_done(StrDup("2;1"), 0);
    progress->on_level_action_done(StrDup("0;0"), 1);
  }
  // From the start, the first levels won, to the menu's gallery button clicked and its screen in.
  void ClickTheGalleryButton(varok::game::GameApp& app) {
    ToTheMainMenu(app);
    WinTheFirstLevels(app);
    auto* menu = Top<gui::MainMenuScreen>(app);
    ASSERT_NE(menu, nullptr);
    menu->update_gallery_button();
    ClickControl(app, menu->gallery_button());
    Settle(app, 20);
  }
  void RunOut(varok::game::GameApp& app, const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) Step(app);
    EXPECT_TRUE(done());
  }
  // The pixels of the area that differ between two frames by more than the subpixel drawing's
  // rounding (a few steps in a channel).
  static int Differing(Gleam::MemoryImage& a, Gleam::MemoryImage& b, const varok::math::Rect2<int>& area) {
    int differing = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        const size_t at = static_cast<size_t>(y * kWidth + x);
        for (int shift : {0, 8, 16}) {
          const int ca = static_cast<int>((a.GetBits()[at] >> shift) & 0xFF);
          const int cb = static_cast<int>((b.GetBits()[at] >> shift) & 0xFF);
          if (std::abs(ca - cb) > 3) {
            ++differing;
            break;
          }
        }
      }
    return differing;
  }
};

TEST_F(GalleryTest, TheMenuOpensTheGalleryWhoseRoomSlidesAndWhosePictureZooms) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  auto* menu = Top<gui::MainMenuScreen>(app);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->gallery_button().is_enabled()) << "nothing won yet";
  WinTheFirstLevels(app);
  menu->update_gallery_button();
  EXPECT_TRUE(menu->gallery_button().is_enabled());

  ClickControl(app, menu->gallery_button());
  Settle(app, 20);
  auto* gallery = Top<gui::GalleryScreen>(app);
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(gui::GalleryScreen::picture_level_name(-1, 0), "garden/garden");
  EXPECT_EQ(gui::GalleryScreen::picture_level_name(-1, 1), "orchard/orchard");
  EXPECT_EQ(gui::GalleryScreen::picture_level_name(-1, 2), "twins/twins")
      << "the garden won twice is listed once; the twins' half-screen windows share one room of the screen's size";
  EXPECT_EQ(gui::GalleryScreen::picture_level_name(-1, 3), "pier/pier");
  EXPECT_EQ(gui::GalleryScreen::picture_level_name(-1, 4), "");
  ASSERT_NE(gallery->picture(), nullptr);
  EXPECT_EQ(gallery->picture()->Width(), 1024);
  EXPECT_EQ(gallery->title(), u"The garden is in order again");
  EXPECT_FALSE(gallery->prev_button().is_enabled());
  EXPECT_TRUE(gallery->next_button().is_enabled());
  ExpectGolden(Area{"gallery_box", 0, 0, kWidth, kHeight});
  const std::shared_ptr<Gleam::MemoryImage> first_room = Frame();

  ClickControl(app, gallery->next_button());
  EXPECT_TRUE(gallery->room_moving());
  EXPECT_FALSE(gallery->next_button().is_enabled()) << "both wait for the room";
  Settle(app, 14);
  ExpectGolden(Area{"gallery_room_sliding", 0, 0, kWidth, kHeight});
  RunOut(app, [&] { return !gallery->room_moving(); });
  EXPECT_EQ(gallery->picture_index(), 1);
  EXPECT_EQ(gallery->title(), u"The orchard is picked clean");
  EXPECT_TRUE(gallery->prev_button().is_enabled());
  EXPECT_TRUE(gallery->next_button().is_enabled());
  ExpectGolden(Area{"gallery_mirrored_room", 0, 0, kWidth, kHeight});

  const varok::math::Rect2<int>& box = gallery->picture_box();
  Click(app, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  EXPECT_EQ(gallery->picture_state(), gui::picture_box_to_screen);
  EXPECT_FALSE(gallery->next_button().is_visible()) << "the buttons slide away";
  Settle(app, 18);
  ExpectGolden(Area{"gallery_zooming", 0, 0, kWidth, kHeight});
  // Behind the zoom of the second picture the room is the first's, not its mirrored half: the
  // wall and the plant left of the growing picture, below the buttons' row, are as they were.
  EXPECT_EQ(Differing(*first_room, *Frame(), varok::math::Rect2<int>(4, 400, 200, 660)), 0);
  RunOut(app, [&] { return gallery->picture_state() == gui::picture_by_screen; });
  ExpectGolden(Area{"gallery_full_screen", 0, 0, kWidth, kHeight});
  Click(app, 10, 10);
  EXPECT_EQ(gallery->picture_state(), gui::picture_screen_to_box);
  RunOut(app, [&] { return gallery->picture_state() == gui::picture_by_box; });
  EXPECT_TRUE(gallery->next_button().is_visible());
  EXPECT_EQ(gallery->next_button().position(), (varok::math::Point2<int>{824, 330})) << "home again";
  // Back in its box, the buttons at their places again.
  Step(app, 2);
  ExpectGolden(Area{"gallery_zoomed_back", 0, 0, kWidth, kHeight});

  // The twins' bedroom, both halves of it, under its own title.
  {
    varok::game::logic::test::LogCapture log;
    ClickControl(app, gallery->next_button());
    RunOut(app, [&] { return !gallery->room_moving(); });
    EXPECT_FALSE(log.has("EXPECT: ")) << log.text();
  }
  EXPECT_EQ(gallery->picture_index(), 2);
  ASSERT_NE(gallery->picture(), nullptr);
  EXPECT_EQ(gallery->picture()->Width(), 1024);
  EXPECT_EQ(gallery->picture()->Height(), 768);
  EXPECT_EQ(gallery->title(), u"Every difference spotted");
  EXPECT_TRUE(gallery->next_button().is_enabled());
  {
    // Not black: the box shows the room's wall in both halves.
    const std::shared_ptr<Gleam::MemoryImage> screen = Frame();
    const varok::math::Rect2<int>& twins_box = gallery->picture_box();
    const int middle = (twins_box.left + twins_box.right) / 2;
    for (const int x : {(twins_box.left + middle) / 2, (middle + twins_box.right) / 2}) {
      const uint32_t pixel = screen->GetBits()[static_cast<size_t>((twins_box.top + 20) * kWidth + x)];
      EXPECT_GT((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF), 300u) << x;
    }
  }
  ExpectGolden(Area{"gallery_twins", 0, 0, kWidth, kHeight});

  // The last picture, the pier's quay under its own title: next stays off.
  {
    varok::game::logic::test::LogCapture log;
    ClickControl(app, gallery->next_button());
    RunOut(app, [&] { return !gallery->room_moving(); });
    EXPECT_FALSE(log.has("EXPECT: ")) << log.text();
  }
  EXPECT_EQ(gallery->picture_index(), 3);
  ASSERT_NE(gallery->picture(), nullptr) << "every listed level shows its picture";
  EXPECT_EQ(gallery->picture()->Width(), 1024);
  EXPECT_EQ(gallery->title(), u"The pier is shipshape again");
  EXPECT_FALSE(gallery->next_button().is_enabled());
  EXPECT_TRUE(gallery->prev_button().is_enabled());

  ClickControl(app, gallery->back_button());
  Settle(app, 20);
  EXPECT_NE(Top<gui::MainMenuScreen>(app), nullptr);
}

// Every frame of the gallery, at rest and all through a slide either way, covers the whole screen
// by itself: drawn over a black screen and over a white one, it comes out the same pixel for pixel.
TEST_F(GalleryTest, EveryFrameCoversWhatTheScreenHeldBefore) {
  testing_support::ProgramInItsFolder app;
  ClickTheGalleryButton(app);
  auto* gallery = Top<gui::GalleryScreen>(app);
  ASSERT_NE(gallery, nullptr);
  // The count of pixels that differ between the frame drawn over a black screen and over a white
  // one; the first one's place.
  const auto uncovered = [&](int& first_x, int& first_y) {
    std::shared_ptr<Gleam::MemoryImage> drawn[2];
    for (const Gleam::Color& before : {Gleam::Color(0, 0, 0), Gleam::Color(255, 255, 255)}) {
      Gleam::DDImage* screen = app.GetDisplayDevice()->GetScreenImage();
      screen->FillRect(Gleam::Rect(0, 0, kWidth, kHeight), before, 0);
      // A frame with no update since the last draws only what is marked changed.
      app.GetWidgetManager()->MarkAllDirty();
      app.DrawFrame();
      drawn[before.red == 0 ? 0 : 1] = Frame();
    }
    int count = 0;
    for (int at = kWidth * kHeight - 1; at >= 0; --at)
      if (drawn[0]->GetBits()[at] != drawn[1]->GetBits()[at]) {
        ++count;
        first_x = at % kWidth;
        first_y = at / kWidth;
      }
    return count;
  };
  int x = -1;
  int y = -1;
  EXPECT_EQ(uncovered(x, y), 0) << "at rest, first at " << x << ", " << y;
  int frames = 0;
  for (const varok::gleam::ImageTextPushButton* button : {&gallery->next_button(), &gallery->prev_button()}) {
    ClickControl(app, *button);
    ASSERT_TRUE(gallery->room_moving());
    for (int i = 0; i < 200 && gallery->room_moving(); ++i, ++frames) {
      EXPECT_EQ(uncovered(x, y), 0) << "update " << i << ", first at " << x << ", " << y;
      Update(app);
    }
    ASSERT_FALSE(gallery->room_moving());
    EXPECT_EQ(uncovered(x, y), 0) << "arrived, first at " << x << ", " << y;
  }
  EXPECT_GT(frames, 10) << "both slides run over many frames";
}

// With the manager enabled by the common skin, the menu's gallery button opens it.
TEST_F(GalleryTest, TheManagerOpensTheChaptersThatHavePictures) {
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "common_skin.xml", "<GalleriesManagerScreen enable=\"false\"/>",
                              "<GalleriesManagerScreen enable=\"true\"/>"));
  testing_support::ProgramInItsFolder app;
  ClickTheGalleryButton(app);
  gui::ScreenSystem& screens = *app.game_screen_system();
  auto* manager = Top<gui::GalleriesManagerScreen>(app);
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->chapter_buttons().size(), 3u);
  EXPECT_TRUE(manager->chapter_buttons()[0]->is_enabled());
  EXPECT_TRUE(manager->chapter_buttons()[1]->is_enabled());
  EXPECT_TRUE(manager->chapter_buttons()[2]->is_enabled()) << "the manor's twins";
  ClickControl(app, *manager->chapter_buttons()[1]);
  Settle(app, 20);
  auto* gallery = Top<gui::GalleryScreen>(app);
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(gallery->title(), u"The orchard is picked clean");
  EXPECT_FALSE(gallery->next_button().is_enabled()) << "the town has one picture";
  EXPECT_FALSE(gallery->prev_button().is_enabled());

  // A level whose picture is not screen-sized, whose picture is missing or that has no markup
  // gives no picture, reported.
  varok::game::core::ObjsDataReader& reader = screens.session_controller()->session()->objs_data_reader();
  std::filesystem::remove(program / "data/logic/levels/attic/attic.dat");
  // The twins' lowest place is their bedroom.
  std::filesystem::remove(program / "data/gui/objects/twins_background.png");
  Gleam::MemoryImage small;
  small.CreateBlank(64, 48);
  small.ClearAll();
  ASSERT_TRUE(varok::game::lib::save_image(program / "data/gui/objects/cellar_background.png", small));
  const struct {
    const char* level;
    std::string report;
  } bad[] = {// The log holds its lines in UTF-8, as a terminal or an editor reads them (the sources are UTF-8).
             {"cellar/cellar", "размер подложки уровня не равен размеру экрана: level = cellar/cellar width = 64 height = 48"},
             {"twins/twins", "EXPECT: presentation"},
             {"attic/attic", "EXPECT: p_FileExists(level_data_files.level_marking_file_path.c_str())"}};
  for (const auto& c : bad) {
    varok::game::logic::test::LogCapture log;
    EXPECT_EQ(gui::GalleryScreen::render_level_picture(reader, c.level), nullptr) << c.level;
    EXPECT_TRUE(log.has(c.report)) << log.text();
  }
}

}  // namespace
