/*
 * Converts between the stored bytes of a pak and its directory records, and between Unix seconds
 * and FILETIME. Reading walks the scrambled directory through a bounds-checked reader, first
 * summing sizes into relative offsets and then, once the end of the directory is known, shifting
 * them to absolute starts. Writing builds the plain archive in a string and scrambles it in one
 * last pass. Both directions hold every entry's end to kMaxEntryEnd, so that starts and sizes fit
 * signed 32-bit numbers.
 */
#include "framework/media/PakFormat.h"

#include <cstring>

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;
constexpr uint64_t kMaxEntryEnd = 0x7FFFFFFFu;

// A descrambling reader over the stored bytes that never passes their end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  size_t position() const { return m_pos; }
  size_t left() const { return m_size - m_pos; }
  bool Bytes(void* target, size_t n) {
    // Comparing with left() instead of adding n to m_pos cannot overflow. A refused read leaves
    // the target and the position unchanged.
    if (n > left()) return false;
    CopyDescrambled(static_cast<uint8_t*>(target), m_data + m_pos, n);
    m_pos += n;
    return true;
  }
  bool U8(uint8_t& v) { return Bytes(&v, 1); }
  bool U32(uint32_t& v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }
  bool U64(uint64_t& v) {
    uint32_t lo = 0, hi = 0;
    if (!U32(lo) || !U32(hi)) return false;
    v = uint64_t(hi) << 32 | lo;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Low byte first on any machine, the mirror of Reader::U32: 0xBAC04AC0 is appended as C0 4A C0 BA.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void ScramblePakBytes(uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] ^= kPakScramble;
}

void CopyDescrambled(uint8_t* target, const uint8_t* source, size_t count) {
  // Eight bytes at a time; the compiler widens this further.
  constexpr uint64_t kWide = 0x0101010101010101ull * kPakScramble;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t v;
    // Going through memcpy allows any alignment of source and target.
    std::memcpy(&v, source + i, 8);
    v ^= kWide;
    std::memcpy(target + i, &v, 8);
  }
  for (; i < count; ++i) target[i] = source[i] ^ kPakScramble;
}

uint64_t FileTimeFromUnixSeconds(int64_t seconds) {
  int64_t t = seconds * 10000000LL + kUnixEpochInFileTime;
  // A moment before 1601 has no unsigned FILETIME and becomes 0.
  return t < 0 ? 0 : static_cast<uint64_t>(t);
}

int64_t UnixSecondsFromFileTime(uint64_t fileTime) {
  // The division rounds toward zero: 19999999 units past the Unix epoch give 1 second.
  return (static_cast<int64_t>(fileTime) - kUnixEpochInFileTime) / 10000000LL;
}

bool ReadPakDirectory(const uint8_t* data, size_t size, std::vector<PakRecord>& records,
                      std::string& error) {
  records.clear();
  Reader in(data, size);
  uint32_t magic = 0, version = 0;
  if (!in.U32(magic) || magic != kPakMagic) {
    error = "not a pak archive (wrong magic number)";
    return false;
  }
  if (!in.U32(version) || version != kPakVersion) {
    error = "unsupported pak version " + std::to_string(version);
    return false;
  }
  uint64_t offset = 0;
  for (;;) {
    uint8_t flags = 0;
    // Running out of bytes exactly where a record would begin ends the directory as normally as
    // the end flag does. The other flag bits are ignored.
    if (!in.U8(flags) || (flags & kPakEndFlag)) break;
    PakRecord record;
    uint8_t length = 0;
    // Room for the longest name a one-byte length can announce, so the read below cannot overrun
    // it.
    record.name.resize(255);
    if (!in.U8(length) || !in.Bytes(record.name.data(), length)) {
      error = "directory record " + std::to_string(records.size()) + " is cut short by the end of the file";
      records.clear();
      return false;
    }
    record.name.resize(length);
    if (!in.U32(record.size) || !in.U64(record.fileTime)) {
      error = "directory record '" + record.name + "' is cut short by the end of the file";
      records.clear();
      return false;
    }
    // Still relative to the data area, whose start is unknown until the end record is read. Sizes
    // 10, 20 and 5 give 0, 10 and 30. The check below keeps the 64-bit sum small enough for this
    // cast in the next round.
    record.start = static_cast<uint32_t>(offset);
    offset += record.size;
    if (offset > kMaxEntryEnd) {
      error = "entry '" + record.name + "' lies beyond the end of the archive";
      records.clear();
      return false;
    }
    records.push_back(std::move(record));
  }
  // The data area starts right after the end record's flags byte (or at the end of the file when
  // the directory runs to it), and every entry must lie inside the file.
  const uint64_t dataStart = in.position();
  for (PakRecord& record : records) {
    uint64_t start = dataStart + record.start;
    // With the data area at 50, an entry at relative start 30 with size 5 needs a file of at least
    // 85 bytes.
    if (start + record.size > size || start + record.size > kMaxEntryEnd) {
      error = "entry '" + record.name + "' (" + std::to_string(record.size) + " bytes at offset " +
              std::to_string(start) + ") lies beyond the end of the archive (" +
              std::to_string(size) + " bytes)";
      records.clear();
      return false;
    }
    record.start = static_cast<uint32_t>(start);
  }
  return true;
}

bool BuildPak(const std::vector<PakSource>& entries, std::string& pak, std::string& error) {
  pak.clear();
  PutU32(pak, kPakMagic);
  PutU32(pak, kPakVersion);
  for (const PakSource& e : entries) {
    if (e.name.size() > 255) {
      error = "the name '" + e.name + "' is longer than 255 bytes";
      return false;
    }
    if (e.data.size() > kMaxEntryEnd) {
      error = "the entry '" + e.name + "' is too large for a pak";
      return false;
    }
    // A flags byte without the end bit, so the reader takes what follows as a record.
    pak += '\0';
    pak += static_cast<char>(e.name.size());
    pak += e.name;
    PutU32(pak, static_cast<uint32_t>(e.data.size()));
    PutU32(pak, static_cast<uint32_t>(e.fileTime & 0xFFFFFFFFu));
    PutU32(pak, static_cast<uint32_t>(e.fileTime >> 32));
  }
  pak += static_cast<char>(kPakEndFlag);
  for (const PakSource& e : entries) pak += e.data;
  // The data comes last, so limiting the whole archive limits the end of each entry too. On this
  // failure pak is left holding unscrambled bytes.
  if (pak.size() > kMaxEntryEnd) {
    error = "the archive would be larger than 2 GB";
    return false;
  }
  ScramblePakBytes(reinterpret_cast<uint8_t*>(pak.data()), pak.size());
  return true;
}
