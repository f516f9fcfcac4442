// Answers check_drawing_quads.py, which holds the drawing quads, positions and bit vectors to
// bytes it packs itself and their geometry to numpy. One request per line on standard input,
// one answer per line on standard output:
//
//   written                          hex of a default quad, a position, the bits 1,0,1
//   quad <hex> | position <hex> | bits <hex>   the fields read from the bytes, or "failed"
//   relative_pos <8 corners> <u> <v>           the point of the quad
//   rotated_pivot <w> <h> <angle> <px> <py>    the anchor in the turned picture's box
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "logic/ObjDrawingParams.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "support/CheckDriver.h"

namespace {

using namespace varok;
using game::logic::ObjDrawingParams;
using game::logic::Position;

std::string hex_of(const io::MemBuf& buffer) {
  std::string text;
  char two[3];
  for (size_t i = 0; i < buffer.size(); ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(buffer.data()[i]));
    text += two;
  }
  return text;
}

template <class Write>
std::string written(Write write) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write(out);
  return hex_of(buffer);
}

// Reads the bytes of the hex text; "failed" unless the stream stays good and is used up.
template <class Read>
bool read_hex(const std::string& hex, Read read) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  in.set_exceptions(0);
  read(in);
  return in.ok() && in.bytes_left() == 0;
}

void print_quad(std::ostream& out, const ObjDrawingParams& q) {
  for (float v : q.values) out << " " << v;
  out << " " << q.angle << " " << q.scale << " " << int(q.flag) << " ";
  for (uint8_t b : q.block) out << int(b) << ",";
  for (const auto& c : q.corners) out << " " << c.x << " " << c.y;
  out << " " << q.size.x << " " << q.size.y << " " << q.pivot.x << " " << q.pivot.y << " " << q.mirror_x << " "
      << q.mirror_y << " " << q.sized;
}

}  // namespace

VAROK_CHECK_DRIVER(drawing_quad_driver) {
  std::cout.precision(9);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string request;
    words >> request;
    std::ostringstream out;
    out.precision(9);
    if (request == "written") {
      Position p(3, 2, {10.5f, -4}, 7, true);
      p.set_light_file_name("lamp_glow.png");
      p.image.corners[1] = {70, -60};
      p.shadow.sized = true;
      p.light.values[6] = 2.5f;
      out << written([](io::OStream& s) { write(s, ObjDrawingParams()); }) << " "
          << written([&](io::OStream& s) { write(s, p); }) << " "
          << written([](io::OStream& s) { game::logic::write_bits(s, {true, false, true}); });
    } else if (request == "quad" || request == "position" || request == "bits") {
      std::string hex;
      words >> hex;
      ObjDrawingParams q;
      Position p;
      std::vector<bool> bits;
      const bool ok = read_hex(hex, [&](io::IStream& in) {
        if (request == "quad") read(in, q);
        if (request == "position") read(in, p);
        if (request == "bits") game::logic::read_bits(in, bits);
      });
      if (!ok) {
        out << "failed";
      } else if (request == "quad") {
        print_quad(out, q);
      } else if (request == "position") {
        out << p.window_index << " " << p.plane_index << " " << p.pos.x << " " << p.pos.y << " " << p.level << " "
            << int(p.placed) << " [" << p.light_file_name() << "] |";
        print_quad(out, p.image);
        out << " |";
        print_quad(out, p.shadow);
        out << " |";
        print_quad(out, p.light);
      } else {
        for (bool b : bits) out << (b ? 1 : 0);
      }
    } else if (request == "relative_pos") {
      ObjDrawingParams q;
      for (auto& c : q.corners) words >> c.x >> c.y;
      float u = 0, v = 0;
      words >> u >> v;
      const auto r = q.relative_pos({u, v});
      out << r.x << " " << r.y;
    } else if (request == "rotated_pivot") {
      float w = 0, h = 0, a = 0, px = 0, py = 0;
      words >> w >> h >> a >> px >> py;
      const auto r = ObjDrawingParams::rotated_pivot({w, h}, a, {px, py});
      out << r.x << " " << r.y;
    } else {
      out << "unknown request";
    }
    std::cout << out.str() << "\n";
  }
  return 0;
}
