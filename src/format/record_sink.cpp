/*
 * Builds today's local date from the system clock, whose years count from 1900 and months from 0.
 */
#include "format/record_sink.hpp"

#include <ctime>

namespace vorta {

Date local_date() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {static_cast<std::int16_t>(parts.tm_year + 1900), static_cast<std::int16_t>(parts.tm_mon + 1),
          static_cast<std::int16_t>(parts.tm_mday)};
}

}  // namespace vorta
