#pragma once
// Leading numbers of texts, as the level documents' readers take them.
#include <string>

namespace varok::game::logic {

// The leading decimal number of the text (0 when there is none), in the C locale.
float leading_float(const std::string& text);
int leading_int(const std::string& text);

}  // namespace varok::game::logic
