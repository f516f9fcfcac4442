#pragma once
// Helpers of the log and error tests: a scratch folder, whole-file reads, open filters that are
// put back afterwards, and the default sink pointed at a scratch file.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "src/varok/File.h"
#include "src/varok/Log.h"
#include "src/varok/LogFileBuf.h"

namespace varok::test {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() /
             ("varok_log_test_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string file(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Every filter lets everything pass while it lives; the old values come back afterwards.
class OpenFilters {
 public:
  OpenFilters() {
    // The run's one reading of the ".log.ini" happens now, not in the middle of a test.
    log_discarding_information().begin_line();
    log_global_filter().suspend_count = 0;
    log_parse_ini("[!] +* [*] +*");
  }
  ~OpenFilters() { m_saved.restore(); }

 private:
  LogFilterSnapshot m_saved;
};

// The default sink writes the given file while it lives.
class DefaultSinkRedirect {
 public:
  explicit DefaultSinkRedirect(const std::string& path) : m_buffer(default_log_stream().buffer()) {
    m_name = m_buffer.file_name();
    m_mode = m_buffer.open_mode();
    m_buffer.set_file(path.c_str(), File::out | File::trunc);
  }
  ~DefaultSinkRedirect() { m_buffer.set_file(m_name.c_str(), m_mode); }
  DefaultSinkRedirect(const DefaultSinkRedirect&) = delete;
  DefaultSinkRedirect& operator=(const DefaultSinkRedirect&) = delete;

 private:
  LogFileBuf& m_buffer;
  std::string m_name;
  int m_mode = 0;
};

}  // namespace varok::test
