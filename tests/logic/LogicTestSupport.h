#pragma once
// Shared helpers of the level-model tests: stream bodies in memory and the soft-check reports.
#include <string>
#include <vector>

#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/Config.h"
#include "varok/LogTestSupport.h"

namespace varok::game::logic::test {

using Bytes = std::string;

// The bytes that `write` puts into a headerless stream.
template <class Write>
Bytes written(Write write) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write(out);
  EXPECT_TRUE(out.ok());
  return Bytes(buffer.data() ? buffer.data() : "", buffer.size());
}

// Reads the bytes with `read` from a headerless stream; returns whether the stream stayed ok.
template <class Read>
bool read_back(const Bytes& bytes, Read read, uint32_t exceptions = 0) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  in.set_exceptions(exceptions);
  read(in);
  return in.ok();
}

// Collects what the error log gets while it lives ("EXPECT: " lines and the rest).
class Reports {
 public:
  Reports() : m_sink(m_folder.file("log.txt")) {}
  std::string text() const { return varok::test::read_text(m_folder.file("log.txt")); }
  bool has(const std::string& part) const { return text().find(part) != std::string::npos; }
  int count(const std::string& part) const {
    const std::string all = text();
    int n = 0;
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
    return n;
  }

 private:
  varok::test::ScratchFolder m_folder;
  varok::test::OpenFilters m_filters;
  varok::test::DefaultSinkRedirect m_sink;
};

// Settings read by the level model take their defaults (tests run without the application).
inline void use_default_settings() {
  static const bool synced = (gleam::app_config().sync_values(), true);
  (void)synced;
}

}  // namespace varok::game::logic::test
