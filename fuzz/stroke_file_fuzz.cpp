// Reads arbitrary bytes as a brush stroke file. Loading must end normally or in the stream's
// failure, without a crash, a leak or a huge allocation; a stroke that was loaded plays to its end
// over a small picture, and saves as a file that loads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Gui/scene/BrushEffect.h"
#include "framework/graphics/MemoryImage.h"
#include "fuzz/FuzzFolder.h"
#include "src/varok/Stream.h"

namespace {

using varok::game::gui::BrushEffect;

std::shared_ptr<Gleam::MemoryImage> small_picture() {
  auto picture = std::make_shared<Gleam::MemoryImage>(nullptr);
  picture->CreateBlank(48, 32);
  uint32_t* bits = picture->GetBits();
  for (int i = 0; i < 48 * 32; ++i) bits[i] = 0xFF000000u | static_cast<uint32_t>(i);
  return picture;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool load(BrushEffect& effect, const std::string& path) {
  try {
    effect.load(path);
  } catch (const varok::Exception&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  const std::string path = folder.Write("brush_data.dat", data, size);
  BrushEffect effect;
  // A small picture keeps each run quick; strokes are scaled to it.
  effect.set_image(small_picture(), BrushEffect::image_type_simple, 8);
  if (!load(effect, path)) return 0;
  for (int mode : {BrushEffect::paint_mode_disappear, BrushEffect::paint_mode_appear}) {
    effect.play(mode, 0.5f);
    for (int n = 0; n < 8 && !effect.is_finished(); ++n) effect.update_playing(0.1f);
  }
  const std::string again = folder.path() + "/again.dat";
  effect.save(again);
  BrushEffect other;
  other.set_image(small_picture(), BrushEffect::image_type_simple, 8);
  if (!load(other, again)) __builtin_trap();
  const std::string third = folder.path() + "/third.dat";
  other.save(third);
  if (read_file(again) != read_file(third)) __builtin_trap();
  return 0;
}
