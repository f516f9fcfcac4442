#include "main/ProgramEntry.h"

#include <exception>

#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"

namespace varok::game {

namespace {

constexpr int kFailureExitCode = -1;

}  // namespace

int RunApplication(const ApplicationMaker& make) {
  varok::log_set_global_levels(varok::log_all_levels, -2147483647);
  varok::ProfileBlock root("Main");

  std::unique_ptr<Gleam::GleamAppBase> app;
  try {
    app = make();
    app->Init();
    app->Start();
  } catch (const std::exception& e) {
    varok::report_exception(e, varok::report_ok, nullptr, nullptr);
    app.reset();
    return kFailureExitCode;
  }
  app.reset();
  return 0;
}

}  // namespace varok::game
