#pragma once
// Pictures decoded by programs nobody here wrote, to hold our decoders against: Pillow (called
// as Debian's /usr/bin/python3), djpeg, gif2rgb and opj_decompress. A missing tool gives an
// empty picture with the reason, and the test that asked fails on it.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/FileContent.h"
#include "support/RunProgram.h"

namespace testing_support {

struct RgbaPicture {
  int width = 0;
  int height = 0;
  // 0xAARRGGBB, rows from the top.
  std::vector<uint32_t> pixels;
  // Why there is no picture.
  std::string failure;
};

// The folder of the committed test data: VAROK_TEST_DATA as ctest sets it, else the source tree's.
inline std::string ImageDataFolder() {
  if (const char* folder = std::getenv("VAROK_TEST_DATA")) return std::string(folder) + "/images";
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../data/images";
}

// Pillow's first frame as RGBA.
inline RgbaPicture PillowDecode(const std::string& path) {
  static const char* const kScript =
      "import sys\n"
      "from PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "im.seek(0)\n"
      "im = im.convert('RGBA')\n"
      "sys.stdout.write('%d %d\\n' % im.size + im.tobytes().hex())\n";
  ProgramRun run = RunProgram({"/usr/bin/python3", "-c", kScript, path});
  RgbaPicture picture;
  if (run.exitCode != 0) {
    picture.failure = "Pillow (python3-pil) could not decode " + path;
    return picture;
  }
  std::istringstream in(run.output);
  std::string hex;
  in >> picture.width >> picture.height >> hex;
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  if (hex.size() != count * 8) {
    picture.failure = "Pillow's output is not the picture";
    return picture;
  }
  picture.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t bytes[4];
    for (int b = 0; b < 4; ++b) bytes[b] = static_cast<uint32_t>(std::stoul(hex.substr(i * 8 + b * 2, 2), nullptr, 16));
    picture.pixels[i] = bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
  }
  return picture;
}

// A binary PGM or PPM with 8-bit samples, opaque.
inline RgbaPicture ParsePnm(const std::string& data) {
  RgbaPicture picture;
  // Header fields may be parted by comment lines.
  std::istringstream in(data);
  auto field = [&in]() {
    std::string word;
    while (in >> word && word[0] == '#') std::getline(in, word);
    return word;
  };
  const std::string magic = field();
  picture.width = std::atoi(field().c_str());
  picture.height = std::atoi(field().c_str());
  const int maximum = std::atoi(field().c_str());
  in.get();
  const int channels = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  const std::string samples = RestOfStream(in);
  if (channels == 0 || maximum != 255 || samples.size() != count * static_cast<size_t>(channels)) {
    picture.failure = "not an 8-bit PGM or PPM";
    return picture;
  }
  picture.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(samples.data()) + i * static_cast<size_t>(channels);
    const uint32_t r = p[0], g = channels == 3 ? p[1] : p[0], b = channels == 3 ? p[2] : p[0];
    picture.pixels[i] = 0xFF000000u | r << 16 | g << 8 | b;
  }
  return picture;
}

inline RgbaPicture DjpegDecode(const std::string& path) {
  ProgramRun run = RunProgram({"djpeg", "-pnm", path});
  // Exit code 2: decoded with warnings, as a file cut short is.
  if (run.exitCode != 0 && !(run.exitCode == 2 && !run.output.empty())) return {0, 0, {}, "djpeg (libjpeg-turbo-progs) could not decode " + path};
  return ParsePnm(run.output);
}

// opj_decompress writes a file; `scratch` is a path for it ending in ".pgm" or ".ppm".
inline RgbaPicture OpjDecode(const std::string& path, const std::string& scratch) {
  ProgramRun run = RunProgram({"opj_decompress", "-quiet", "-i", path, "-o", scratch});
  if (run.exitCode != 0) return {0, 0, {}, "opj_decompress (libopenjp2-tools) could not decode " + path};
  return ParsePnm(FileContent(scratch));
}

// gif2rgb's picture of the logical screen (red, green, blue; opaque). It paints every image of
// the file onto the screen, so only a file of one image gives that image.
inline RgbaPicture Gif2RgbDecode(const std::string& path, int width, int height) {
  ProgramRun run = RunProgram({"gif2rgb", "-1", path});
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (run.exitCode != 0 || run.output.size() != count * 3) return {0, 0, {}, "gif2rgb (giflib-tools) could not decode " + path};
  RgbaPicture picture{width, height, std::vector<uint32_t>(count), {}};
  const auto* p = reinterpret_cast<const uint8_t*>(run.output.data());
  for (size_t i = 0; i < count; ++i, p += 3) {
    picture.pixels[i] = 0xFF000000u | static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  return picture;
}

}  // namespace testing_support
