// Prints the radio's reading of an alphabet and the code of a message, as check_demo_alphabet.py
// asks: the alphabet on the first line of standard input and the message on the second, both
// UTF-8; out comes one line per entry, "key letter code first_form" (key and letter as numbers,
// "_" for an empty code), then "message" and the message's signals letter by letter, separated by
// spaces.
#include <iostream>
#include <string>

#include "minigames/radio/RadioSettings.h"
#include "src/varok/Strings.h"
#include "support/CheckDriver.h"

namespace {

std::u16string from_utf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t v = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
    for (int k = 1; k <= extra && i + static_cast<size_t>(k) < text.size(); ++k)
      v = (v << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3Fu);
    out.push_back(static_cast<char16_t>(v));
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

VAROK_CHECK_DRIVER(radio_alphabet_driver) {
  std::string alphabet_line, message_line;
  std::getline(std::cin, alphabet_line);
  std::getline(std::cin, message_line);
  const varok::radio::Alphabet alphabet = varok::radio::parse_alphabet(from_utf8(alphabet_line));
  for (const auto& [key, entry] : alphabet)
    std::cout << static_cast<int>(key) << " " << static_cast<int>(entry.letter) << " "
              << (entry.code.empty() ? "_" : entry.code) << " " << (entry.first_form ? 1 : 0) << "\n";
  std::cout << "message";
  for (char16_t c : from_utf8(message_line)) std::cout << " " << varok::radio::alphabet_code(alphabet, c);
  std::cout << "\n";
  return 0;
}
