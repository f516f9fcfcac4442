/*
 * The tests drive a task-list panel over a small level and check which picture its hint shows
 * beside the rows and how one picture gives way to the next. The fixture fills the skin, the
 * objects and the host first, and the panel is built from them only after a task list is set.
 * Moving the cursor changes nothing by itself: the panel follows it on its next update, so a test
 * moves the pointer, steps frames of 0.01 s and then looks at the hint's index, its pictures and
 * its two fades.
 */
#include "Gui/play/TaskElementHintImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/ObjsDataReader.h"
#include "Gui/play/TaskListInterface.h"
#include "Gui/play/TaskListTestHost.h"
#include "Gui/scene/TaskListTestSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListImages.h"
#include "logic/TasksListPairs.h"
#include "platform/Random.h"
#include "support/DataFolder.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/Pictures.h"
#include "varok/gleam/gui/SkinnedControls.h"

namespace varok::game::gui {
namespace {

// The fixture writes the panel's settings under this path and the panel is built with the same
// path, so the two must stay equal.
constexpr const char* kHintPanel = "menu/game/interface/tasks_list";

// The property stores in the folder, which the entries' text spots use once they are drawn.
class PropertyStores {
 public:
  explicit PropertyStores(const testing_support::TempFolder& folder)
      : m_registry(gleam::init_property_manager_registry()) {
    // The registry has to be installed before the two managers are created, because the create
    // calls take no registry and work on the installed one.
    gleam::set_property_managers(m_registry.get());
    gleam::create_property_manager(gleam::lang_property_manager_id, folder / "props_en.xml");
    gleam::create_property_manager(gleam::common_property_manager_id, folder / "props.xml");
  }
  // Undoes the constructor in reverse: the managers go while the registry is still installed, and
  // the global pointer is cleared before the member frees the registry.
  ~PropertyStores() {
    gleam::remove_property_manager(gleam::common_property_manager_id);
    gleam::remove_property_manager(gleam::lang_property_manager_id);
    gleam::set_property_managers(nullptr);
  }
  // A copy would clear the global registry when it died, while the first instance still relied on
  // it.
  PropertyStores(const PropertyStores&) = delete;
  PropertyStores& operator=(const PropertyStores&) = delete;

 private:
  std::unique_ptr<gleam::PropertyManagerRegistry> m_registry;
};

// The task-list panel at (20, 20) with one column of four text rows 36 pixels apart, over the
// demo objects "apple", "pear", "cup" and "book", and the hint's box of 120 x 120 at (240, 20).
class HintImageTest : public ::testing::Test {
 protected:
  HintImageTest() {
    platform::srand(1);
    gleam::set_skin_access(&skin);
    gleam::set_common_skin_access(&skin);
    skin.font = varok::gleam::skin().find_font("text");
    skin.data_pictures = true;
    const std::string p = kHintPanel;
    skin.set(p, "position", "20;20");
    skin.set(p, "dimensions", "200;160");
    // Four rows of 30 with gaps of 6 give the 36 pixel step that rest_on() counts with: row 2
    // starts at 20 + 72 = 92.
    skin.set(p, "rows_num", "4");
    skin.set(p, "cols_num", "1");
    skin.set(p, "element_ly_type", "const");
    skin.set(p, "elements_interval_y", "6");
    skin.set(p, "element_text_ly", "30");
    skin.set(p, "element_image_ly", "60");
    skin.set(p, "appear_alpha_speed", "5100");
    skin.set(p, "text_elements_color", "250;240;210");
    skin.set(p + "/elements_font", "id", "text");
    skin.set(p + "/title_font", "id", "text");
    for (const char* name : {"acceleration", "speed_max", "back_acceleration"}) skin.set(p + "/joining", name, "1000");
    skin.set(p + "/DisappearanceByAlphaParams", "alpha_dst", "0");
    skin.set(p + "/DisappearanceByAlphaParams", "alpha_speed", "510");
    const std::string h = p + "/element_hint_image";
    skin.set(h, "position", "240;20");
    skin.set(h, "dimensions", "120;120");
    skin.set(h + "/element_contour_params", "color", "255;240;200");
    skin.set(h + "/element_contour_params", "width", "3");
    skin.set(h + "/element_contour_params", "alpha0", "200");
    skin.set(h + "/element_contour_params", "alpha1", "0");
    skin.set(h + "/element_appearance_params", "alpha_dst", "255");
    // At 0.01 s an update this is 5.1 of alpha, so a whole fade from 0 to 255 takes about 50
    // updates. The update counts in the tests below rest on this speed and on the equal one for
    // disappearing.
    skin.set(h + "/element_appearance_params", "alpha_speed", "510");
    skin.set(h + "/element_disappearance_params", "alpha_dst", "0");
    skin.set(h + "/element_disappearance_params", "alpha_speed", "510");
    reader.set_objects_folder(testing_support::RepositoryData() + "/logic/objects");
    reader.set_objects_images_folder("gui/objects");
    reader.reread(false);
    host.reader = &reader;
    const char* names[] = {"apple", "pear", "cup", "book"};
    const char16_t* words[] = {u"An apple", u"A pear", u"A cup", u"A book"};
    // One name serves as object, title key and text key, and keys is filled in the same order, so
    // row i of the title list stands for names[i]. The boxes are 40 wide and start 60 apart, so
    // they don't overlap.
    for (int i = 0; i < 4; ++i) {
      host.level.add_static_data(names[i]);
      host.level.data->presentations[StrDup(names[i])]->title_key = StrDup(names[i]);
      host.objs.push_back(
          host.level.place(names[i], names[i], {static_cast<float>(60 * i), 0, static_cast<float>(60 * i + 40), 40}, 1));
      keys.push_back(names[i]);
      skin.texts[std::string("menu/objs/") + names[i]] = words[i];
    }
    host.level.game.update(0);
    for (int id : {56})
      host.level.sender.subscribe(id, [this](logic::GameAction& a) {
        // Keeps the number carried by the action, so that a test can look for the entry it took.
        posted.push_back(a.data<logic::GameActionData_Value<int>>()->value);
      });
  }
  ~HintImageTest() override {
    // The panel goes first, while the skin it was built from is still installed.
    panel.reset();
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }

