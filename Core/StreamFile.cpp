#include "Core/StreamFile.h"

#include "platform/FileSystem.h"
#include "src/varok/Folder.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Registry2.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/DamagedFiles.h"

namespace varok::game::core {

namespace {

// Far above any profiles or results file a player makes; a larger one is damaged.
constexpr size_t max_file_bytes = 256u << 20;

struct BufferedStream {
  io::MemBuf buffer;
  io::Registry2 registry;
  io::OStream out;

  // The header and what `write` writes, from the start of the buffer; the stream's failure is
  // thrown.
  void fill(const std::function<void(io::OStream&)>& write) {
    buffer.pubseekpos(0, std::ios_base::in | std::ios_base::out);
    out.init(&buffer, &registry);
    out.write_header();
    write(out);
    if (!out.ok()) throw io::Failure("the stream could not be written");
  }
};

}  // namespace

struct StreamFileWriter::Impl : BufferedStream {};

StreamFileWriter::StreamFileWriter() : m_impl(std::make_unique<Impl>()) {}

StreamFileWriter::~StreamFileWriter() = default;

bool StreamFileWriter::write(const std::string& path, const std::function<void(io::OStream&)>& write,
                             std::string& error) {
  struct Release {
    io::OStream& out;
    // The objects that the stream keeps alive while it writes go with the write.
    ~Release() { out.clear_maps(); }
  } release{m_impl->out};
  try {
    m_impl->fill(write);
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  create_folder_chain(path);
  // Written from the buffer itself: a results file of years of play is megabytes.
  if (!platform::write_file_atomically(path, std::string_view(m_impl->buffer.data(), m_impl->buffer.size()))) {
    error = path + ": " + platform::error_text(platform::last_error());
    return false;
  }
  return true;
}

std::string stream_bytes(const std::function<void(io::OStream&)>& write) {
  BufferedStream writer;
  writer.fill(write);
  return std::string(writer.buffer.data(), writer.buffer.size());
}

bool write_stream_file(const std::string& path, const std::function<void(io::OStream&)>& write,
                       std::string& error) {
  return StreamFileWriter().write(path, write, error);
}

bool read_stream_bytes(const std::string& bytes, const std::function<void(io::IStream&)>& read,
                       std::string& error, const std::string& name) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  try {
    io::IStream in(&buffer);
    in.set_name(name);
    in.read_header();
    read(in);
    if (!in.ok()) throw io::Failure("the stream could not be read");
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

StreamFileRead read_stream_file(const std::string& path, const std::function<void(io::IStream&)>& read,
                                std::string& error) {
  std::string bytes;
  const platform::ReadOutcome outcome = platform::read_regular_file(path, max_file_bytes, bytes);
  if (outcome == platform::ReadOutcome::Missing) return StreamFileRead::missing;
  if (outcome == platform::ReadOutcome::NotRegular) {
    // Not a file that we wrote: nothing to keep aside, and the next write will fail and say so.
    error = path + " is not a regular file";
    gleam::tell_damaged_file({path, std::string(), "not a regular file"});
    return StreamFileRead::damaged;
  }
  std::string reason;
  if (outcome != platform::ReadOutcome::Read) {
    reason = outcome == platform::ReadOutcome::TooLarge ? "the file is too large"
                                                         : platform::error_text(platform::last_error());
  } else if (read_stream_bytes(bytes, read, reason, path)) {
    return StreamFileRead::read;
  }
  const std::string aside = gleam::Config::keep_aside(path);
  gleam::tell_damaged_file({path, aside, reason});
  error = "damaged file " + path + ": " + reason +
          (aside.empty() ? std::string("; it could not be moved aside") : "; it is kept as " + aside);
  return StreamFileRead::damaged;
}

}  // namespace varok::game::core
