#pragma once
// Sets a key of the application configuration for the life of a test and puts back what it held,
// so that a developer switch turned on in one test leaves the tests after it as they found it.
// The values the code declares read the key's text at each change, as they read the file's at the
// program's start; every declared key is in the configuration from the first change on.
#include <string>
#include <utility>

#include "src/varok/gleam/Config.h"

namespace testing_support {

class ScopedConfigValue {
 public:
  ScopedConfigValue(std::string key, const std::string& value) : m_key(std::move(key)) {
    varok::gleam::app_config().sync_values();
    m_previous = varok::gleam::app_config().get<std::string>(m_key, "");
    varok::gleam::app_config().set<std::string>(m_key, value);
    varok::gleam::app_config().sync_values();
  }
  ~ScopedConfigValue() {
    varok::gleam::app_config().set<std::string>(m_key, m_previous);
    varok::gleam::app_config().sync_values();
  }
  ScopedConfigValue(const ScopedConfigValue&) = delete;
  ScopedConfigValue& operator=(const ScopedConfigValue&) = delete;

 private:
  std::string m_key;
  std::string m_previous;
};

}  // namespace testing_support