  // The list must be in the game before the panel is built. A group of four puts all the keys on
  // show at once, and the 30 updates give the rows time to appear.
  void titles() {
    auto list = std::make_shared<logic::TaskListTitles>();
    list->set_elements(logic::make_obj_by_title_elements(keys));
    list->set_output_group_size(4);
    host.level.game.set_task_list(list);
    panel = std::make_unique<TaskListInterface>(host, kHintPanel);
    run(30);
  }
  void run(int updates) {
    for (int i = 0; i < updates; ++i) panel->update(0.01f);
  }
  // The pointer on the n-th row.
  void rest_on(int row) { host.cursor = {40, 20 + 36 * row + 10}; }
  // The reference points into the current panel: it needs titles() or another panel built first,
  // and it dies with that panel.
  TaskElementHintImage& hint() { return panel->hint_image(); }

  testing_support::SkinnedControls fonts_skin{"<menu/>", {}, {"text"}};
  test::PanelSkin skin;
  test::PanelHost host;
  core::ObjsDataReader reader;
  std::vector<std::string> keys;
  std::vector<int> posted;
  std::unique_ptr<TaskListInterface> panel;
};

// Follows one change of hint from apple to cup, then the pointer leaving the panel. The fades run
// one after the other, though both exist from the first frame of the change.
TEST_F(HintImageTest, FromOneEntryToAnotherTheFirstFadesOutBeforeTheSecondShows) {
  titles();
  ASSERT_EQ(panel->elements_count(), 4u);
  rest_on(0);
  run(1);
  ASSERT_TRUE(hint().shown_picture());
  EXPECT_EQ(hint().hint_index(), 0);
  // Holding the apple's picture lets the test recognise the same object later as the leaving one.
  const std::shared_ptr<Gleam::MemoryImage> apple = hint().shown_picture();
  EXPECT_LE(apple->Width(), 120);
  EXPECT_LE(apple->Height(), 120);
  run(60);
  EXPECT_FALSE(hint().fade_in()) << "faded in";
  rest_on(2);
  // The cursor has moved but no update has run, so the apple is still the shown picture.
  ASSERT_TRUE(hint().shown_picture());
  run(1);
  EXPECT_EQ(hint().hint_index(), 2);
  ASSERT_TRUE(hint().fade_out());
  EXPECT_EQ(hint().leaving_picture(), apple);
  ASSERT_TRUE(hint().fade_in());
  EXPECT_NE(hint().shown_picture(), apple);
  int frames = 0;
  // The fade-out is asked for again before each pass, so the cup's alpha is checked only on frames
  // where the apple is still leaving.
  while (hint().fade_out()) {
    EXPECT_EQ(hint().fade_in()->alpha(), 0.0f) << "the cup waits for the apple to go";
    run(1);
    ++frames;
  }
  // Fails if the apple vanished almost at once, in which case the loop above would have checked
  // next to nothing. About 50 frames are expected, so the bound is loose.
  EXPECT_GT(frames, 10);
  run(1);
  EXPECT_GT(hint().fade_in()->alpha(), 0.0f);
  run(60);
  // Off the panel: the cup leaves too.
  host.cursor = {0, 300};
  run(1);
  EXPECT_EQ(hint().hint_index(), -1);
  EXPECT_FALSE(hint().shown_picture());
  EXPECT_TRUE(hint().fade_out());
}

// The pen or brush of a leaving entry passes over the hint beside the panel.
TEST_F(HintImageTest, ALeavingEntrysPenPassesOverTheHint) {
  const PropertyStores stores(fonts_skin.temp);
  titles();
  rest_on(0);
  // Longer than the 50 updates of a fade, so the hint is drawn at full alpha and only the drawing
  // order decides the pixel's colour.
  run(80);
  ASSERT_TRUE(hint().shown_picture());
  ASSERT_FALSE(hint().fade_in()) << "fully in";
  // A pen as large as the hint's box.
  class Pen : public ElementDisappearance {
   public:
    // The effect neither advances nor finishes, and it paints only in the overlay pass, so any
    // magenta in the target comes from that pass.
    void update(float) override {}
    void draw(Gleam::Graphics&, math::Point2<int>) override {}
    void draw(Gleam::Graphics&, math::Vector2<float>) override {}
    void draw_overlay(Gleam::Graphics& g, math::Vector2<float>, bool) override {
      g.SetColor(Gleam::Color(255, 0, 255));
      g.FillRect(240, 20, 120, 120);
    }
    bool is_finished() const override { return false; }
  };
  // The pen goes to entry 3 while the pointer rests on entry 0, so the hint itself stays up.
  for (TaskElementInterface& e : panel->elements())
    if (e.index == 3) e.start_effect(std::make_shared<Pen>());
  ASSERT_EQ(hint().hint_index(), 0) << "another entry leaves";
  // A pixel that the hint covers whole.
  Gleam::MemoryImage& picture = *hint().shown_picture();
  const math::Point2<int> corner = hint().place_of(picture);
  int x = -1, y = -1;
  // Walks the picture row by row and stops at the first pixel with alpha 0xFF. In a picture 100
  // wide, i = 250 would be column 50 of row 2, moved by the corner. An opaque pixel matters
  // because a hint drawn last would hide the pen there completely.
  for (int i = 0; i < picture.Width() * picture.Height() && x < 0; ++i) {
    if ((picture.GetBits()[i] >> 24) == 0xFF) {
      x = corner.x + i % picture.Width();
      y = corner.y + i / picture.Width();
    }
  }
  ASSERT_GE(x, 0);
  Gleam::MemoryImage target;
  target.CreateBlank(380, 180);
  {
    Gleam::Graphics g(&target);
    panel->draw(g);
  }
  // The mask drops the alpha byte; what remains must be the pen's magenta.
  EXPECT_EQ(target.GetBits()[y * 380 + x] & 0xFFFFFFu, 0xFF00FFu);
  // The fixture would keep the panel beyond this function, but the property stores are local and
  // end here, so the panel is dropped before them.
  panel.reset();
}

// The pointer never moves here: taking the entry under it is enough to end its hint, and further
// updates must not bring the picture back.
TEST_F(HintImageTest, AnEntryStartingToLeaveFadesItsHintAtOnce) {
  titles();
  rest_on(1);
  run(80);
  ASSERT_TRUE(hint().shown_picture());
  host.take(1);
  run(1);
  EXPECT_NE(std::find(posted.begin(), posted.end(), 1), posted.end());
  EXPECT_EQ(hint().hint_index(), -1);
  EXPECT_FALSE(hint().shown_picture());
  EXPECT_TRUE(hint().fade_out());
  run(5);
  EXPECT_FALSE(hint().shown_picture()) << "the pointer stays on a done entry";
}

TEST_F(HintImageTest, NoPictureForAPairOrInTheImagesModeOrWithoutABox) {
  struct Case {
    const char* what;
    std::function<void()> set_up;
  };
  const Case cases[] = {
      {"a pair of one kind", [this] {
         host.objs.push_back(host.level.place("apple", "apple2", {300, 0, 340, 40}, 1));
         host.level.game.update(0);
         auto pairs = std::make_shared<logic::TasksListPairs>(0);
         pairs->add_pair_title("apple");
         pairs->set_output_group_size(1);
         host.level.game.set_task_list(pairs);
       }},
      {"the images mode", [this] {
         auto images = std::make_shared<logic::TasksListImages>();
         images->add_image(logic::TaskImage{StrDup("apple"), 0, false, false});
         images->set_output_group_size(1);
         host.level.game.set_task_list(images);
       }},
  };
  // Each pass swaps the game's task list first and then builds a new panel for it. Two updates on
  // the row are enough, since a title's hint shows on the first.
  for (const Case& c : cases) {
    c.set_up();
    panel = std::make_unique<TaskListInterface>(host, kHintPanel);
    run(30);
    rest_on(0);
    run(2);
    EXPECT_FALSE(hint().shown_picture()) << c.what;
    EXPECT_FALSE(hint().fade_in()) << c.what;
  }
  // The setting has to go before titles() builds the next panel. The title list would otherwise
  // show a hint, so only the missing position can account for its absence.
  skin.values.erase(std::string(kHintPanel) + "/element_hint_image/@position");
  titles();
  rest_on(0);
  run(2);
  EXPECT_FALSE(hint().shown_picture());
  EXPECT_EQ(hint().box(), (math::Rect2<int>{}));
}

// A pointer wandering at random over the entries and off them: the hint shows the entry under
// it or nothing, a picture that fades in waits while an older one fades out, and nothing shows
// without an index.
TEST_F(HintImageTest, AWanderingPointerKeepsTheHintInStep) {
  titles();
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    // The generator's sequence is fixed by the C++ standard and reduced with a plain remainder, so
    // a seed named in a failure replays the same walk. The panel is not rebuilt between seeds, so
    // a walk starts from the state the last one left.
    std::mt19937 random(seed);
    for (int step = 0; step < 25; ++step) {
      // 0 to 3 are rows and 4 is off the panel. With at most six updates a step against about 50
      // for a fade, many moves land in the middle of one.
      const int row = static_cast<int>(random() % 5);
      if (row == 4)
        host.cursor = {0, 300};
      else
        rest_on(row);
      // A frame that keeps the pointer where it was, then the frame that follows it.
      run(static_cast<int>(random() % 6));
      // Taken just before the last update, so that the alpha before and after that single frame
      // can be compared.
      const std::shared_ptr<AppearanceByAlpha> waiting = hint().fade_in();
      const float alpha = waiting ? waiting->alpha() : 0;
      const bool leaving = static_cast<bool>(hint().fade_out());
      run(1);
      if (row == 4) {
        EXPECT_EQ(hint().hint_index(), -1) << seed;
      } else {
        EXPECT_EQ(hint().hint_index(), row) << seed;
      }
      if (hint().hint_index() == -1) {
        EXPECT_FALSE(hint().shown_picture()) << seed;
        EXPECT_FALSE(hint().fade_in()) << seed;
      } else {
        EXPECT_TRUE(hint().shown_picture()) << seed;
      }
      // Compares only when the old picture was leaving both before and after the frame and the
      // same picture is still waiting. If the fade-out ended in this frame, the new picture may
      // already have begun to show.
      if (leaving && hint().fade_out() && waiting && hint().fade_in() == waiting)
        EXPECT_EQ(waiting->alpha(), alpha) << "the new picture waits for the old one, seed " << seed;
    }
  }
}

// The apple's picture in its contour halfway faded in beside the panel.
TEST_F(HintImageTest, GoldenFrameOfAHintFadingIn) {
  const PropertyStores stores(fonts_skin.temp);
  // The rows are really drawn here, so the fixture's titles are also put into the global skin,
  // before the panel is built.
  for (const std::string& key : keys) gleam::skin().set_text("menu/objs/" + key, skin.texts["menu/objs/" + key]);
  titles();
  rest_on(0);
  // 25 updates of 5.1 give an alpha of about 127, half of 255.
  run(25);
  auto target = std::make_shared<Gleam::MemoryImage>();
  target->CreateBlank(380, 180);
  {
    Gleam::Graphics g(target.get());
    // An opaque ground gives the half-transparent picture a fixed colour to blend with.
    g.SetColor(Gleam::Color(40, 50, 70));
    g.FillRect(0, 0, 380, 180);
    panel->draw(g);
  }
  testing_support::ExpectMatchesGoldenAt(*target, "Gui/task_list/hint_fading_in.png");
  panel.reset();
}

}  // namespace
}  // namespace varok::game::gui
