/*
 * Reads a required float attribute; a missing key is reported first, then the reader is still
 * asked.
 */
#include "logic/XmlValue.h"

#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::lib {

float xml_value(const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!reader.exists(key)) expect_failed(("Not exists value for: " + key).c_str());
  return reader.float_value(key);
}

}  // namespace varok::game::lib
