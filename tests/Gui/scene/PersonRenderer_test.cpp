/*
 * Tooltip placement is tested alone on a fake tooltip; the other tests follow a person's renderer
 * through a play field. The game's update moves the person, and the renderer's update then reacts
 * to the person's show state by giving it a tooltip and pausing the field. Pressing the tooltip's
 * button resumes play and sends the person on. The person services are global, so the fixture sets
 * them up and puts them back for each test.
 */
#include "Gui/scene/PersonRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>

#include "Gui/scene/CharacterTestSupport.h"
#include "logic/LogCapture.h"
#include "logic/Person.h"
#include "logic/Tooltip_Text_Button.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/ScreenTestApp.h"

namespace varok::game::gui {
namespace {

// Records what place_tooltip_near() asks for. The mirror calls toggle, so a second call would undo
// the first. Limiting the width takes that width exactly and switches to the narrowed height,
// standing in for text that is wrapped anew.
class FakeTooltip : public NearTooltip {
 public:
  FakeTooltip(int w, int h, int narrowed_h) : m_size{w, h}, m_narrowed_h(narrowed_h) {}
  math::Dimensions2 size() const override { return m_size; }
  void set_max_width(int width) override {
    max_width = width;
    m_size = {width, m_narrowed_h};
  }
  bool mirrored_horizontally() const override { return h; }
  bool mirrored_vertically() const override { return v; }
  void mirror_horizontally() override { h = !h; }
  void mirror_vertically() override { v = !v; }
  void set_position(math::Point2<int> p) override { at = p; }

  math::Point2<int> at;
  bool h = false, v = false;
  int max_width = 0;

 private:
  math::Dimensions2 m_size;
  int m_narrowed_h;
};

TEST(PlaceTooltipNear, BesideThePointInsideTheScreen) {
  struct Case {
    const char* what;
    int w, h, x, y;
    math::Point2<int> at;
    bool h_mirrored, v_mirrored;
    int max_width;
  };
  // Unmirrored, the tooltip's bottom is at the point and its right edge 20 past it: 500 - 300 + 20
  // = 220 and 400 - 100 = 300. Mirrored across, it starts 20 before the point, 100 - 20 = 80;
  // mirrored down, its top is at the point. Otherwise it is pushed in: 1024 - 300 = 724 and 768 -
  // 100 = 668. The tall one is limited to 682 wide and becomes 300 high: 900 - 682 + 20 = 238 and
  // 700 - 300 = 400.
  const Case cases[] = {
      {"above left", 300, 100, 500, 400, {220, 300}, false, false, 0},
      {"off the top", 300, 100, 1000, 50, {720, 50}, false, true, 0},
      {"off the left", 300, 100, 100, 400, {80, 300}, true, false, 0},
      {"off both", 300, 100, 100, 50, {80, 50}, true, true, 0},
      {"off the right", 300, 100, 1020, 400, {724, 300}, false, false, 0},
      {"off the bottom", 300, 100, 500, 900, {220, 668}, false, false, 0},
      // Pushed in from the right, it opens downwards rather than leave the top.
      {"off the right and the top", 300, 100, 1020, 50, {724, 50}, false, true, 0},
      {"tall", 300, 500, 900, 700, {238, 400}, false, false, 682},
  };
  for (const Case& c : cases) {
    // Every case gets the narrowed height of 300, but it counts only where the width is limited.
    FakeTooltip t(c.w, c.h, 300);
    place_tooltip_near(t, c.x, c.y, 20);
    EXPECT_EQ(t.at, c.at) << c.what;
    EXPECT_EQ(t.h, c.h_mirrored) << c.what;
    EXPECT_EQ(t.v, c.v_mirrored) << c.what;
    EXPECT_EQ(t.max_width, c.max_width) << c.what;
    EXPECT_TRUE(t.at.x >= 0 && t.at.y >= 0 && t.at.x + t.size().width <= 1024 &&
                t.at.y + t.size().height <= 768)
        << c.what << " leaves the screen";
  }
}

class PersonTest : public test::CharacterTest {
 protected:
  PersonTest() {
    skin.add("data/gui/persons/keeper", 200, 300, 1, 0xff80c080u);
    host.set_dimensions({1024, 768});
    skin.sizes[std::string(person_tooltip_path) + "/button"] = {80, 24};
    // Every text name counts as existing. The texts the tests then find in the tooltip are the
    // names themselves, such as persons/keeper.
    logic::person_services().text_exists = [](const std::string&) { return true; };
  }
  // The services outlive the fixture, so they are reset here to keep the hook from reaching later
  // tests.
  ~PersonTest() override { logic::person_services() = logic::PersonServices{}; }

