// The application object's demo file and the data exchanges a demo records and replays.
#include <cstring>
#include <string>
#include <vector>

#include "framework/common/Buffer.h"
#include "framework/common/Common.h"
#include "framework/app/GleamAppBaseImpl.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"

namespace Gleam {

namespace {

constexpr uint32_t kDemoMagic = 0x42BEEF78;
constexpr int32_t kDemoFormatVersion = 2;
constexpr const char* kInvalidDemoFile = "Invalid demo file.";

void AppendInt32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Far beyond any recording (an hour of busy input is well under a megabyte), and below the point
// where the file's bits could no longer be counted.
constexpr size_t kMaxDemoFileBytes = size_t{64} << 20;

// Reads the file in one piece: the parse below then bounds every field against what is there,
// so a truncated file fails instead of reading past its end. Only a regular file is opened, so
// a FIFO or a device named as the demo cannot hold the start up.
bool ReadDemoFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::string text;
  switch (platform::read_regular_file(path, kMaxDemoFileBytes, text)) {
    case platform::ReadOutcome::Read:
      bytes.assign(text.begin(), text.end());
      return true;
    case platform::ReadOutcome::Missing:
      error = "Demo file not found: " + path;
      return false;
    case platform::ReadOutcome::NotRegular:
      error = "Demo file is not a regular file: " + path;
      return false;
    case platform::ReadOutcome::TooLarge:
      error = "Demo file is too large (more than " + std::to_string(kMaxDemoFileBytes >> 20) + " MB): " + path;
      return false;
    case platform::ReadOutcome::Failed:
      break;
  }
  std::string reason = platform::error_text(platform::last_error());
  error = "Demo file could not be read: " + path + (reason.empty() ? "" : " (" + reason + ")");
  return false;
}

class ByteReader {
 public:
  explicit ByteReader(const std::vector<uint8_t>& source) : bytes(source) {}
  size_t Left() const { return bytes.size() - pos; }
  bool Int32(uint32_t& value) {
    if (Left() < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
    pos += 4;
    return true;
  }
  bool Int16(uint16_t& value) {
    if (Left() < 2) return false;
    value = static_cast<uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    pos += 2;
    return true;
  }
  bool Bytes(size_t count, const uint8_t*& start) {
    if (Left() < count) return false;
    start = bytes.data() + pos;
    pos += count;
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes;
  size_t pos = 0;
};

}  // namespace

bool GleamAppBase::LoadDemoRecording(std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadDemoFile(demoFileName, bytes, error)) return false;
  ByteReader reader(bytes);
  uint32_t magic = 0;
  if (!reader.Int32(magic) || magic != kDemoMagic) {
    error = kInvalidDemoFile;
    return false;
  }
  uint32_t version = 0;
  uint32_t seed = 0;
  uint16_t versionLength = 0;
  if (!reader.Int32(version) || !reader.Int32(seed) || !reader.Int16(versionLength)) {
    error = kInvalidDemoFile;
    return false;
  }
  randomSeed = seed;
  size_t textLength = versionLength > 255 ? 255 : versionLength;
  const uint8_t* text = nullptr;
  if (!reader.Bytes(textLength, text)) {
    error = kInvalidDemoFile;
    return false;
  }
  std::string fileVersion(reinterpret_cast<const char*>(text), textLength);
  if (fileVersion != productVersion) {
    error = "This demo file appears to be for '" + fileVersion + "'";
    return false;
  }
  std::vector<DemoMarker> markers;
  if (static_cast<int32_t>(version) >= 2) {
    uint32_t rawLength = 0;
    if (!reader.Int32(rawLength)) {
      error = kInvalidDemoFile;
      return false;
    }
    auto blockLength = static_cast<int32_t>(rawLength);
    if (blockLength < 0 || static_cast<size_t>(blockLength) >= reader.Left()) {
      error = kInvalidDemoFile;
      return false;
    }
    const uint8_t* block = nullptr;
    reader.Bytes(static_cast<size_t>(blockLength), block);
    Buffer markerBuffer;
    markerBuffer.AssignBytes(block, blockLength);
    markerBuffer.RewindReading();
    int32_t count = markerBuffer.TakeInt32();
    while (static_cast<int32_t>(markers.size()) < count && !markerBuffer.ReadExhausted()) {
      // A name must lie within the block, with the marker's update after it: a length from a
      // damaged file would otherwise make up a name of zeros.
      // The block is read in whole bytes, so the name's length field is found in it directly.
      int64_t left = markerBuffer.ReadBitsLeft() / 8;
      if (left < 2) break;
      size_t at = static_cast<size_t>(blockLength - left);
      int64_t nameLength = block[at] | (block[at + 1] << 8);
      if (left < 2 + nameLength + 4) break;
      DemoMarker marker;
      marker.name = markerBuffer.TakeText();
      marker.update = markerBuffer.TakeInt32();
      markers.push_back(std::move(marker));
    }
    if (static_cast<int32_t>(markers.size()) < count) {
      error = kInvalidDemoFile;
      return false;
    }
  }
  uint32_t endUpdate = 0;
  // A demo without a single record byte cannot even hold the display record playback starts with.
  if (!reader.Int32(endUpdate) || reader.Left() < 1) {
    error = kInvalidDemoFile;
    return false;
  }
  const uint8_t* stream = nullptr;
  size_t streamLength = reader.Left();
  reader.Bytes(streamLength, stream);
  impl->demoEndUpdate = static_cast<int32_t>(endUpdate);
  impl->demoMarkers = std::move(markers);
  impl->demoStreamEnded = false;
  // The records count their updates from the start of the run.
  impl->demoLastRecordUpdate = 0;
  impl->demoHeaderNeeded = true;
  impl->demoBuffer.Reset();
  impl->demoBuffer.AssignBytes(stream, static_cast<int>(streamLength));
  impl->demoBuffer.RewindReading();
  return true;
}

void GleamAppBase::SaveDemoRecording() {
  if (!impl->demoRecording) return;
  std::string out;
  AppendInt32(out, kDemoMagic);
  AppendInt32(out, static_cast<uint32_t>(kDemoFormatVersion));
  AppendInt32(out, randomSeed);
  auto versionLength = static_cast<uint16_t>(productVersion.size());
  out.push_back(static_cast<char>(versionLength & 0xFF));
  out.push_back(static_cast<char>(versionLength >> 8));
  out.append(productVersion, 0, versionLength);
  Buffer markerBuffer;
  markerBuffer.PutInt32(static_cast<int32_t>(impl->demoMarkers.size()));
  for (const DemoMarker& marker : impl->demoMarkers) {
    markerBuffer.PutText(marker.name);
    markerBuffer.PutInt32(marker.update);
  }
  AppendInt32(out, static_cast<uint32_t>(markerBuffer.ByteLength()));
  if (markerBuffer.ByteLength() > 0)
    out.append(reinterpret_cast<const char*>(markerBuffer.DataPointer()), static_cast<size_t>(markerBuffer.ByteLength()));
  AppendInt32(out, static_cast<uint32_t>(impl->updateCount.load()));
  const Buffer& demo = impl->demoBuffer;
  if (demo.ByteLength() > 0)
    out.append(reinterpret_cast<const char*>(demo.DataPointer()), static_cast<size_t>(demo.ByteLength()));
  // A relative name lives in the per-user data folder, which a fresh machine does not have yet.
  size_t slash = demoFileName.find_last_of("/\\");
  if (slash != std::string::npos && slash > 0) MakeDirectories(demoFileName.substr(0, slash));
  // A crash mid-write must not leave half a demo in place of the previous one.
  if (!platform::write_file_atomically(demoFileName, out)) {
    std::string reason = platform::error_text(platform::last_error());
    std::string text = "The demo could not be saved to " + demoFileName + (reason.empty() ? "" : ": " + reason);
    platform::debug_output(text + "\n");
    AppendErrorLog(text);
  }
}

void GleamAppBase::ExchangeDemoBlock(Buffer& buffer) {
  Buffer& demo = impl->demoBuffer;
  if (impl->demoRecording) {
    BeginDemoRecord(DemoLongRecord::DataBlock);
    int length = buffer.ByteLength();
    demo.PutBits(static_cast<uint32_t>(length), 32);
    const uint8_t* data = buffer.DataPointer();
    for (int i = 0; i < length; ++i) demo.PutBits(data[i], 8);
  } else if (impl->demoPlaying && !impl->closedByUser) {
    // Nothing recorded for it here: the data stays what the program has.
    if (!TakeDemoRecord(DemoLongRecord::DataBlock)) return;
    uint32_t length = demo.TakeBits(32, false);
    buffer.Reset();
    // Stops at the end of the stream: a length from a damaged file must not grow without bound.
    for (uint32_t i = 0; i < length && !demo.ReadExhausted(); ++i)
      buffer.PutByte(static_cast<uint8_t>(demo.TakeBits(8, false)));
  }
}

std::string GleamAppBase::ExchangeDemoText(const std::string& text) {
  Buffer buffer;
  buffer.PutText(text);
  ExchangeDemoBlock(buffer);
  buffer.RewindReading();
  return buffer.TakeText();
}

const std::vector<DemoMarker>& GleamAppBase::GetDemoMarkers() const { return impl->demoMarkers; }

}  // namespace Gleam
