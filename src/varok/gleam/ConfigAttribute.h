#pragma once
// One configuration value, held as narrow text (ANSI code page) and converted on demand.
#include <string>

namespace varok::gleam {

class ConfigAttribute {
 public:
  ConfigAttribute() = default;
  explicit ConfigAttribute(std::string text) : m_text(std::move(text)) {}

  // The whole text must be a number of the type in the C locale's form (an optional sign and
  // digits; for float also a fraction and an exponent); blanks, other characters or a value out
  // of range raise std::domain_error ("Cannot convert value to Int" and so on). bool reads
  // "true"/"1" and "false"/"0" exactly.
  explicit operator int() const;
  explicit operator unsigned int() const;
  explicit operator float() const;
  explicit operator bool() const;

  const char* c_str() const { return m_text.c_str(); }
  const std::string& str() const { return m_text; }

  ConfigAttribute& operator=(const std::string& text);
  ConfigAttribute& operator=(const char* text);
  ConfigAttribute& operator=(int value);
  ConfigAttribute& operator=(unsigned int value);
  ConfigAttribute& operator=(float value);
  ConfigAttribute& operator=(bool value);  // "true" or "false"

  // The texts of the typed writes: decimal numbers, floats as %.9g (0.032 is 0.0320000015),
  // bool as "1" or "0".
  static std::string text_of(int value);
  static std::string text_of(unsigned int value);
  static std::string text_of(float value);
  static std::string text_of(bool value);
  static std::string text_of(const std::string& value) { return value; }

 private:
  std::string m_text;
};

// The attribute's value as T (std::string gives the text).
template <class T>
T config_value_as(const ConfigAttribute& attribute) {
  return static_cast<T>(attribute);
}
template <>
inline std::string config_value_as<std::string>(const ConfigAttribute& attribute) {
  return attribute.str();
}

}  // namespace varok::gleam
