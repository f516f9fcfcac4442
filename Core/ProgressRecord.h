#pragma once
// A fixed record of twelve entries that the statistics and the campaign player keep per game
// mode and by name, its stream form, and the order of the campaign player's 12-byte keys.
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::core {

struct ProgressRecord {
  struct Entry {
    // Unsigned in the first eleven entries; the twelfth holds a float's bits.
    uint32_t value = 0;
    std::array<int32_t, 3> values{};
    std::string text;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  static constexpr size_t entries_count = 12;

  bool flag = false;
  std::array<Entry, entries_count> entries{};
  uint32_t count = 0;
  int32_t bonus_count = 0;
  float bonus_time = 0;

  // Zeros, a false flag and empty texts.
  void game_params() { *this = ProgressRecord{}; }
  void set_bonus_count(int32_t value) { bonus_count = value; }
  void set_bonus_time(float value) { bonus_time = value; }
  float float_entry() const;
  void set_float_entry(float value);

  void write(io::OStream& out) const;
  // The record is replaced only when the whole of it was read.
  void read(io::IStream& in);

  friend bool operator==(const ProgressRecord&, const ProgressRecord&) = default;
};

// Records by name, in byte-wise order of the names.
using ProgressRecordMap = std::map<std::string, ProgressRecord>;
// A count, then each name and record in name order.
void write_progress_records(io::OStream& out, const ProgressRecordMap& records);
// Empties the map, then reads up to the first failure of the stream; a repeated name keeps the
// last record read.
void read_progress_records(io::IStream& in, ProgressRecordMap& records);

// Three numbers compared one after the other by the sign of their wrapping difference, so that
// numbers that count past the 32-bit range still order after the ones before them.
struct Key12 {
  int32_t a = 0, b = 0, c = 0;
  friend bool operator==(const Key12&, const Key12&) = default;
};
struct Key12Less {
  bool operator()(const Key12& x, const Key12& y) const;
};

}  // namespace varok::game::core
