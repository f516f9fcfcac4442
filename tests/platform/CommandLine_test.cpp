/*
 * Checks how arguments are joined into one Windows-style line, and that the registered line is
 * process-wide state, empty at first and replaced by each setter.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CommandLine, ArgumentsBecomeOneLineAsWindowsWouldHandThemOver) {
  // Here the program name is quoted even without spaces, later arguments only when empty or
  // holding a space.
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"/opt/game/game"}, "\"/opt/game/game\""},
      {{"/opt/game/game", "-play", "-recnum=3"}, "\"/opt/game/game\" -play -recnum=3"},
      // An argument with a space stays one parameter.
      {{"/opt/my game/game", "-demofile=/home/u/My Demos/a.dmo"},
       "\"/opt/my game/game\" \"-demofile=/home/u/My Demos/a.dmo\""},
      {{"game", ""}, "\"game\" \"\""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::build_command_line(c.arguments), c.line);
}

TEST(CommandLine, IsEmptyUntilTheEntryRegistersItsArguments) {
  EXPECT_EQ(platform::command_line(), "");
  const char* argv[] = {"/opt/game/game", "-screensaver"};
  platform::set_command_line(2, argv);
  EXPECT_EQ(platform::command_line(), "\"/opt/game/game\" -screensaver");
  // The stored line outlives the test, so it is emptied again.
  platform::set_command_line_text("");
  EXPECT_EQ(platform::command_line(), "");
}
