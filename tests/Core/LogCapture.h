#pragma once
// Captures what the soft checks write ("EXPECT: ...") while it lives.
#include <string>

#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace varok::game::core::test {

class LogCapture {
 public:
  LogCapture() : m_redirect(m_folder / "log.txt") {}
  std::string text() const { return varok::test::read_text(m_folder / "log.txt"); }
  bool has(const std::string& part) const { return text().find(part) != std::string::npos; }
  // The number of lines that hold the text.
  int count(const std::string& part) const {
    const std::string all = text();
    int n = 0;
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size())) ++n;
    return n;
  }

 private:
  testing_support::TempFolder m_folder;
  varok::test::OpenFilters m_filters;
  varok::test::DefaultSinkRedirect m_redirect;
};

}  // namespace varok::game::core::test
