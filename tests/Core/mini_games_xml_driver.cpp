// Answers for check_mini_games_xml.py: the mini-games document of the levels folder given, read
// as the game reads it, and per line of standard input either
//   "value <key>"  ->  "<text>\t<int>\t<uint>\t<float>" (each number "error" when its getter
//                      raises; the float as %.9g), or
//   "skin <key>"   ->  the key's screen skin.
#include <cstdio>
#include <iostream>
#include <string>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace {

template <class Getter>
std::string number(Getter getter, const char* format) {
  try {
    char text[64];
    std::snprintf(text, sizeof text, format, getter());
    return text;
  } catch (const varok::game::gui::MiniGameSettingsError&) {
    return "error";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mini_games_xml_driver <levels folder>\n");
    return 2;
  }
  namespace gui = varok::game::gui;
  varok::gleam::app_config().set<std::string>("levels/@dir", argv[1]);
  const varok::gleam::XmlAttributesReader& reader = gui::mini_games_xml();
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::string::size_type space = line.find(' ');
    const std::string what = line.substr(0, space);
    const std::string key = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (what == "skin") {
      std::printf("%s\n", gui::mini_game_screen_skin(key).c_str());
      continue;
    }
    std::printf("%s\t%s\t%s\t%s\n", gui::attr_string(reader, key).c_str(),
                number([&] { return gui::attr_int(reader, key); }, "%d").c_str(),
                number([&] { return gui::attr_uint(reader, key); }, "%u").c_str(),
                number([&] { return static_cast<double>(gui::attr_float(reader, key)); }, "%.9g").c_str());
  }
  return 0;
}
