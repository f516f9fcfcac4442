#pragma once
// Small helpers of the level model's stream bodies: a described failure and the list form (a
// u32 count, 0xFFFFFFFE followed by the real count, then the elements).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/varok/Error.h"
#include "src/varok/Bounded.h"
#include "src/varok/Stream.h"
#include "src/varok/math/Vector.h"

namespace varok::game::logic {

// Marks the stream failed with the text as the reason (throwing when the mask asks for it).
inline void fail_stream(io::IStream& in, const char* text) {
  TextualErrorInfo info(text);
  in.set_state(io::Stream::failbit, &info);
}

// Reads a version byte; a version above `newest` fails the stream. False on failure.
inline bool read_version(io::IStream& in, uint8_t newest, uint8_t& version, const char* what) {
  version = in.read_u8();
  if (!in.ok()) return false;
  if (version > newest) {
    fail_stream(in, what);
    return false;
  }
  return true;
}

// How many objects a saved task list still asks for or has taken: never more than a level holds.
inline constexpr Range<uint32_t> saved_object_counts{0, 1000};

// A pair of floats with two ends each: a value outside fails the stream as damaged, named by the
// field and its axis ("window place x").
inline math::Vector2<float> read_vector_in(io::IStream& in, Range<float> range, const std::string& what) {
  const float x = in.read_f32_in(range, (what + " x").c_str());
  const float y = in.read_f32_in(range, (what + " y").c_str());
  return {x, y};
}

inline math::Point2<int> read_point_in(io::IStream& in, Range<int32_t> range, const std::string& what) {
  const int32_t x = in.read_i32_in(range, (what + " x").c_str());
  const int32_t y = in.read_i32_in(range, (what + " y").c_str());
  return {x, y};
}

template <class T, class Write>
void write_list(io::OStream& out, const std::vector<T>& list, Write write_element) {
  out.write_u32(static_cast<uint32_t>(list.size()));
  for (const T& element : list) {
    if (!out.ok()) return;
    write_element(out, element);
  }
}

// Empties the list, then appends each element in its initial state and reads it in place. The
// count is checked against the bytes left (each element taking at least `min_size`) first.
template <class T, class Read>
bool read_list(io::IStream& in, std::vector<T>& list, size_t min_size, Read read_element) {
  list.clear();
  uint32_t n = 0;
  if (!in.read_count(n, min_size)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    list.emplace_back();
    read_element(in, list.back());
    if (!in.ok()) {
      list.pop_back();
      return false;
    }
  }
  return true;
}

}  // namespace varok::game::logic