  std::shared_ptr<logic::Person> add_person(const std::string& image = "data/gui/persons/keeper") {
    logic::PersonParams params;
    params.image_path = image;
    params.lang_xml_path = "persons/keeper";
    // These values must bring the person to each awaited state within the 100 steps that walk()
    // allows.
    params.move_params = {4000, 4000, 4000};
    params.tooltip_position = {150, 40};
    auto person = std::make_shared<logic::Person>(params);
    level.game.add_obj(person);
    return person;
  }
  // The person's walk and the renderer's look at it, a step at a time.
  void walk(logic::Person& person, PersonRenderer& renderer, int state) {
    // At most 100 steps, one second of play, so a person who never reaches the state fails the
    // check instead of hanging the test. The update after the loop lets the renderer look at least
    // once even if the state was already reached. The ASSERT leaves only this method, not the
    // calling test.
    for (int i = 0; i < 100 && person.show_state() != state; ++i) {
      level.game.update(0.01f);
      renderer.update(0.01f);
    }
    renderer.update(0.01f);
    ASSERT_EQ(person.show_state(), state);
  }
  static void press(lib::Tooltip_Text_Button& tip) {
    gleam::Input input;
    // Two pixels inside the button's corner. Press and release share this position, and both go
    // straight to the button rather than through the host.
    input.set_position(tip.button().absolute_position() + math::Point2<int>{2, 2});
    const gleam::SelectPressEvent down(input);
    const gleam::SelectReleaseEvent up(input);
    for (const gleam::events::Event* event :
         {static_cast<const gleam::events::Event*>(&down), static_cast<const gleam::events::Event*>(&up)}) {
      gleam::ProcessResult result;
      tip.button().process_event(result, *event);
    }
  }
  testing_support::TestAppAccess app;
};

TEST_F(PersonTest, AWholeNumberPositionIsDrawnAtIntegersAFractionalOneSubPixel) {
  struct Case {
    logic::Vector2F at;
    unsigned left_edge;  // red of the column at x 100: the sub-pixel blit samples pixel centres
  };
  auto picture = skin.add("white", 10, 10, 1, 0xffffffffu);
  // Row 205 crosses the picture, which starts at row 200. Column 99 must stay empty, column 105
  // lies well inside, and column 100 tells the two ways of drawing apart.
  for (const Case& c : {Case{{100.0f, 200.0f}, 254}, Case{{100.5f, 200.0f}, 0}}) {
    target.ClearAll();
    Gleam::Graphics g(&target);
    draw_person_picture(g, *picture, c.at);
    EXPECT_EQ((target.GetBits()[205 * 1024 + 100] >> 16) & 0xff, c.left_edge) << c.at.x;
    EXPECT_EQ((target.GetBits()[205 * 1024 + 99] >> 16) & 0xff, 0u) << c.at.x;
    EXPECT_GE((target.GetBits()[205 * 1024 + 105] >> 16) & 0xff, 250u) << c.at.x;
  }
}

// The person walks in, talks over the paused and veiled field, and the button gives its task and
// resumes play; when it comes back its text is the task's completion.
TEST_F(PersonTest, TheButtonResumesAndGivesTheTaskLaterTextsComplete) {
  auto person = add_person();
  PersonRenderer renderer(&host, person);
  ASSERT_TRUE(renderer.image());
  walk(*person, renderer, logic::Person::shown);
  ASSERT_TRUE(renderer.tooltip());
  lib::Tooltip_Text_Button& tip = *renderer.tooltip();
  EXPECT_EQ(tip.parent(), &host);
  EXPECT_EQ(tip.text_control().text(), u"persons/keeper");
  EXPECT_TRUE(host.is_paused());
  // Beside the person's place plus its tooltip offset.
  const logic::Vector2F at = person->image_pos();
  // The anchor is the person's place plus (150, 40). The right edge lies 20 past it and the bottom
  // edge on it, as in the unmirrored placement.
  EXPECT_EQ(tip.position().x + tip.dimensions().width, static_cast<int>(at.x) + 150 + 20);
  EXPECT_EQ(tip.position().y + tip.dimensions().height, static_cast<int>(at.y) + 40);

  target.ClearAll();
  // A white ground makes the veil measurable: blue falls from 255 to about 159 where only the veil
  // lies.
  for (uint32_t& p : std::span(target.GetBits(), 1024 * 768)) p = 0xffffffffu;
  {
    Gleam::Graphics g(&target);
    renderer.draw(g);
  }
  EXPECT_NEAR(static_cast<int>(target.GetBits()[100 * 1024 + 600] & 0xff), 255 - 96, 2) << "the veil";
  // The row is cut to a whole number before it is multiplied by 1024; otherwise a fraction of a
  // row would shift the column.
  const size_t inside = static_cast<size_t>(at.y + 100) * 1024 + static_cast<size_t>(at.x + 100);
  EXPECT_TRUE(test::near_colour(target.GetBits()[inside], 0x80c080u)) << "the person above it at " << at.x << "," << at.y;

  press(tip);
  EXPECT_FALSE(host.is_paused());
  EXPECT_TRUE(person->task_given());
  // The press takes the tooltip off the host, but the renderer still holds it here, so the
  // reference may be read. After the walk below it is gone, and the second visit asks the renderer
  // for its tooltip afresh.
  EXPECT_EQ(tip.parent(), nullptr);
  walk(*person, renderer, logic::Person::leaving);
  EXPECT_FALSE(renderer.tooltip());

  walk(*person, renderer, logic::Person::shown);
  ASSERT_TRUE(renderer.tooltip());
  EXPECT_EQ(renderer.tooltip()->text_control().text(), u"persons/keeper/complete_task");
  press(*renderer.tooltip());
  EXPECT_TRUE(person->finished());
  EXPECT_FALSE(host.is_paused());
}

TEST_F(PersonTest, AMissingPictureIsReportedAndNotDrawn) {
  logic::test::LogCapture log;
  // No picture of this name is in the skin. The renderer must report that, stay unfinished and
  // leave the target untouched when drawn.
  auto person = add_person("data/gui/persons/nobody");
  PersonRenderer renderer(&host, person);
  EXPECT_TRUE(log.has("m_image"));
  EXPECT_FALSE(renderer.image());
  EXPECT_FALSE(renderer.is_finished());
  target.ClearAll();
  Gleam::Graphics g(&target);
  renderer.draw(g);
  EXPECT_EQ(target.GetBits()[600 * 1024 + 100], 0u);
}

TEST_F(PersonTest, ADialogPersonOrAGoneOneEndsTheRenderer) {
  logic::PersonParams params;
  params.dialog_before_task_id = "keeper_intro";
  // The talker is still held here while the renderer is asked, so it ends because of the dialog id
  // and not because its object is gone.
  auto talker = std::make_shared<logic::Person>(params);
  EXPECT_TRUE(PersonRenderer(&host, talker).is_finished());
  auto person = add_person();
  PersonRenderer renderer(&host, person);
  EXPECT_FALSE(renderer.is_finished());
  // Both the level's reference and the test's own have to go before the renderer can find its
  // person gone.
  level.game.erase_obj(person.get());
  person.reset();
  level.game.update(0.01f);
  EXPECT_TRUE(renderer.is_finished());
}

// The play field makes one renderer per person of its level.
TEST_F(PersonTest, ThePlayFieldDrawsEachPersonOnce) {
  auto person = add_person();
  // The second call must find the person already served and add no other renderer. The list may
  // hold other kinds too, so the cast below counts only those for persons.
  host.create_obj_renderers();
  host.create_obj_renderers();
  size_t shown = 0;
  for (const auto& r : host.renderers()) shown += dynamic_cast<PersonRenderer*>(r.get()) != nullptr;
  EXPECT_EQ(shown, 1u);
}

}  // namespace
}  // namespace varok::game::gui
