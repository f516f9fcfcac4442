/*
 * Drives buttons with cursor events and checks the order of their hooks and clicks, their sounds,
 * cursor changes and state images. The fixture builds one button from a test skin and writes hooks
 * and clicks into a single list, so their order relative to each other can be compared. Press and
 * release events are built from the shared Input and name no point themselves, so a test places
 * the cursor with move_to first. The image button tests build their own skin and pass events
 * straight to process_event.
 */
#include "src/varok/gleam/Buttons.h"

#include "src/varok/gleam/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "support/ScreenTestApp.h"

using namespace varok::gleam;
using varok::math::Point2;

namespace {

// Each override runs the base hook before it logs, so the button's own reaction, such as its
// sound, still happens.
class RecordingButton : public BasicButton {
 public:
  RecordingButton(Control& parent, const std::string& path) : BasicButton(parent, path) {}
  void on_selected() override {
    BasicButton::on_selected();
    log.push_back("selected");
  }
  void on_deselected() override {
    BasicButton::on_deselected();
    // The "(S)" records that is_selected() is still true inside this hook; the flag falls only
    // afterwards.
    log.push_back(is_selected() ? "deselected(S)" : "deselected");
  }
  void on_activated() override {
    BasicButton::on_activated();
    log.push_back("activated");
  }
  void on_deactivated() override {
    BasicButton::on_deactivated();
    log.push_back("deactivated");
  }
  std::vector<std::string> log;
};

class ButtonTest : public ::testing::Test {
 protected:
  // The skin puts the button at 10,10 with a size of 20 by 10, so 12,12 lies on it while 0,0 and
  // 100,100 do not. The skin entries are filled in before the button is built from the path "b".
  ButtonTest() {
    skin.positions["b"] = {10, 10};
    skin.sizes["b"] = {20, 10};
    button = std::make_unique<RecordingButton>(root, "b");
    button->set_on_click([this] { button->log.push_back("click"); });
    button->set_sound_player([this](const std::string& path) { sounds.push_back(path); });
  }

