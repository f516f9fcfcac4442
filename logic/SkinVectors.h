#pragma once
// Integer and float pairs ("x;y") read from the common skin, with empty values reported.
#include <string>

#include "logic/XmlValues.h"
#include "src/varok/Bounded.h"

namespace varok::game::lib {

// (0, 0), after a report, when the common skin holds no value there; otherwise the skin's pair
// with each number kept to the range (a place by default), as SkinAccess::int_pair_in reads it.
logic::Vector2I skin_vector2i(const std::string& skin_path, const std::string& attr_name,
                              Range<int> range = bounds::place);
logic::Vector2F skin_vector2f(const std::string& skin_path, const std::string& attr_name,
                              Range<float> range = bounds::place_f);

}  // namespace varok::game::lib
