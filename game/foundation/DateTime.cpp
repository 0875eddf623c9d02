/*
 * Turns clock readings and calendar dates into ticks counted from 0001-01-01, and derives the day
 * of the year and the weekday from them. Now and LocalEpoch convert to local time first and then
 * pass through FromCalendar, so the ticks hold local wall time with no record of the zone.
 */
#include "foundation/DateTime.h"

#include <ctime>

namespace {

constexpr int64_t kDaysBeforeUnixEpoch = 719162;  // from 0001-01-01 to 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Years are counted from March, which puts the leap day last; January and February therefore
  // belong to the year before. 1970-01-01 becomes year 1969, era 4, year of era 369, day of year
  // 306 and day of era 135080, and 4 * 146097 + 135080 - 719468 is 0.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted first to round down.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The year of a day counted since 1970-01-01 (inverse of DaysFromCivil for the year part).
constexpr int64_t YearOfDay(int64_t unixDays) {
  const int64_t z = unixDays + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  // The corrections take out leap days before dividing by 365. On the last day of an era, 146096,
  // they give (146096 - 100 + 4 - 1) / 365 = 399, where plain division would give 400.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  // January and February lie in the March year begun the year before, so one is added back.
  return yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

DateTime FromLocalTime(std::time_t seconds, int64_t extraTicks) {
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  DateTime result = DateTime::FromCalendar(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                           local.tm_min, local.tm_sec);
  // FromCalendar knows whole seconds only, so the fraction is added afterwards.
  result.ticks += extraTicks;
  return result;
}

int64_t DayNumber(const DateTime& time) { return time.ticks / DateTime::kTicksPerDay; }

}  // namespace

DateTime DateTime::Now() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  // Nanoseconds divided by 100 give ticks of 100 ns.
  return FromLocalTime(now.tv_sec, now.tv_nsec / 100);
}

DateTime DateTime::LocalEpoch() { return FromLocalTime(0, 0); }

DateTime DateTime::FromCalendar(int year, int month, int day, int hour, int minute, int second) {
  // Moves the count so that 0001-01-01 is day 0.
  const int64_t days = DaysFromCivil(year, month, day) + kDaysBeforeUnixEpoch;
  const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return DateTime{seconds * kTicksPerSecond};
}

int DateTime::DayOfYear() const {
  const int64_t unixDays = DayNumber(*this) - kDaysBeforeUnixEpoch;
  // Counts from January 1 of the same year: 1970-02-01 is Unix day 31, minus 0, plus 1, so 32.
  return static_cast<int>(unixDays - DaysFromCivil(YearOfDay(unixDays), 1, 1)) + 1;
}

// 0001-01-01 was a Monday.
int DateTime::IsoWeekday() const { return static_cast<int>(DayNumber(*this) % 7) + 1; }
