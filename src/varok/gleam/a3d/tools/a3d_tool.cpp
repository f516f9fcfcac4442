// a3d_tool write <description> <file.a3d>: makes an .a3d file from a description.
// a3d_tool dump <file.a3d>: prints the file as a description.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "src/varok/Error.h"
#include "src/varok/FileBuf.h"
#include "src/varok/MemBuf.h"
#include "src/varok/gleam/a3d/A3dDescription.h"
#include "src/varok/gleam/a3d/AnimationIo.h"

namespace {

using namespace varok;

// Status 2 marks a wrong command line; a command that fails gives 1.
int usage() {
  std::cerr << "usage: a3d_tool write <description> <file.a3d>\n       a3d_tool dump <file.a3d>\n";
  return 2;
}

// Binary mode keeps the bytes as they are, without line-end conversion. Only a file that does not
// open gives false; an empty one gives an empty string and true.
bool read_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return true;
}

int write(const std::string& description_path, const std::string& target) {
  std::string text;
  if (!read_file(description_path, text)) {
    std::cerr << "a3d_tool: cannot read " << description_path << "\n";
    return 1;
  }
  std::string error;
  auto animation = gleam::a3d::parse_description(text, error);
  // Parsing comes before the target is opened, which would empty it, so a faulty description
  // leaves an existing file untouched.
  if (!animation) {
    std::cerr << description_path << ": " << error << "\n";
    return 1;
  }
  io::MemBuf buffer;
  io::OStream out(&buffer);
  out.write_header();
  gleam::a3d::write_body(out, *animation);
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  // The stream buffers its output; flushing here lets a late write error still reach the exit
  // status.
  if (!out.ok() || !file.flush()) {
    std::cerr << "a3d_tool: cannot write " << target << "\n";
    return 1;
  }
  return 0;
}

int dump(const std::string& path) {
  std::string bytes;
  if (!read_file(path, bytes)) {
    std::cerr << "a3d_tool: cannot read " << path << "\n";
    return 1;
  }
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Reading has to start at the first byte, whatever position the filling left.
  buffer.pubseekpos(0, std::ios_base::in);
  gleam::a3d::Animation animation;
  try {
    io::IStream in(&buffer);
    // The header comes off before the body, in the order write() put them.
    in.read_header();
    gleam::a3d::read_body(in, animation);
  } catch (const Exception& e) {
    std::cerr << path << ": " << e.what() << "\n";
    return 1;
  }
  // Printed only once the whole body has been read, so a file whose read throws gives an error and
  // no partial description.
  std::cout << gleam::a3d::describe(animation);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  // argc counts the program's own name, so two file arguments make 4.
  if (command == "write" && argc == 4) return write(argv[2], argv[3]);
  if (command == "dump" && argc == 3) return dump(argv[2]);
  return usage();
}
