/*
 * Opens a path as a binary file buffer and places an input object stream on it. IArcStream::open
 * asks the manager for the buffer, passes it through replace_buffer, settles the state and
 * exception mask, and only then reads the header. close goes the same way with a null buffer.
 */
#include "src/varok/ArcStream.h"

#include <string>

#include "src/varok/Error.h"
#include "src/varok/File.h"
#include "src/varok/Profiler.h"

// Only plain files exist here, so the manager keeps nothing yet; packed formats would keep
// their open archives in this record.
struct ArcFormatsManager::Impl_ {};

ArcFormatsManager::ArcFormatsManager() : m_impl(std::make_unique<Impl_>()) {}

ArcFormatsManager::~ArcFormatsManager() = default;

ArcFormatsManager& ArcFormatsManager::instance() {
  static ArcFormatsManager manager;
  return manager;
}

std::unique_ptr<varok::io::StreamBufEx> ArcFormatsManager::open(std::string_view path,
                                                                uint32_t* system_error) {
  varok::ProfileBlock profile("ArcFormatsManager::open");
  auto buffer = std::make_unique<varok::io::FileBuf>(
      path, varok::AbstractFile::in | varok::AbstractFile::binary);
  if (!buffer->is_open()) {
    if (system_error) *system_error = buffer->file_object().error_info().code();
    return nullptr;
  }
  if (system_error) *system_error = 0;
  return buffer;
}

namespace varok::io {

IArcStream::IArcStream() { init(nullptr); }

// The mixin that owns the buffer is destroyed before the IStream base, so the stream lets go of
// the buffer here, while it still exists.
IArcStream::~IArcStream() {
  set_buffer(nullptr);
  clear_maps();
}

void IArcStream::replace_buffer(std::unique_ptr<StreamBufEx> buffer) {
  // Two separate owners compare equal only when both are null: closing a stream that has no buffer
  // changes nothing.
  if (buffer == m_arc_buffer) return;
  // Keys of the previous data mean nothing in the next.
  clear_maps();
  set_data_start(0);
  // Must come before the assignment below, which destroys the old buffer the stream was reading
  // from.
  set_buffer(buffer.get());
  m_arc_buffer = std::move(buffer);
}

void IArcStream::open(std::string_view path, int /*mode*/, uint32_t exceptions) {
  uint32_t code = 0;
  replace_buffer(ArcFormatsManager::instance().open(path, &code));

  const std::string name(path);
  SystemErrorInfo reason(code);
  ErrorInfo described(name.c_str(), code != 0 ? &reason : nullptr);

  m_state = m_buffer ? 0 : badbit;
  if (m_state & m_exceptions) throw_failure_(&described);
  set_exceptions(exceptions);

  if (!m_buffer) {
    set_state(failbit, &described);
    return;
  }
  if (!is_raw()) read_header();
}

void IArcStream::close() { replace_buffer(nullptr); }

}  // namespace varok::io
