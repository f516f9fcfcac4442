#pragma once
// Integer and float pairs ("x;y") read from the common skin, with empty values reported.
#include <string>

#include "logic/XmlValues.h"

namespace varok::game::lib {

// (0, 0), after a report, when the common skin holds no value there.
logic::Vector2I skin_vector2i(const std::string& skin_path, const std::string& attr_name);
logic::Vector2F skin_vector2f(const std::string& skin_path, const std::string& attr_name);

}  // namespace varok::game::lib
