#pragma once
// The program entry, kept apart from the process set-up (command line, message boxes, current
// folder) so that a test can drive it.
#include <functional>
#include <memory>
#include <string>

#include "framework/app/GleamAppBase.h"

namespace varok::game {

using ApplicationMaker = std::function<std::unique_ptr<Gleam::GleamAppBase>()>;

inline constexpr int kFailureExitCode = -1;

// Switches every log level off (the ".log.ini" switches on what it names), opens the profiler's
// root scope "Main" for the whole run, then makes the application, initialises and starts it.
// An exception that escapes (also from the application's constructor, such as a missing
// data/properties.xml) is shown in the error box with the log's recent lines and its type name
// as caption; the application is deleted and the result is -1. Otherwise, after the loop, the
// language skin's changed texts are written back, the developer text-spot groups removed and
// the application deleted; the result is 0.
int RunApplication(const ApplicationMaker& make);

// The whole program: the publisher's start check, the run, and the publisher's exit actions.
// A publisher that needs "play.url" without one ends at once, after the error box, with -1.
int RunProgram(const ApplicationMaker& make);

// The web address of an Internet shortcut file ("URL=" in its "[InternetShortcut]" section);
// empty when there is none.
std::string shortcut_address(const std::string& text);
// The publisher's exit actions: the address in "play.url" is opened when it is a web address
// (http or https, through the desktop's opener); a program that data names is never started,
// its request is only logged.
void run_publisher_exit_actions(const std::string& publisher);

}  // namespace varok::game
