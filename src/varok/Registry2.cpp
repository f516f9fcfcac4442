/*
 * Codes a factory record as a bare id for a name this stream already knows and as 0, length and
 * bytes for a new one, while BasicRegistry keeps the name tables.
 */
#include "src/varok/Registry2.h"

#include <cstring>

#include "platform/Debug.h"
#include "src/varok/Log.h"
#include "src/varok/Stream.h"

namespace varok::io {

bool Registry2::write_factory(OStream& out, const char* name) {
  const char* text = name ? name : "";
  size_t length = std::strlen(text);
  uint32_t id = factory_id(std::string_view(text, length));
  // With 3 names known, ids 1 to 3 are written alone, while a new name gets 4 and falls through to
  // the long form.
  if (id <= name_count()) {
    out.write_u32(id);
    if ((out.state() & ~Stream::objectbit) == 0) return true;
    log_io_error().begin_line_with_text("Failed to write factory id.").end();
    return false;
  }
  if (length == 0) {
    // An unregistered class has no name; writing it would make a stream nobody can read.
    Exception e("Invalid attempt to store empty factory name.");
    if (report_at(SourcePlace{"..\\src\\varok\\Registry2", 45, "varok::io::Registry2::write_factory"},
                  e)) {
      platform::debug_break();
    }
    throw Exception(e);
  }
  out.write_u32(0);
  out.write_u32(static_cast<uint32_t>(length));
  if (!write_factory_name(out, text, static_cast<uint32_t>(length))) {
    log_io_error().begin_line_with_text("Failed to write factory name.").end();
    return false;
  }
  return true;
}

AbstractFactory* Registry2::read_factory(IStream& in, bool report_missing) {
  uint32_t v = in.read_u32();
  if (!in.ok()) return nullptr;
  if (v != 0) {
    // The range is checked first because a null from factory_by_id can also mean a known name
    // without a factory, which does not fail the stream.
    if (v <= factory_count()) return factory_by_id(v);
    report_invalid_factory_id(in, v);
    return nullptr;
  }
  uint32_t length = in.read_u32();
  if (!in.ok()) {
    log_io_error().begin_line_with_text("Failed to read factory name length.").end();
    return nullptr;
  }
  return read_factory_name(in, length, report_missing);
}

}  // namespace varok::io
