#pragma once
// Numbers of the files that hold a player's whole history (the profiles, the best results): a
// value outside its range is reported with the file and the field and the nearer end is used
// (NaN: the low end), because failing the read would cost the player everything else the file
// holds for one stray byte. Level saves, which lose only a level's state, fail instead.
#include <string>

#include "src/varok/Bounded.h"
#include "src/varok/Stream.h"

namespace varok::game::core {

template <class T>
T kept_value(const io::IStream& in, T value, Range<T> range, const char* what) {
  // A failed stream's value is no value: the read as a whole is dropped.
  if (!in.ok()) return range.clamp(value);
  const std::string file = in.name().empty() ? std::string("a player's file") : in.name();
  return bounded_value<T>(value, range, Outside::clamp, ValueSource{file, what});
}

// The ends shared by these files.
namespace kept {
// Points of a level, a game or a purse; 1e9 stands for "no points yet" in the best-results
// tables and under the infinite-score switch, so it is in.
inline constexpr Range<int32_t> points{-1000000000, 1000000000};
// Seconds of play; 1e9 stands for "no time yet" in the best-times tables.
inline constexpr Range<float> seconds{0.0f, 1.0e9f};
}  // namespace kept

}  // namespace varok::game::core