  // Returns whether the button processed the event. A non-null earlier control marks the event as
  // already consumed. The events passed here are temporaries that are not const themselves, so
  // writing through the cast is well defined.
  bool offer(const events::Event& event, Control* earlier = nullptr) {
    const_cast<events::Event&>(event).set_processed(earlier);
    ProcessResult result;
    button->process_event(result, event);
    return result.get();
  }
  bool move_to(int x, int y, Control* earlier = nullptr) {
    input.set_position({x, y});
    return offer(PositionEvent(input, {0, 0}), earlier);
  }

  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  Control root;
  Input input;
  std::unique_ptr<RecordingButton> button;
  std::vector<std::string> sounds;
};

TEST_F(ButtonTest, TakesCursorEventsOnly) {
  CaptureResult yes, no;
  button->accept_event(yes, SelectPressEvent(input));
  button->accept_event(no, KeyPressEvent(input, 13, false));
  EXPECT_TRUE(yes.get());
  EXPECT_FALSE(no.get());
}

TEST_F(ButtonTest, AClickSelectsDeselectsThenCallsBack) {
  EXPECT_TRUE(move_to(12, 12));
  EXPECT_TRUE(move_to(13, 12));  // processed again, activated once
  EXPECT_TRUE(offer(SelectPressEvent(input)));
  EXPECT_TRUE(offer(SelectReleaseEvent(input)));
  // The click comes last, so a click callback already sees the button deselected.
  EXPECT_EQ(button->log, (std::vector<std::string>{"activated", "selected", "deselected(S)", "click"}));
  EXPECT_FALSE(button->is_selected());
}

TEST_F(ButtonTest, AReleaseOutsideDeselectsWithoutAClick) {
  move_to(12, 12);
  offer(SelectPressEvent(input));
  // Leaving deactivates the button but keeps it selected; the release outside then deselects it
  // without a click.
  move_to(100, 100);
  offer(SelectReleaseEvent(input));
  EXPECT_EQ(button->log, (std::vector<std::string>{"activated", "selected", "deactivated", "deselected(S)"}));
}

TEST_F(ButtonTest, EventsConsumedEarlierDeactivateAndAreNotPressed) {
  Control other;
  move_to(12, 12);
  // The cursor is still over the button, yet an event that another control has consumed counts as
  // leaving it.
  EXPECT_FALSE(move_to(12, 12, &other));
  EXPECT_FALSE(button->is_active());
  EXPECT_FALSE(offer(SelectPressEvent(input), &other));
  // A release whose press went elsewhere does nothing to an unselected button.
  EXPECT_FALSE(offer(SelectReleaseEvent(input)));
  EXPECT_EQ(button->log, (std::vector<std::string>{"activated", "deactivated"}));
}

TEST_F(ButtonTest, StateSoundsFillThePlaceholder) {
  button->set_sound_path("data/sound/btn_%state%");
  move_to(12, 12);
  offer(SelectPressEvent(input));
  offer(SelectReleaseEvent(input));
  // The cursor has to leave here, both for the deactivated sound and so that the later move back
  // activates the button again.
  move_to(0, 0);
  EXPECT_EQ(sounds, (std::vector<std::string>{"data/sound/btn_activated", "data/sound/btn_selected",
                                              "data/sound/btn_deselected", "data/sound/btn_deactivated"}));
  // Without a player the application plays the file.
  button->set_sound_player(nullptr);
  move_to(12, 12);
  EXPECT_EQ(app.sounds, (std::vector<std::string>{"data/sound/btn_activated"}));
}

TEST_F(ButtonTest, SilentWithoutASoundPath) {
  move_to(12, 12);
  EXPECT_TRUE(sounds.empty());
}

TEST_F(ButtonTest, SetSelectedCallsBackAtOnceOnlyOnAChange) {
  button->set_selected(true);
  button->set_selected(true);
  // The click callback runs without any cursor event, and the second call adds nothing because the
  // state is already set.
  EXPECT_EQ(button->log, (std::vector<std::string>{"selected", "click"}));
  EXPECT_EQ(button->state_index(), 2);
  button->disable();
  EXPECT_EQ(button->state_index(), 3);
}

TEST_F(ButtonTest, TooltipOnlyWhileActive) {
  auto tip = std::make_shared<Tooltip>("tip");
  button->set_tooltip(tip);
  // The tooltip is set but withheld, since the cursor has not yet reached the button.
  EXPECT_EQ(button->tooltip(), nullptr);
  move_to(12, 12);
  EXPECT_EQ(button->tooltip(), tip);
}

TEST_F(ButtonTest, AnInputMaskSwitchesTheCursorOverOpaquePixels) {
  auto mask = std::make_shared<Gleam::MemoryImage>();
  std::vector<uint32_t> pixels(20 * 10, 0u);
  // Only columns 10 to 19 of row 5 are opaque. With the button at 10,10, the point 22,15 falls on
  // mask pixel 12,5, which is opaque, and 12,15 on pixel 2,5, which is not.
  for (int x = 10; x < 20; ++x) pixels[static_cast<size_t>(5 * 20 + x)] = 0xFF000000u;
  mask->SetBits(pixels.data(), 20, 10, false);
  button->set_input_mask(mask);
  move_to(12, 15);  // transparent
  EXPECT_EQ(app.cursor, 0);
  move_to(22, 15);  // opaque
  EXPECT_EQ(app.cursor, 1);
  move_to(12, 15);
  EXPECT_EQ(app.cursor, 0);
  move_to(22, 15);
  // Hiding must restore the cursor itself, because no further move event arrives to do it.
  button->hide();
  EXPECT_EQ(app.cursor, 0);
}

TEST(ImageButtonTest, ShowsTheImageOfEachState) {
  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  Gleam::MemoryImage normal, active, selected;
  skin.images["p/normal"] = &normal;
  skin.images["p/active"] = &active;
  skin.images["p/selected"] = &selected;
  skin.sizes["p"] = {10, 10};
  Control root;
  ImagePushButton button(root, "p");
  Input input;
  EXPECT_EQ(button.current_image(), &normal);
  input.set_position({1, 1});
  ProcessResult r;
  button.process_event(r, PositionEvent(input, {}));
  EXPECT_EQ(button.current_image(), &active);
  button.process_event(r, SelectPressEvent(input));
  EXPECT_EQ(button.current_image(), &selected);
  button.process_event(r, SelectReleaseEvent(input));
  // The cursor has not moved since the press, so the release falls back to the active image and
  // not to the normal one.
  EXPECT_EQ(button.current_image(), &active);
}

TEST(ImageButtonTest, ACheckButtonTogglesAtTheReleaseOverIt) {
  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  Gleam::MemoryImage normal, checked_active;
  // Only two state images are supplied: the one shown at rest and the one expected after the
  // toggle, when the button is checked with the cursor still over it.
  skin.images["c/normal"] = &normal;
  skin.images["c/checked-active"] = &checked_active;
  skin.sizes["c"] = {10, 10};
  Control root;
  ImageCheckButton button(root, "c");
  std::vector<bool> changes;
  button.set_on_check_changed([&](bool v) { changes.push_back(v); });
  Input input;
  input.set_position({1, 1});
  ProcessResult r;
  button.process_event(r, PositionEvent(input, {}));
  button.process_event(r, SelectPressEvent(input));
  // The press alone must not toggle; the change is reported once, at the release.
  EXPECT_FALSE(button.is_checked());
  button.process_event(r, SelectReleaseEvent(input));
  EXPECT_TRUE(button.is_checked());
  EXPECT_EQ(button.current_image(), &checked_active);
  EXPECT_EQ(changes, (std::vector<bool>{true}));
}

}  // namespace
