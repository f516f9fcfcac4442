/*
 * Splits the current time into local hour, minute and second; a failed conversion gives 0:00:00.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace platform {

TimeOfDay local_time_of_day() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform
