// Sorts lists read from standard input as the level editor's dialog lists are sorted:
//   editor_sort_driver < lists
// Each input line is "texts" or "pairs" followed by hex-encoded texts (pairs: "first:second");
// each output line is the sorted list in the same form.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Gui/editor/EditorInterface.h"
#include "support/CheckDriver.h"

namespace {

std::string unhex(const std::string& hex) {
  std::string text;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return text;
}

std::string hex(const std::string& text) {
  std::string out;
  char digits[3];
  for (const char c : text) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
    out += digits;
  }
  return out;
}

}  // namespace

VAROK_CHECK_DRIVER(editor_sort_driver) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    std::string word;
    if (kind == "texts") {
      std::vector<std::string> texts;
      while (words >> word) texts.push_back(unhex(word == "-" ? std::string() : word));
      varok::game::gui::sort_editor_texts(texts);
      for (const std::string& t : texts) std::cout << (t.empty() ? "-" : hex(t)) << ' ';
    } else {
      std::vector<std::pair<std::string, std::string>> pairs;
      while (words >> word) {
        const size_t colon = word.find(':');
        pairs.emplace_back(unhex(word.substr(0, colon)), unhex(word.substr(colon + 1)));
      }
      varok::game::gui::sort_editor_pairs(pairs);
      for (const auto& [a, b] : pairs) std::cout << hex(a) << ':' << hex(b) << ' ';
    }
    std::cout << '\n';
  }
  return 0;
}
