#pragma once
// Demo files as bytes: read and written whole, and made up for the loader to take.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/common/Buffer.h"
#include "framework/app/GleamAppBase.h"

#include "support/FileContent.h"

namespace demo_files {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFile(const std::string& path) {
  const std::string bytes = testing_support::FileContent(path);
  return Bytes(bytes.begin(), bytes.end());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The marker block as the recorder writes it: the count, then each name and update.
inline Bytes MarkerBlock(const std::vector<Gleam::DemoMarker>& markers) {
  Gleam::Buffer block;
  block.PutInt32(static_cast<int32_t>(markers.size()));
  for (const auto& marker : markers) {
    block.PutText(marker.name);
    block.PutInt32(marker.update);
  }
  return Bytes(block.DataPointer(), block.DataPointer() + block.ByteLength());
}

// A file of the given format version with the version text "1.0" and seed 7; the marker block is
// written only from version 2 on.
inline Bytes MakeDemoFile(uint32_t version, const Bytes& markerBlock, const Bytes& stream, uint32_t endUpdate = 3) {
  Bytes out;
  auto int32 = [&out](uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  int32(0x42BEEF78);
  int32(version);
  int32(7);
  out.insert(out.end(), {0x03, 0x00, '1', '.', '0'});
  if (version >= 2) {
    int32(static_cast<uint32_t>(markerBlock.size()));
    out.insert(out.end(), markerBlock.begin(), markerBlock.end());
  }
  int32(endUpdate);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

}  // namespace demo_files
