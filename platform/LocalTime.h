#pragma once
// The wall-clock time of day in the user's time zone.

namespace platform {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

TimeOfDay local_time_of_day();

}  // namespace platform
