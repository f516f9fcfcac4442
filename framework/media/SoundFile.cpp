/*
 * Turns whole sound files held in memory into sample data, and writes decoded sounds back out as a
 * scrambled cache WAV. Each parser returns a new sound, or null with the error text set. ParseWav
 * and ParseAu read through the same bounds-checked cursor, while DecodeOgg lets the Vorbis library
 * pull bytes through callbacks over a MemoryReader. All three pass their format through
 * CheckFormat before any sample storage is made. BuildCacheWav and ParseWav are two halves of one
 * layout, so a change to the chunks in one needs the same change in the other.
 */
#include "framework/media/SoundFile.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstring>

#include "framework/media/MemoryReader.h"
#include "framework/media/PakInterface.h"

namespace Gleam {

namespace {

// Larger sounds are refused: effects are seconds long, and a damaged header must not make us
// allocate gigabytes.
constexpr size_t kMaxSampleBytes = size_t{256} << 20;

// A cursor over bytes it does not own, so the buffer must outlive it. m_at never exceeds m_size,
// which keeps left() from wrapping, and a failed read or seek leaves the position where it was.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  size_t left() const { return m_size - m_at; }
  size_t position() const { return m_at; }
  bool seek(size_t at) {
    // Seeking to exactly the end is allowed and leaves nothing to read.
    if (at > m_size) return false;
    m_at = at;
    return true;
  }
  bool bytes(void* out, size_t count) {
    // Comparing with left() instead of adding count to m_at means a huge count cannot overflow the
    // test.
    if (count > left()) return false;
    if (count > 0) std::memcpy(out, m_data + m_at, count);
    m_at += count;
    return true;
  }
  bool u16le(uint32_t& v) { return little(v, 2); }
  bool u32le(uint32_t& v) { return little(v, 4); }
  bool u32be(uint32_t& v) {
    uint8_t b[4];
    if (!bytes(b, 4)) return false;
    v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    return true;
  }
  const uint8_t* here() const { return m_data + m_at; }

