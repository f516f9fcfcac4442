#pragma once
// PNG and JPEG files from 32-bit 0xAARRGGBB pixels (rows top first) for the developer outputs.
// Files go through the platform's path resolver, so "\" separators are fine.
#include <cstdint>
#include <string>
#include <vector>

namespace Gleam {

// The encoded file; empty on failure.
std::vector<uint8_t> EncodePng(int width, int height, const uint32_t* pixels);
// Alpha is dropped; quality 0 to 100.
std::vector<uint8_t> EncodeJpeg(int width, int height, const uint32_t* pixels, int quality);

bool WritePngFile(const std::string& path, int width, int height, const uint32_t* pixels);
bool WriteJpegFile(const std::string& path, int width, int height, const uint32_t* pixels, int quality);

}  // namespace Gleam
