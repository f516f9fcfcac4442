#include "Core/ProgressRecord.h"

#include <bit>

#include "Core/KeptValues.h"
#include "src/varok/Stream.h"

namespace varok::game::core {

namespace {

// The smallest record: versions, numbers and empty texts.
constexpr size_t record_min_bytes = 2 + ProgressRecord::entries_count * (1 + 4 + 12 + 4) + 12;

// The statistics' numbers are points, counts and seconds of play: the players' files keep them
// within the points' ends, so that sums of them cannot overflow a 32-bit integer.
constexpr Range<uint32_t> statistics_counts{0, 1000000000};
constexpr Range<float> statistics_floats{-1.0e9f, 1.0e9f};

bool wraps_below(int32_t x, int32_t y) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)) < 0;
}

}  // namespace

float ProgressRecord::float_entry() const { return std::bit_cast<float>(entries[entries_count - 1].value); }

void ProgressRecord::set_float_entry(float value) { entries[entries_count - 1].value = std::bit_cast<uint32_t>(value); }

void ProgressRecord::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_u8(flag ? 1 : 0);
  for (const Entry& entry : entries) {
    out.write_u8(0);
    out.write_u32(entry.value);
    for (int32_t v : entry.values) out.write_u32(static_cast<uint32_t>(v));
    out.write_string(entry.text);
  }
  out.write_u32(count);
  out.write_u32(static_cast<uint32_t>(bonus_count));
  out.write_f32(bonus_time);
}

void ProgressRecord::read(io::IStream& in) {
  ProgressRecord record;
  in.read_u8();
  record.flag = in.read_u8() != 0;
  for (size_t i = 0; i < entries_count; ++i) {
    Entry& entry = record.entries[i];
    in.read_u8();
    entry.value = in.read_u32();
    if (i + 1 < entries_count)
      entry.value = kept_value(in, entry.value, statistics_counts, "statistics value");
    else  // the float entry: its bits as a float within the same ends
      entry.value = std::bit_cast<uint32_t>(
          kept_value(in, std::bit_cast<float>(entry.value), statistics_floats, "statistics float value"));
    for (int32_t& v : entry.values) v = kept_value(in, static_cast<int32_t>(in.read_u32()), kept::points, "statistics value");
    in.read_string(entry.text);
  }
  record.count = kept_value(in, in.read_u32(), statistics_counts, "statistics count");
  // The points and play time at a level's start, carried into the level.
  record.bonus_count = kept_value(in, static_cast<int32_t>(in.read_u32()), kept::points, "bonus count");
  record.bonus_time = kept_value(in, in.read_f32(), kept::seconds, "bonus time");
  if (in.ok()) *this = std::move(record);
}

void write_progress_records(io::OStream& out, const ProgressRecordMap& records) {
  out.write_u32(static_cast<uint32_t>(records.size()));
  for (const auto& [name, record] : records) {
    out.write_string(name);
    record.write(out);
  }
}

void read_progress_records(io::IStream& in, ProgressRecordMap& records) {
  records.clear();
  uint32_t n = 0;
  if (!in.read_count(n, 4 + record_min_bytes)) return;
  for (uint32_t i = 0; i < n && in.ok(); ++i) {
    std::string name;
    in.read_string(name);
    ProgressRecord record;
    record.read(in);
    if (!in.ok()) break;
    records[name] = std::move(record);
  }
}

bool Key12Less::operator()(const Key12& x, const Key12& y) const {
  if (x.a != y.a) return wraps_below(x.a, y.a);
  if (x.b != y.b) return wraps_below(x.b, y.b);
  return wraps_below(x.c, y.c);
}

}  // namespace varok::game::core
