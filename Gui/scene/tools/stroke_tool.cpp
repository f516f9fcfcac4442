// Writes a brush stroke file from a readable list of stroke points, by painting the stroke by hand
// through the brush effect and saving it as the stroke editor does; reads stroke files back.
//
//   stroke_tool write <points.txt> <brush_data.dat>   readable list -> stroke file
//   stroke_tool rewrite <brush_data.dat> <out.dat>    reads a stroke file and saves it again
//
// The list: "#" starts a comment line; "picture <width> <height>" and "brush <size> <alpha_max>
// <smooth_len>" come first, then one point a line, "<seconds> <x> <y>", in ascending time. The
// first point starts the stroke; each further one moves the brush there after the time between.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "Gui/scene/BrushEffect.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/FStream.h"

namespace {

using varok::game::gui::BrushEffect;

int usage() {
  std::cerr << "usage: stroke_tool write <points.txt> <brush_data.dat>\n"
               "       stroke_tool rewrite <brush_data.dat> <out.dat>\n";
  return 2;
}

std::shared_ptr<Gleam::MemoryImage> blank_picture(int width, int height) {
  auto picture = std::make_shared<Gleam::MemoryImage>(nullptr);
  picture->CreateBlank(width, height);
  return picture;
}

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int write(const std::string& list, const std::string& output) {
  std::ifstream in(list);
  if (!in) throw Failure("cannot read " + list);
  BrushEffect effect;
  varok::game::lib::BrushParams brush;
  int width = 0, height = 0;
  bool have_brush = false, started = false;
  float last_time = 0;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first) || first[0] == '#') continue;
    const std::string where = list + " line " + std::to_string(number);
    std::string rest;
    if (first == "picture") {
      if (!(fields >> width >> height) || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
          fields >> rest)
        throw Failure(where + ": expected \"picture <width> <height>\" with sides from 1 to 16384");
      effect.set_image(blank_picture(width, height), BrushEffect::image_type_simple, 1);
      continue;
    }
    if (first == "brush") {
      if (!(fields >> brush.size >> brush.alpha_max >> brush.smooth_len) || fields >> rest ||
          !varok::game::lib::BrushParams::size_usable(brush.size))
        throw Failure(where + ": expected \"brush <size> <alpha_max> <smooth_len>\" with a size from 0 to 4096");
      have_brush = true;
      continue;
    }
    float time = 0, x = 0, y = 0;
    std::istringstream point(line);
    if (!(point >> time >> x >> y) || point >> rest) throw Failure(where + ": expected \"<seconds> <x> <y>\"");
    if (width == 0 || !have_brush) throw Failure(where + ": a point before \"picture\" and \"brush\"");
    if (!started) {
      effect.begin_stroke({x, y}, brush, BrushEffect::paint_mode_disappear);
      started = true;
    } else {
      if (!(time >= last_time)) throw Failure(where + ": a point before the one above it in time");
      effect.move_brush(time - last_time, {x, y});
    }
    last_time = time;
  }
  if (!started) throw Failure(list + ": no stroke points");
  effect.save(output);
  return 0;
}

int rewrite(const std::string& input, const std::string& output) {
  BrushEffect effect;
  // The stroke is read unscaled: the picture gets the size the stroke was recorded on.
  varok::io::IFStream in(input);
  in.read_u8();
  const uint32_t width = in.read_u32();
  const uint32_t height = in.read_u32();
  in.close();
  if (width == 0 || height == 0 || width > 16384 || height > 16384)
    throw Failure(input + ": picture size out of range");
  effect.set_image(blank_picture(static_cast<int>(width), static_cast<int>(height)), BrushEffect::image_type_simple, 1);
  effect.load(input);
  effect.save(output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string command = argv[1];
  try {
    if (command == "write") return write(argv[2], argv[3]);
    if (command == "rewrite") return rewrite(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "stroke_tool: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
