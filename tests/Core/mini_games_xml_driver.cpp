// Answers for check_mini_games_xml.py: the mini-games document of the levels folder given, read
// as the game reads it, and per line of standard input either
//   "value <key>"  ->  "<text>\t<int>\t<uint>\t<float>" (each number "error" when its getter
//                      raises; the float as %.9g), or
//   "skin <key>"   ->  the key's screen skin.
#include <cstdio>
#include <limits>
#include <iostream>
#include <string>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/CheckDriver.h"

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

// The widest ranges: the conversion alone decides.
constexpr varok::Range<int32_t> kAnyInt{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
constexpr varok::Range<uint32_t> kAnyUint{0, std::numeric_limits<uint32_t>::max()};
constexpr varok::Range<float> kAnyFloat{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()};

}  // namespace

VAROK_CHECK_DRIVER(mini_games_xml_driver) {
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
                number([&] { return gui::attr_int(reader, key, kAnyInt); }, "%d").c_str(),
                number([&] { return gui::attr_uint(reader, key, kAnyUint); }, "%u").c_str(),
                number([&] { return static_cast<double>(gui::attr_float(reader, key, kAnyFloat)); }, "%.9g").c_str());
  }
  return 0;
}
