#pragma once
// The settings store that stands in for the registry: typed values by key path, one file per
// application key. The key "Company\Product" keeps its values in
// <user config folder>/Company/Product/settings.ini, sub keys as sections of that file. Names of
// keys and values compare without regard to ASCII case, as the registry's do.
//
// Every change rewrites the file atomically, once for a batch of values; a write that changes no
// value leaves the file as it is. A failed write keeps the old file and answers false.
// A damaged file is read as far as it makes sense, never trusted further.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Value types, with the registry's numbers.
inline constexpr uint32_t kSettingString = 1;
inline constexpr uint32_t kSettingBinary = 3;
inline constexpr uint32_t kSettingInt32 = 4;

struct SettingValue {
  uint32_t type = kSettingBinary;
  std::string data;  // the value's bytes; a string brings its terminating zero

  bool operator==(const SettingValue&) const = default;
};

// "" when the key is empty or names a folder outside the configuration folder ("..", absolute).
std::string settings_file(std::string_view key);

// One value of a batch: sub_key is "" for the key itself, or a path below it ("Test3D", "A\B").
struct SettingWrite {
  std::string sub_key;
  std::string name;
  SettingValue value;
};

std::optional<SettingValue> read_setting(std::string_view key, std::string_view sub_key, std::string_view name);
bool write_setting(std::string_view key, std::string_view sub_key, std::string_view name, const SettingValue& value);
// All the values in one rewrite of the file, or none when the file holds them all already.
bool write_settings(std::string_view key, const std::vector<SettingWrite>& values);
// True when the value existed and is gone.
bool erase_setting(std::string_view key, std::string_view sub_key, std::string_view name);

}  // namespace platform
