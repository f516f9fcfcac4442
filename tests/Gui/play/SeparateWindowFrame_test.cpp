#include "Gui/play/SeparateWindowFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/DynamicObj.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/ObjData.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {
namespace {

const std::string kClose = "menu/game/interface/close_dyn_obj";
constexpr uint32_t kFrameColour = 0xFF3060A0u;

// The close button's offset and a frame picture larger than any window of the test.
class FrameSkin : public gleam::SkinAccess {
 public:
  FrameSkin() { gleam::set_skin_access(this); }
  ~FrameSkin() override { gleam::set_skin_access(nullptr); }
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return path == kClose && attribute == "offset";
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    return value_exist(path, attribute) ? "6;4" : fallback;
  }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool) override {
    if (file != "data//gui//backgrounds//dyn_obj_frame") return nullptr;
    auto frame = std::make_shared<Gleam::MemoryImage>();
    frame->CreateBlank(300, 300);
    frame->ClearAll();
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x)
        if (x < 5 || y < 5 || x >= 295 || y >= 295) frame->GetBits()[y * 300 + x] = kFrameColour;
    return frame;
  }
};

// A box whose second state opens it in its own window over (100, 50) - (300, 250).
struct WindowLevel : logic::test::LevelFixture {
  WindowLevel() {
    auto record = std::make_shared<logic::DynamicObjData>();
    record->name = StrDup("box");
    record->states_cyclic = true;
    data->objs[StrDup("box")] = record;
    shapes["box"] = std::make_shared<logic::test::RectShape>(logic::RectF{100.7f, 50.2f, 300.9f, 250.5f},
                                                             logic::RectF{100, 50, 300, 250});
    box = std::make_shared<logic::DynamicObj>("box", 0);
    box->set_obj_data_name(StrDup("box"));
    std::vector<logic::DynObjState> states(2);
    for (logic::DynObjState& s : states) s.drawing_params.set_light_file_name("box");
    states[1].separate_window = true;
    box->set_states(states);
    logic::ObjCreationData c;
    c.positions = {states[0].drawing_params};
    box->set_creation_data(c);
    game.add_obj(box);
  }
  std::shared_ptr<logic::DynamicObj> box;
};

// The frame fills the window's edge and the close button sits inside its top right corner by the
// skin's offset; without a shown object the button hides (with the update: drawing leaves it be). Closing moves the object out of its
// window; a second close finds nothing to close.
TEST(SeparateWindowFrameTest, FramesTheShownObjectAndClosesIt) {
  FrameSkin skin;
  WindowLevel level;
  lib::ImagesCache images;
  gleam::Control root;
  gleam::BasicButton close(root, kClose);
  close.set_dimensions({20, 10});
  SeparateWindowFrame frame(kClose);
  Gleam::MemoryImage target;
  target.CreateBlank(400, 300);
  target.ClearAll();
  Gleam::Graphics g(&target);

  close.set_visible(true);
  frame.update(level.game, close);
  frame.draw(g, level.game, images);
  EXPECT_FALSE(close.is_visible()) << "nothing is shown on its own";
  EXPECT_EQ(separate_window_rect(level.game), std::nullopt);

  level.box->change_state();
  ASSERT_EQ(level.game.dyn_obj_in_separate_window().lock(), level.box);
  EXPECT_EQ(separate_window_rect(level.game), (math::Rect2<int>{100, 50, 300, 250}));
  frame.update(level.game, close);
  frame.draw(g, level.game, images);
  EXPECT_TRUE(close.is_visible());
  EXPECT_EQ(close.position(), (math::Point2<int>{300 - 6 - 20, 50 + 4}));
  // The drawing may round the colour's channels: the frame's blue shows, the black target does not.
  const auto framed = [&target](int x, int y) { return (target.GetBits()[y * 400 + x] & 0xFFu) > 0x80u; };
  EXPECT_TRUE(framed(100, 50)) << "the window's top left corner";
  EXPECT_TRUE(framed(299, 249)) << "its bottom right corner";
  EXPECT_EQ(target.GetBits()[150 * 400 + 200], 0u) << "the object itself shows through";

  logic::test::LogCapture log;
  SeparateWindowFrame::close(level.game);
  SeparateWindowFrame::close(level.game);
  EXPECT_FALSE(log.has("m_state.enable")) << "the second close finds no object";
  EXPECT_TRUE(level.game.dyn_obj_in_separate_window().expired());
  EXPECT_EQ(level.box->dyn_state_index(), 0u);
  frame.update(level.game, close);
  frame.draw(g, level.game, images);
  EXPECT_FALSE(close.is_visible());
}

}  // namespace
}  // namespace varok::game::gui
