/*
 * Checks that input events look at the shared Input record and hold no snapshot of it, so changes
 * made after an event is built show through it. The other tests cover the key code and repeat
 * flag, answers that start as no, and window messages that are copied by value.
 */
#include "src/varok/gleam/InputEvents.h"

#include <gtest/gtest.h>

#include <memory>

using namespace varok::gleam;

TEST(InputEventsTest, EventsReadTheLiveInputRecord) {
  Input input;
  EXPECT_EQ(input.position(), (varok::math::Point2<int>{0, 0}));
  SelectPressEvent press(input);
  input.set_position({40, 50});
  input.set_key(65, true);
  EXPECT_EQ(press.position(), (varok::math::Point2<int>{40, 50}));
  EXPECT_TRUE(press.key_down(65));
  EXPECT_FALSE(press.key_down(300));  // out of the table: up, never a stray read
  const events::Event& base = press;
  EXPECT_NE(dynamic_cast<const CursorEvent*>(&base), nullptr);
  EXPECT_EQ(dynamic_cast<const KeyboardEvent*>(&base), nullptr);
  EXPECT_EQ(base.processed(), nullptr);
}

TEST(InputEventsTest, KeyEventsCarryTheirCodeAndRepeat) {
  Input input;
  KeyPressEvent press(input, 13, true);
  KeyReleaseEvent release(input, 13);
  // A code above 127 must come back as 224, not as the negative number a signed char would give.
  CharEvent character(input, 0xE0, false);
  EXPECT_EQ(press.key(), 13);
  EXPECT_TRUE(press.repeat());
  EXPECT_FALSE(release.repeat());
  EXPECT_EQ(character.character(), 0xE0);
}

TEST(InputEventsTest, AnswersStartAsNoAndTakeBools) {
  CaptureResult capture;
  ProcessResult process;
  EXPECT_FALSE(capture.get());
  capture = true;
  process.set(true);
  CaptureResult copy = capture;
  EXPECT_TRUE(copy.get());
  EXPECT_TRUE(process.get());
}

TEST(InputEventsTest, ACopiedWindowMessageKeepsItsWords) {
  auto original = std::make_unique<WindowMessage>(0x201u, 1u, 0x00320028u);
  const WindowMessage copy = *original;
  // The source is destroyed before the copy is read, so the copy must hold the words itself.
  original.reset();
  EXPECT_EQ(copy.message(), 0x201u);
  EXPECT_EQ(copy.wparam(), 1u);
  EXPECT_EQ(copy.lparam(), 0x00320028u);
}
