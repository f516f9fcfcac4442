#pragma once
// The program entry's run of its application object, kept apart from the process set-up
// (command line, message boxes, current folder) so that a test can drive it.
#include <functional>
#include <memory>

#include "framework/app/GleamAppBase.h"

namespace varok::game {

using ApplicationMaker = std::function<std::unique_ptr<Gleam::GleamAppBase>()>;

// Switches every log level off (the ".log.ini" switches on what it names), opens the profiler's
// root scope "Main" for the whole run, then makes the application, initialises and starts it.
// An exception that escapes is shown in the error box with the log's recent lines and its type
// name as caption; the application is deleted and the result is -1. Otherwise 0.
int RunApplication(const ApplicationMaker& make);

}  // namespace varok::game
