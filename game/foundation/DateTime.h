#pragma once
// A local calendar date and time: ticks of 100 ns counted from 0001-01-01 00:00:00 (proleptic
// Gregorian calendar), with no zone attached. Conversions from real instants use the C library's
// local time zone (TZ) at the moment of conversion.
#include <compare>
#include <cstdint>

struct DateTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = kTicksPerSecond * 60 * 60 * 24;

  int64_t ticks = 0;

  /// The current local date and time.
  static DateTime Now();
  /// The instant 1970-01-01 00:00:00 UTC as a local date and time.
  static DateTime LocalEpoch();
  static DateTime FromCalendar(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  /// 1 for the first of January.
  int DayOfYear() const;
  /// Monday 1 through Sunday 7.
  int IsoWeekday() const;

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};
