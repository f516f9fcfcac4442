#pragma once
// Numbers of the files that hold a player's whole history (the profiles, the best results): a
// value outside its range is reported with the file and the field and the nearer end is used
// (NaN: the low end), because failing the read would cost the player everything else the file
// holds for one stray byte. Level saves, which lose only a level's state, fail instead.
#include <string>

#include "logic/CampaignProgressData.h"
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
// Points of a level, a game or a purse.
inline constexpr Range<int32_t> points = logic::points_range;
// Seconds of play; 1e9 stands for "no time yet" in the best-times tables.
inline constexpr Range<float> seconds{0.0f, 1.0e9f};
// A purse a campaign starts with: below nothing it could never buy even a free trophy.
inline constexpr Range<int32_t> purse_start{0, points.high};

// Points after adding `amount` (taking, when negative), held to `points`: what play writes is
// what the next start reads back, never a number the read would cut.
constexpr int32_t add_points(int32_t held, int64_t amount) {
  const int64_t sum = static_cast<int64_t>(held) + amount;
  return static_cast<int32_t>(sum < points.low ? points.low : sum > points.high ? points.high : sum);
}
}  // namespace kept

}  // namespace varok::game::core
