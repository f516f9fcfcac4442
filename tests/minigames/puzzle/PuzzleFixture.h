#pragma once
// A small jigsaw for the tests: a 6 x 4 mask of eight regions (one of them opaque black, one a
// corner away from a region of its own colour) scaled up by a factor, a picture whose every pixel
// tells its place, a back, the pictures served by name through a skin of the test's own, and the
// mini-games document written from a text.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::puzzle::test {

constexpr uint32_t kA = 0xFFE04040u, kB = 0xFF40E040u, kC = 0xFF4040E0u, kD = 0xFFE0E040u, kE = 0xFF40E0E0u;
constexpr uint32_t kFixed = 0xFF000000u;
// Rows of the mask, one letter a cell: K is opaque black, and the A at (2, 2) touches the A block
// only at a corner.
inline constexpr const char* kMaskRows[] = {"AABBCC", "AABBCC", "DDAEEA", "DDKKEE"};

inline uint32_t mask_colour(char c) {
  switch (c) {
    case 'A': return kA;
    case 'B': return kB;
    case 'C': return kC;
    case 'D': return kD;
    case 'E': return kE;
    default: return kFixed;
  }
}

// The picture's pixel at (x, y): opaque, its place in its colour; a few are half transparent.
inline uint32_t picture_pixel(int x, int y) {
  const uint32_t alpha = (x + y) % 7 == 0 ? 100u : 255u;
  return alpha << 24 | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
}

inline std::shared_ptr<Gleam::MemoryImage> blank(int width, int height) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->CreateBlank(width, height);
  image->ClearAll();
  return image;
}

inline std::shared_ptr<Gleam::MemoryImage> fixture_mask(int scale) {
  auto image = blank(6 * scale, 4 * scale);
  for (int y = 0; y < 4 * scale; ++y)
    for (int x = 0; x < 6 * scale; ++x) image->GetBits()[y * 6 * scale + x] = mask_colour(kMaskRows[y / scale][x / scale]);
  image->MarkBitsChanged();
  return image;
}

inline std::shared_ptr<Gleam::MemoryImage> fixture_picture(int width, int height) {
  auto image = blank(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->GetBits()[y * width + x] = picture_pixel(x, y);
  image->MarkBitsChanged();
  return image;
}

// Pictures by file name; any other name loads nothing. Read-only once filled, so loads on other
// threads may ask it.
class PictureSkin : public gleam::SkinAccess {
 public:
  PictureSkin() { gleam::set_skin_access(this); }
  ~PictureSkin() override { gleam::set_skin_access(nullptr); }
  PictureSkin(const PictureSkin&) = delete;
  PictureSkin& operator=(const PictureSkin&) = delete;
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    auto it = pictures.find(file);
    return it == pictures.end() ? nullptr : it->second;
  }
  // The fixture at the scale under "jig/picture", "jig/mask" and "jig/back".
  void add_fixture(int scale) {
    pictures["jig/mask"] = fixture_mask(scale);
    pictures["jig/picture"] = fixture_picture(6 * scale, 4 * scale);
    pictures["jig/back"] = blank(6 * scale, 4 * scale);
  }
  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> pictures;
};

inline constexpr const char* kUsualPiece =
    "<piece><shadow shift=\"4;6\" alpha=\"128\"/><attach distance=\"10\" initial_speed=\"1\" acceleration=\"0\"/></piece>";

// The fixture's settings under the key "jig": the usual attributes, each replaced by the one of
// the same name given (an empty value leaves it out), and the piece's element.
inline std::string jig_element(const std::map<std::string, std::string>& changed = {},
                               const std::string& piece = kUsualPiece) {
  std::map<std::string, std::string> attributes = {{"image_fname", "jig/picture"}, {"mask_fname", "jig/mask"},
                                                   {"back_fname", "jig/back"},     {"screen_size", "400;300"},
                                                   {"image_pos", "100;100"}};
  for (const auto& [name, value] : changed) attributes[name] = value;
  std::string element = "<jig";
  for (const auto& [name, value] : attributes)
    if (!value.empty()) element += " " + name + "=\"" + value + "\"";
  return element + ">" + piece + "</jig>";
}

inline gleam::XmlAttributesReader document(const std::string& body) {
  testing_support::TempFolder folder;
  std::ofstream(folder / "mini_games.xml") << "<mini_games>" << body << "</mini_games>";
  gleam::XmlAttributesReader reader;
  EXPECT_TRUE(reader.load(folder / "mini_games.xml"));
  return reader;
}

}  // namespace varok::puzzle::test
