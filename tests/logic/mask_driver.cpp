// Runs the mask tools on raw pictures for check_masks.py, which compares what they find with an
// independent implementation.
//
//   mask_driver cut <picture.bin> <out.txt>          pieces of the mask, and each pixel's piece
//   mask_driver draw <picture.bin> <n> <seed> <out.txt>   how often each pixel is drawn
//
// A picture file is the width and the height as little-endian u32, then the ARGB pixels as u32,
// row by row.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "logic/MaskImage.h"
#include "platform/Random.h"
#include "support/CheckDriver.h"
#include "support/RawPicture.h"

namespace {

int cut(const std::string& input, const std::string& output) {
  std::shared_ptr<Gleam::MemoryImage> mask = testing_support::ReadRawPicture(input);
  if (!mask) return 2;
  const int width = mask->Width(), height = mask->Height();
  // Every source pixel opaque, so a piece's own pixels are the opaque ones of its image.
  std::vector<uint32_t> source(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(source.data(), width, height, false);
  varok::game::lib::ImageCutterByMask cutter(image, mask, 255);

  std::vector<int> label(source.size(), -1);
  std::ofstream out(output);
  out << "pieces " << cutter.pieces().size() << "\n";
  for (size_t p = 0; p < cutter.pieces().size(); ++p) {
    const varok::game::lib::ImagePiece& piece = cutter.pieces()[p];
    const int pw = piece.image->Width(), ph = piece.image->Height();
    out << piece.color.ToArgb() << " " << piece.pos.x << " " << piece.pos.y << " " << pw << " " << ph << "\n";
    const uint32_t* bits = piece.image->GetBits();
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) {
        if ((bits[y * pw + x] >> 24) == 0) continue;
        int& at = label[static_cast<size_t>(piece.pos.y + y) * static_cast<size_t>(width) + static_cast<size_t>(piece.pos.x + x)];
        if (at != -1) return 3;  // two pieces claim one pixel
        at = static_cast<int>(p);
      }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out << (x ? " " : "") << label[static_cast<size_t>(y * width + x)];
    out << "\n";
  }
  return out ? 0 : 2;
}

int draw(const std::string& input, long draws, unsigned seed, const std::string& output) {
  std::shared_ptr<Gleam::MemoryImage> picture = testing_support::ReadRawPicture(input);
  if (!picture || draws <= 0) return 2;
  const int width = picture->Width();
  varok::game::lib::MaskImage mask;
  mask.set(*picture);
  platform::srand(seed);
  std::vector<long> counts(static_cast<size_t>(width) * static_cast<size_t>(picture->Height()), 0);
  for (long i = 0; i < draws; ++i) {
    const varok::game::lib::Point2I p = mask.take_rand_point();
    ++counts[static_cast<size_t>(p.y * width + p.x)];
  }
  std::ofstream out(output);
  for (long count : counts) out << count << "\n";
  return out ? 0 : 2;
}

}  // namespace

VAROK_CHECK_DRIVER(mask_driver) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "cut" && argc == 4) return cut(argv[2], argv[3]);
  if (mode == "draw" && argc == 6) return draw(argv[2], std::atol(argv[3]), static_cast<unsigned>(std::atol(argv[4])), argv[5]);
  std::cerr << "usage: mask_driver cut <picture.bin> <out.txt> | draw <picture.bin> <n> <seed> <out.txt>\n";
  return 1;
}
