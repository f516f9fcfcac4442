#include "Gui/editor/PlayFieldEditorTools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/ImagesCache.h"
#include "Gui/editor/EditorInterface.h"
#include "Gui/editor/EditorLibrary.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/DynamicObj.h"
#include "logic/GameAction.h"
#include "logic/LevelFixture.h"
#include "logic/ObjData.h"
#include "logic/Plane.h"
#include "platform/MessageBox.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/InputEvents.h"
#include "support/ScopedConfigValue.h"

namespace varok::game::gui {
namespace {

// A level played outside a game screen, its play field with the developer's tools installed.
struct ToolPlay {
  ToolPlay() : host(GameDesktop::Services{&level.game, &level.sender, &images, "objects"}) {
    level.game.host().send = [this](logic::GameAction& action) { host.on_game_action(action); };
    host.set_sound_player([](const std::string&) {});
    host.set_cursor_pos({5, 5});
  }
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop host;
  gleam::Input input;

  void key(int code) {
    gleam::KeyPressEvent event(input, code, false);
    gleam::ProcessResult result;
    host.process_event(result, event);
  }
};

// The play field's F4 reaches the editor only through installed tools, and the installation makes
// the editor only with debug/@cheating, as the game screen's play fields always had it; F4 again
// goes back to play.
TEST(PlayFieldEditorToolsTest, F4TogglesEditModeOnlyWithInstalledToolsAndCheating) {
  constexpr int kKeyF4 = 0x73;
  const struct Case {
    bool installed, cheating;
    bool editor;
  } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  platform::set_message_box_handler([](std::string_view, std::string_view, unsigned) { return platform::kIdNo; });
  for (const Case& c : cases) {
    testing_support::ScopedConfigValue cheat("debug/@cheating", c.cheating ? "1" : "0");
    ToolPlay play;
    if (c.installed) {
      PlayFieldEditorTools& tools = install_editor_tools(play.host);
      EXPECT_EQ(editor_tools(play.host), &tools);
      EXPECT_EQ(play.host.editing(), &tools);
    } else {
      EXPECT_EQ(editor_tools(play.host), nullptr);
    }
    const PlayFieldEditorTools* tools = editor_tools(play.host);
    EXPECT_EQ(tools != nullptr && tools->editor() != nullptr, c.editor) << c.installed << c.cheating;
    play.key(kKeyF4);
    EXPECT_EQ(play.level.game.edit_mode(), c.editor ? 1 : 0) << c.installed << c.cheating;
    if (c.editor) {
      EXPECT_TRUE(tools->editor()->is_visible());
      EXPECT_TRUE(tools->editor_library().shown());
    }
    play.key(kKeyF4);
    EXPECT_EQ(play.level.game.edit_mode(), 0) << c.installed << c.cheating;
  }
  platform::set_message_box_handler(nullptr);
}

// A right press on the scene in edit mode sends the object shown in its own window back when it
// lies under the pointer, and only then; in play, or on an object elsewhere, nothing closes.
TEST(PlayFieldEditorToolsTest, ARightPressInEditModeClosesTheWindowOfTheObjectUnderIt) {
  struct Case {
    int edit_mode;
    math::Point2<int> at;
    bool closes;
  };
  for (const Case& c : {Case{1, {200, 150}, true}, Case{1, {50, 20}, false}, Case{0, {200, 150}, false}}) {
    ToolPlay play;
    install_editor_tools(play.host).create_editor();
    play.level.game.set_edit_mode(c.edit_mode);
    // Edit mode built the level anew from its markup, which has neither windows nor planes here.
    if (play.level.game.windows().empty()) {
      play.level.game.windows().push_back({{0, 0}, {1024, 768}});
      play.level.game.planes() = logic::build_planes({{1024, 768}, {1024, 768}}, 1024, 768);
    }
    // A box whose second state opens it in its own window over (100, 50) - (300, 250).
    play.level.add_static_data("box_picture");
    auto record = std::make_shared<logic::DynamicObjData>();
    record->name = StrDup("box");
    record->states = {logic::ObjState{StrDup("box_picture"), {}}};
    play.level.data->objs[StrDup("box")] = record;
    play.level.shapes["box"] = std::make_shared<logic::test::RectShape>(logic::RectF{100, 50, 300, 250},
                                                                        logic::RectF{100, 50, 300, 250});
    auto box = std::make_shared<logic::DynamicObj>("box", 0);
    box->set_obj_data_name(StrDup("box"));
    std::vector<logic::DynObjState> states(2);
    for (logic::DynObjState& s : states) {
      s.drawing_params = logic::Position(0, 0, {100, 50}, 1, true);
      s.drawing_params.set_light_file_name("box");
    }
    states[1].separate_window = true;
    box->set_states(states);
    logic::ObjCreationData creation;
    creation.positions = {states[0].drawing_params};
    box->set_creation_data(creation);
    play.level.game.add_obj(box);
    box->change_state();
    play.level.game.update(0.01f);
    ASSERT_EQ(play.level.game.dyn_obj_in_separate_window().lock(), box);

    play.host.set_cursor_pos(c.at);
    gleam::ContextPressEvent event(play.input);
    gleam::ProcessResult result;
    play.host.process_event(result, event);
    EXPECT_EQ(play.level.game.dyn_obj_in_separate_window().expired(), c.closes) << c.edit_mode << " " << c.at.x;
    EXPECT_EQ(box->dyn_state_index(), c.closes ? 0u : 1u) << c.edit_mode << " " << c.at.x;
  }
}

// Tools replaced while the play field edits take their editor with them: the field's next frame in
// edit mode asks no editor that has gone.
TEST(PlayFieldEditorToolsTest, ToolsReplacedInEditModeLeaveNoEditorBehind) {
  ToolPlay play;
  install_editor_tools(play.host).create_editor();
  play.level.game.set_edit_mode(1);
  play.host.set_editing(nullptr);
  Gleam::MemoryImage target;
  target.CreateBlank(64, 48);
  Gleam::Graphics g(&target);
  play.host.on_draw(g);
  EXPECT_EQ(play.host.editing(), nullptr);
}

}  // namespace
}  // namespace varok::game::gui
