#pragma once
// Captures what the soft checks write ("EXPECT: ...") while it lives.
#include <string>

#include "platform/Text.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace varok::game::logic::test {

class LogCapture {
 public:
  LogCapture() : m_redirect(m_folder / "log.txt") {}
  // As the log file holds it: in UTF-8.
  std::string text() const { return varok::test::read_text(m_folder / "log.txt"); }
  // A part in the product's windows-1251 is looked for as the log writes it, in UTF-8.
  bool has(const std::string& part) const { return text().find(platform::readable_utf8(part)) != std::string::npos; }
  // The number of lines that hold the text.
  int count(const std::string& raw_part) const {
    const std::string part = platform::readable_utf8(raw_part);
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

}  // namespace varok::game::logic::test