 private:
  bool little(uint32_t& v, int count) {
    // The zeroed buffer lets one expression serve both widths: for a two-byte read of 34 12 the
    // upper bytes stay 0 and v becomes 0x1234.
    uint8_t b[4] = {};
    if (!bytes(b, static_cast<size_t>(count))) return false;
    v = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return true;
  }
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

bool CheckFormat(const platform::PcmFormat& format, std::string& error) {
  if (format.channels != 1 && format.channels != 2) {
    error = "unsupported channel count " + std::to_string(format.channels);
    return false;
  }
  if (format.bits != 8 && format.bits != 16) {
    error = "unsupported sample size of " + std::to_string(format.bits) + " bits";
    return false;
  }
  if (format.rate < 1 || format.rate > 1000000) {
    error = "bad sample rate " + std::to_string(format.rate);
    return false;
  }
  return true;
}

// Writes the low 16 bits, low byte first, and drops anything above them.
void PutU16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

}  // namespace

// Shifts the epoch from 1970 back to 1601, then scales to 100 ns units: 1 becomes 11644473601
// seconds, then 116444736010000000. Times before 1601 would be negative and wrap in the unsigned
// cast.
uint64_t FileTimeFromUnixSeconds(int64_t seconds) {
  return static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
}

// Walks the chunks in file order and returns at the first "data" chunk, so "fmt ", "dep " and "xor
// " count only when they come before it. An empty dependencyValid accepts any recorded source.
SoundDataPtr ParseWav(const uint8_t* data, size_t size, std::string& error, const DependencyCheck& dependencyValid) {
  ByteReader in(data, size);
  char tag[4];
  uint32_t riffSize = 0;
  // riffSize is read only to step over it; the walk is bounded by the real byte count.
  if (!in.bytes(tag, 4) || std::memcmp(tag, "RIFF", 4) != 0 || !in.u32le(riffSize) || !in.bytes(tag, 4) ||
      std::memcmp(tag, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return nullptr;
  }
  platform::PcmFormat format;  // mono, 22050 Hz, 16 bits until a "fmt " chunk says otherwise
  uint8_t scramble = 0;
  for (;;) {
    uint32_t chunkSize = 0;
    if (!in.bytes(tag, 4) || !in.u32le(chunkSize)) break;
    // The payload's start is kept so that the next chunk is found from the declared size, however
    // much of this one was read.
    size_t start = in.position();
    if (std::memcmp(tag, "fmt ", 4) == 0) {
      uint32_t formatTag, channels, rate, bytesPerSecond, blockAlign, bits;
      // The byte rate and block alignment are read just to reach the bits field, and are not
      // compared with the other values.
      if (!in.u16le(formatTag) || !in.u16le(channels) || !in.u32le(rate) || !in.u32le(bytesPerSecond) ||
          !in.u16le(blockAlign) || !in.u16le(bits)) {
        error = "truncated \"fmt \" chunk";
        return nullptr;
      }
      if (formatTag != 1) {
        error = "not PCM (format tag " + std::to_string(formatTag) + ")";
        return nullptr;
      }
      format.channels = static_cast<int>(channels);
      // Capped so the cast cannot turn negative; CheckFormat later refuses anything above 1000000.
      format.rate = static_cast<int>(std::min<uint32_t>(rate, 0x7FFFFFFF));
      format.bits = static_cast<int>(bits);
    } else if (std::memcmp(tag, "dep ", 4) == 0) {
      uint32_t length = 0;
      if (!in.u16le(length)) {
        error = "truncated \"dep \" chunk";
        return nullptr;
      }
      length = std::min<uint32_t>(length, 255);
      std::string path(length, '\0');
      uint8_t time[8];
      if (!in.bytes(path.data(), length) || !in.bytes(time, 8)) {
        error = "truncated \"dep \" chunk";
        return nullptr;
      }
      uint64_t fileTime = 0;
      // The time is stored low byte first, so it is rebuilt from the last byte down.
      for (int i = 7; i >= 0; --i) fileTime = (fileTime << 8) | time[i];
      if (dependencyValid && !dependencyValid(path, fileTime)) {
        error = "stale: \"" + path + "\" has changed";
        return nullptr;
      }
    } else if (std::memcmp(tag, "xor ", 4) == 0) {
      if (!in.bytes(&scramble, 1)) {
        error = "truncated \"xor \" chunk";
        return nullptr;
      }
    } else if (std::memcmp(tag, "data", 4) == 0) {
      if (!CheckFormat(format, error)) return nullptr;
      if (chunkSize > in.left()) {
        error = "truncated: the \"data\" chunk declares " + std::to_string(chunkSize) + " bytes, " +
                std::to_string(in.left()) + " are there";
        return nullptr;
      }
      if (chunkSize > kMaxSampleBytes) {
        error = "sound too large";
        return nullptr;
      }
      auto sound = std::make_shared<platform::SoundData>();
      sound->format = format;
      sound->bytes.assign(in.here(), in.here() + chunkSize);
      // XOR undoes itself, so the byte BuildCacheWav scrambled with restores the samples here.
      if (scramble != 0)
        for (uint8_t& b : sound->bytes) b ^= scramble;
      return sound;
    }
    // Skips unknown chunks and any unread tail, such as extra "fmt " fields. A size that leads
    // past the end stops the walk, which then reports a missing "data" chunk.
    if (!in.seek(start + chunkSize)) break;
  }
  error = "no \"data\" chunk";
  return nullptr;
}

// The code is stored inverted: a sign bit, three exponent bits and four mantissa bits. For 0xA5, u
// is 0x5A, giving exponent 5 and mantissa 10; (80 + 132) << 5 is 6784, less 132 is 6652.
int16_t MuLawToLinear(uint8_t code) {
  uint8_t u = static_cast<uint8_t>(~code);
  int exponent = (u >> 4) & 7;
  int mantissa = u & 0x0F;
  int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
  return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

SoundDataPtr ParseAu(const uint8_t* data, size_t size, std::string& error) {
  ByteReader in(data, size);
  char magic[4];
  uint32_t offset, dataSize, encoding, rate, channels;
  if (!in.bytes(magic, 4) || std::memcmp(magic, ".snd", 4) != 0) {
    error = "not an AU file";
    return nullptr;
  }
  if (!in.u32be(offset) || !in.u32be(dataSize) || !in.u32be(encoding) || !in.u32be(rate) || !in.u32be(channels)) {
    error = "truncated AU header";
    return nullptr;
  }
  // The offset counts from the start of the file, so text between the header fields and the
  // samples is skipped.
  if (!in.seek(offset)) {
    error = "the AU data offset lies past the end of the file";
    return nullptr;
  }
  if (encoding != 1 && encoding != 2) {
    error = "unsupported AU encoding " + std::to_string(encoding);
    return nullptr;
  }
  platform::PcmFormat format;
  // The cap only keeps the cast positive; more than two channels are refused below.
  format.channels = static_cast<int>(std::min<uint32_t>(channels, 1000));
  format.rate = static_cast<int>(std::min<uint32_t>(rate, 0x7FFFFFFF));
  format.bits = encoding == 1 ? 16 : 8;
  if (!CheckFormat(format, error)) return nullptr;
  // All ones is the format's "length unknown": the data runs to the end of the file.
  if (dataSize == 0xFFFFFFFFu) dataSize = static_cast<uint32_t>(std::min<size_t>(in.left(), 0xFFFFFFFEu));
  if (dataSize > in.left()) {
    error = "truncated: the AU header declares " + std::to_string(dataSize) + " bytes, " + std::to_string(in.left()) +
            " are there";
    return nullptr;
  }
  // The doubled size is tested for both encodings, so dataSize may be at most 128 MiB. Widening to
  // size_t first keeps the doubling out of 32-bit arithmetic.
  if (size_t{dataSize} * 2 > kMaxSampleBytes) {
    error = "sound too large";
    return nullptr;
  }
  auto sound = std::make_shared<platform::SoundData>();
  sound->format = format;
  const uint8_t* bytes = in.here();
  if (encoding == 1) {
    sound->bytes.resize(size_t{dataSize} * 2);
    // Each one-byte code grows to a two-byte sample in the machine's own byte order.
    for (size_t i = 0; i < dataSize; ++i) {
      int16_t s = MuLawToLinear(bytes[i]);
      std::memcpy(&sound->bytes[i * 2], &s, 2);
    }
  } else {
    // AU's 8-bit samples are signed; the sound card's are offset by 128.
    sound->bytes.resize(dataSize);
    // Flipping the top bit adds the offset: -128 becomes 0, 0 becomes 128 and 127 becomes 255.
    for (size_t i = 0; i < dataSize; ++i) sound->bytes[i] = static_cast<uint8_t>(bytes[i] ^ 0x80);
  }
  return sound;
}

namespace {

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
  return static_cast<MemoryReader*>(source)->Read(ptr, size, count);
}

// Vorbisfile expects fseek's convention, 0 or -1, rather than a position.
int MemSeek(void* source, ogg_int64_t offset, int whence) {
  return static_cast<MemoryReader*>(source)->Seek(offset, whence) < 0 ? -1 : 0;
}

// Nothing to close: the MemoryReader is a local of DecodeOgg and the bytes belong to its caller.
int MemClose(void*) { return 0; }

long MemTell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

}  // namespace

// Sizes the buffer from the stream's total frame count, then fills it. Once the open has
// succeeded, every way out must call ov_clear.
SoundDataPtr DecodeOgg(const uint8_t* data, size_t size, std::string& error) {
  MemoryReader file{data, size, 0};
  OggVorbis_File vf;
  ov_callbacks callbacks{MemRead, MemSeek, MemClose, MemTell};
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) {
    error = "not an Ogg Vorbis file";
    return nullptr;
  }
  vorbis_info* info = ov_info(&vf, -1);
  platform::PcmFormat format;
  // Missing stream info becomes zero channels, which CheckFormat turns into an error.
  format.channels = info ? info->channels : 0;
  format.rate = info ? static_cast<int>(info->rate) : 0;
  format.bits = 16;
  ogg_int64_t frames = ov_pcm_total(&vf, -1);
  if (!CheckFormat(format, error)) {
    ov_clear(&vf);
    return nullptr;
  }
  // ov_pcm_total reports failure as a negative number, so the sign is tested before the cast to
  // unsigned.
  if (frames < 0 || static_cast<uint64_t>(frames) * static_cast<uint64_t>(format.block_align()) > kMaxSampleBytes) {
    error = "bad or too large sample count";
    ov_clear(&vf);
    return nullptr;
  }
  auto sound = std::make_shared<platform::SoundData>();
  sound->format = format;
  size_t total = static_cast<size_t>(frames) * static_cast<size_t>(format.block_align());
  sound->bytes.resize(total);
  size_t filled = 0;
  // ov_read may return far less than asked, hence the loop. Zero means the end and a negative
  // value an error; both stop it, and the shortfall is reported below.
  while (filled < total) {
    int section = 0;
    int ask = static_cast<int>(std::min<size_t>(total - filled, 1 << 20));
    long got = ov_read(&vf, reinterpret_cast<char*>(sound->bytes.data() + filled), ask, &section);
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  ov_clear(&vf);
  if (filled < total) {
    error = "truncated Ogg Vorbis stream (" + std::to_string(filled) + " of " + std::to_string(total) + " bytes)";
    return nullptr;
  }
  return sound;
}

// "dep " and "xor " must precede "data", because ParseWav stops there.
std::string BuildCacheWav(const platform::SoundData& sound, const std::string& sourcePath, uint64_t sourceTime,
                          uint8_t scramble) {
  const platform::PcmFormat& f = sound.format;
  uint32_t dataSize = static_cast<uint32_t>(sound.bytes.size());
  // ParseWav accepts at most 255 path bytes, so a longer path is cut, and the dependency check
  // later sees the cut form.
  std::string path = sourcePath.substr(0, 255);
  std::string out;
  out.reserve(sound.bytes.size() + 64 + path.size());
  out += "RIFF";
  PutU32(out, dataSize + 36);
  out += "WAVE";
  out += "fmt ";
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, static_cast<uint32_t>(f.channels));
  PutU32(out, static_cast<uint32_t>(f.rate));
  PutU32(out, static_cast<uint32_t>(f.block_align() * f.rate));
  PutU16(out, static_cast<uint32_t>(f.block_align()));
  PutU16(out, static_cast<uint32_t>(f.bits));
  out += "dep ";
  // The 10 covers the two-byte length and the eight-byte time: a 20-byte path makes a 30-byte
  // chunk.
  PutU32(out, static_cast<uint32_t>(path.size() + 10));
  PutU16(out, static_cast<uint32_t>(path.size()));
  out += path;
  // Low half first, so the two writes form the one little-endian number that ParseWav rebuilds.
  PutU32(out, static_cast<uint32_t>(sourceTime & 0xFFFFFFFFu));
  PutU32(out, static_cast<uint32_t>(sourceTime >> 32));
  out += "xor ";
  PutU32(out, 1);
  out += static_cast<char>(scramble);
  out += "data";
  PutU32(out, dataSize);
  for (uint8_t b : sound.bytes) out += static_cast<char>(b ^ scramble);
  return out;
}

// Returns false only when the open fails, and then leaves bytes untouched. An empty file gives
// true and an empty vector; a read that stops early also gives true, with what was read so far.
bool ReadPakFile(const std::string& path, std::vector<uint8_t>& bytes) {
  PakFile* file = p_fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = p_fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  p_fclose(file);
  return true;
}

}  // namespace Gleam
