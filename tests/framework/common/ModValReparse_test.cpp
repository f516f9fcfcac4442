/*
 * Catches message boxes with a recording handler and calls ModValReparse twice, expecting both
 * calls to return false and raise the same warning, so a repeat is not silenced.
 */
#include "framework/common/ModValReparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageBox.h"

TEST(ModValReparse, EveryCallWarnsThatNothingChangedAndReadsNothing) {
  struct Box {
    std::string text;
    std::string caption;
    unsigned type;
  };
  std::vector<Box> boxes;
  platform::set_message_box_handler([&](std::string_view text, std::string_view caption, unsigned type) {
    // The handler is given views, so text and caption are copied into strings that outlast the
    // call.
    boxes.push_back({std::string(text), std::string(caption), type});
    return platform::kIdOk;
  });
  const bool first = Gleam::ModValReparse();
  const bool second = Gleam::ModValReparse();
  platform::set_message_box_handler(nullptr);

  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  ASSERT_EQ(boxes.size(), 2u);
  for (const Box& box : boxes) {
    EXPECT_EQ(box.text, "WARNING: No file changes detected.  Files parsed: \r\n  none");
    EXPECT_EQ(box.caption, "MODVAL WARNING!");
    EXPECT_EQ(box.type, platform::kMbIconWarning);
  }
}
