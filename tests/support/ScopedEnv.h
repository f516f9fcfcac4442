#pragma once
// Sets (or, given no value, removes) an environment variable for the life of a test and puts the
// old value back afterwards, so that tests pointing the user folders elsewhere leave the process as
// they found it.
#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : variable(name) {
    if (const char* old = std::getenv(name)) previous = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (previous)
      ::setenv(variable, previous->c_str(), 1);
    else
      ::unsetenv(variable);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* variable;
  std::optional<std::string> previous;
};

}  // namespace testing_support
