// Reads arbitrary bytes as an .a3d file from memory (every texture is one small picture). Reading
// must end normally or in the stream's failure, without a crash, a leak, a hang or a huge
// allocation; what was read must play, draw, answer hits and bounds, and it must write back.
#include <cstddef>
#include <cstdint>
#include <string>

#include <memory>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "src/varok/Error.h"
#include "src/varok/MemBuf.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace {

using namespace varok;

std::shared_ptr<Gleam::Image> texture() {
  static const std::shared_ptr<Gleam::Image> picture = [] {
    auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
    image->CreateBlank(4, 4);
    for (int i = 0; i < 16; ++i) image->GetBits()[i] = 0x80FF8040u + static_cast<uint32_t>(i);
    return image;
  }();
  return picture;
}

void draw(gleam::a3d::Animation& animation) {
  for (gleam::a3d::Object& o : animation.objects()) {
    animation.replace_texture(o.material.texture_name(), texture());
    for (const std::string& name : o.material.texture_names()) animation.replace_texture(name, texture());
  }
  static const bool installed = (Gleam::InstallTriangleRasteriser(), true);
  (void)installed;
  Gleam::MemoryImage target(nullptr);
  target.CreateBlank(32, 32);
  Gleam::Graphics g(&target);
  // Shared between placed animations, each at a time of its own.
  std::shared_ptr<gleam::a3d::Animation> shared(&animation, [](gleam::a3d::Animation*) {});
  gleam::a3d::AnimationRender render(shared);
  render.set_position(16, 16);
  for (float t : {0.0f, 0.4f, 1.7f}) {
    render.set_time(t);
    render.set_blend_filter(t > 1 ? 1 : -1);
    render.render(g);
    render.hit({1, 2});
    render.out_box();
    animation.get_pixel({0.5f, -0.5f}, t);
  }
}

void exercise(gleam::a3d::Animation& animation) {
  for (float t : {0.0f, 0.4f, 1.7f, -3.0f, 1e9f}) animation.set_time(t);
  draw(animation);
  animation.duration();
  animation.is_looped();
  for (const auto& [name, track] : animation.named_controllers()) animation.locator_position(name, 0.5f);
  io::MemBuf buffer;
  io::OStream out(&buffer);
  out.write_header();
  gleam::a3d::write_body(out, animation);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  io::MemBuf buffer;
  buffer.sputn(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  buffer.pubseekpos(0, std::ios_base::in);
  gleam::a3d::Animation animation;
  try {
    io::IStream in(&buffer);
    in.read_header();
    gleam::a3d::read_body(in, animation);
    if (!in.ok()) return 0;
  } catch (const Exception&) {
    return 0;
  }
  exercise(animation);
  return 0;
}
