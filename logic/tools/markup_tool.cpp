// Writes a level's markup file from its readable form, through the same stream code the level
// editor saves with, and reads markup files back.
//
//   markup_tool write <description> <markup.dat>   readable form -> markup file
//   markup_tool dump <markup.dat>                  markup file -> readable form on stdout
//   markup_tool rewrite <markup.dat> <out.dat>     reads a markup file and writes it again
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "logic/LevelMarking.h"
#include "logic/tools/MarkupText.h"
#include "platform/FileSystem.h"
#include "src/varok/FStream.h"

namespace {

using varok::game::logic::LevelMarking;

int usage() {
  std::cerr << "usage: markup_tool write <description> <markup.dat>\n"
               "       markup_tool dump <markup.dat>\n"
               "       markup_tool rewrite <markup.dat> <out.dat>\n";
  return 2;
}

// The saved lists of a file read become the lists written, as the editor keeps them.
void read_file(const std::string& path, LevelMarking& marking) {
  varok::io::IFStream in(path);
  marking.read_markup(in);
  if (!in.ok()) throw std::runtime_error("cannot read the markup file " + path);
  marking.dyn_objs() = marking.saved_dyn_objs();
  marking.dyn_objs_document() = marking.saved_dyn_objs_document();
}

int save(const LevelMarking& marking, const std::string& path) {
  if (marking.save_to(path)) return 0;
  std::cerr << "markup_tool: cannot write " << path << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  try {
    LevelMarking marking;
    if (command == "write" && argc == 4) {
      const auto text = platform::read_whole_file(argv[2]);
      if (!text) throw std::runtime_error(std::string("cannot read ") + argv[2]);
      varok::game::logic::tools::parse_markup_text(*text, marking);
      return save(marking, argv[3]);
    }
    if (command == "dump" && argc == 3) {
      read_file(argv[2], marking);
      std::cout << varok::game::logic::tools::format_markup_text(marking, false);
      return 0;
    }
    if (command == "rewrite" && argc == 4) {
      read_file(argv[2], marking);
      return save(marking, argv[3]);
    }
  } catch (const std::exception& e) {
    std::cerr << "markup_tool: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
