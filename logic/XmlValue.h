#pragma once
// A float that a document must hold: a missing key is reported and reads 0.
#include <string>

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::game::lib {

// "EXPECT: Not exists value for: " and the key when the key is missing; then the reader's
// float_value of the key.
float xml_value(const gleam::XmlAttributesReader& reader, const std::string& key);

}  // namespace varok::game::lib
