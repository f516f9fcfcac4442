#pragma once
// Configuration documents (the application and the user configuration) and the static typed
// values that the code declares against the application configuration. A key is an element path,
// "/@" and an attribute name ("app/@dt"); every value is held as text.
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/varok/Bounded.h"
#include "src/varok/gleam/ConfigAttribute.h"

namespace varok::gleam {

// The types a configuration value may have.
template <class T>
concept ConfigValueType = std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, unsigned int> ||
                          std::is_same_v<T, float> || std::is_same_v<T, std::string>;
// The numbers among them, which have two ends.
template <class T>
concept ConfigNumberType = ConfigValueType<T> && std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// Where reports name the application configuration.
inline constexpr const char* app_config_name = "the application configuration";

class BasicConfigValue {
 public:
  virtual ~BasicConfigValue();
  // Takes the value from the application configuration; true when the key was missing there
  // and has been added with the default.
  virtual bool sync() = 0;
};

class Config {
 public:
  using Attributes = std::vector<std::pair<std::string, ConfigAttribute>>;

  // Clears the document and reads the file; false when it cannot be opened. A file the parser
  // stops in is damaged: error() names the file, the line and the fault for the caller to report,
  // the document stays empty (the defaults apply) and the result is false. The file is left where
  // it is: only its owner knows whether it may be moved (see keep_aside).
  bool load(const std::string& path);
  // Empty unless the last load found its file damaged.
  const std::string& error() const { return m_error; }
  // Moves a damaged file out of the way of the next save: its name + ".damaged", numbered when
  // that is taken. The new name, or empty (logged) when it could not be moved.
  static std::string keep_aside(const std::string& path);
  // Writes the document through a temporary file that replaces the target; a file already
  // holding the same text is not rewritten. False (and a log line) when it cannot be written.
  bool save(const std::string& path) const;
  // The text save writes.
  std::string to_text() const;

  // Syncs every registered value in registration order; true when any added its key.
  bool sync_values();
  void register_value(BasicConfigValue* value);
  // The values declared in code, in registration order.
  const std::vector<BasicConfigValue*>& registered() const { return m_registered; }

  bool exists(const std::string& key) const;
  // The (name, attribute) pair of the key; `found` tells whether there is one (the position is
  // meaningless otherwise).
  Attributes::iterator find(const std::string& key, bool& found);
  const ConfigAttribute* lookup(const std::string& key) const;
  // Appends (name, text) to the key's element, creating the element; never replaces.
  void set(const std::string& key, const std::string& text);

  // The value converted to T, or the default when the key is missing. A text that does not
  // convert is logged and gives the default too, so that a hand-edited file cannot end the
  // program.
  template <ConfigValueType T>
  T get(const std::string& key, const T& missing) const {
    const ConfigAttribute* attribute = lookup(key);
    if (!attribute) return missing;
    try {
      return config_value_as<T>(*attribute);
    } catch (const std::domain_error&) {
      report_bad_value(key, attribute->str());
      return missing;
    }
  }
  // The same for a number with two ends: a value outside them is reported with the key and
  // clamped to the nearer end (a missing key gives `missing`, clamped too).
  template <ConfigNumberType T>
  T get(const std::string& key, const T& missing, Range<T> range) const {
    return bounded_value<T>(get<T>(key, missing), range, Outside::clamp, ValueSource{app_config_name, key});
  }
  // Replaces the text of an existing attribute (typed text: bool as "1"/"0") or adds the
  // attribute (as ConfigAttribute's assignment writes it: bool as "true"/"false").
  template <ConfigValueType T>
  void set(const std::string& key, const T& value) {
    bool found = false;
    auto it = find(key, found);
    if (found) {
      it->second = ConfigAttribute::text_of(value);
    } else {
      ConfigAttribute text;
      text = value;
      set(key, text.str());
    }
  }

  const std::map<std::string, Attributes>& elements() const { return m_elements; }
  void clear() { m_elements.clear(); }

  // Splits a key at its last "@" into element path and attribute name.
  static std::pair<std::string, std::string> split_key(const std::string& key);
  // Logs that the key's text does not convert; the caller goes on with a default.
  static void report_bad_value(const std::string& key, const std::string& text);

 private:
  std::vector<BasicConfigValue*> m_registered;
  std::map<std::string, Attributes> m_elements;
  std::string m_error;
};

Config& app_config();
Config& user_config();

// A setting declared in code: key and default, registered with the application configuration
// during static construction; value() is the text of the file (or the default) after start-up
// has synced the values, and the default before: the game's classes used without the program's
// start (tools, benchmarks, tests) read what the program reads of a file without the key, never
// a 0 outside the value's ends.
template <ConfigValueType T>
class ConfigValueReadOnly : public BasicConfigValue {
 public:
  ConfigValueReadOnly(const char* key, const T& default_value)
      : m_default(default_value), m_value(default_value), m_key(key) {
    app_config().register_value(this);
  }
  // A number with two ends: a value outside them is reported with its key and clamped.
  ConfigValueReadOnly(const char* key, const T& default_value, Range<T> range)
    requires ConfigNumberType<T>
      : m_default(default_value),
        m_value(range.clamp(default_value)),
        m_key(key),
        m_low(range.low),
        m_high(range.high),
        m_bounded(true) {
    app_config().register_value(this);
  }

  bool sync() override {
    Config& config = app_config();
    bool missing = !config.exists(m_key);
    if (missing) config.set<T>(m_key, m_default);
    const ConfigAttribute* attribute = config.lookup(m_key);
    try {
      m_value = attribute ? config_value_as<T>(*attribute) : m_default;
    } catch (const std::domain_error&) {
      // A damaged value must not end the start-up: the default serves, and the file keeps its
      // text for the user to see.
      Config::report_bad_value(m_key, attribute->str());
      m_value = m_default;
    }
    if constexpr (ConfigNumberType<T>) {
      if (m_bounded)
        m_value = bounded_value<T>(m_value, Range<T>{m_low, m_high}, Outside::clamp, ValueSource{app_config_name, m_key});
    }
    return missing;
  }

  T value() const { return m_value; }
  const std::string& key() const { return m_key; }
  const T& default_value() const { return m_default; }
  // Whether the value was declared with two ends, and the ends.
  bool bounded() const { return m_bounded; }
  Range<T> range() const
    requires ConfigNumberType<T>
  {
    return Range<T>{m_low, m_high};
  }

 private:
  T m_default;
  T m_value;
  std::string m_key;
  T m_low{};
  T m_high{};
  bool m_bounded = false;
};

}  // namespace varok::gleam
