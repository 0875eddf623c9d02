#pragma once
// Number, distance and duration texts, time-stamp conversions, scene-hierarchy walks, vector text
// forms, MD5 and a device-unique identifier. Texts are formatted the same on every machine
// (invariant: "." as decimal point, no digit grouping).
// Depends on: engine transforms, layers, device information and log; OpenSSL for MD5.
#include <glm/vec3.hpp>

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/DateTime.h"
#include "foundation/Decimal.h"

namespace engine {
class Transform;
}

class Util {
 public:
  /// Unit texts of Seconds2Hour.
  static inline std::string hourStr = "小时";
  static inline std::string minStr = "分钟";

  /// 1500 gives 1.50k, 2500000 gives 2.50m; 1000 or less prints as a whole number (999.9 gives 999).
  static std::string Format(const Decimal& number);
  /// Below 1000: 12.5M; otherwise kilometres with two decimals: 1.50KM.
  static std::string DistanceFormat(float distance);

  /// 01:30, or 01:02:05 once there are hours.
  static std::string SecondsToTimeStr(int sec);
  /// Minutes and seconds of the duration, whole hours dropped: 3725 gives 02:05.
  static std::string SecondsToMinutes(int sec);
  /// Minutes uncapped: 3725.9 gives 62:05.
  static std::string Seconds2Minute(float sec);
  /// 1天2时3分4秒, leading zero units left out.
  static std::string SecondsToTimeChineseLong(int sec);
  /// The two largest units: 1天2时, 2时3分 or 3分4秒.
  static std::string SecondsToTimeChineseDay(int sec);
  /// Hours of the day and minutes: 2小时3分钟.
  static std::string Seconds2Hour(int sec);

  static DateTime MilliSecTimeStampToDateTime(int64_t timeStamp);
  /// Nothing (warning) when the text is not a whole number.
  static std::optional<DateTime> MilliSecTimeStampToDateTime(std::string_view strTimeStamp);
  /// A stamp longer than 10 digits (milliseconds) is cut to its first 10, with a warning.
  static DateTime TimeStamp2DateTime(int64_t timeStamp);
  static DateTime TimeStamp2DateTime(double timeStamp);
  template <std::integral I>
  static DateTime TimeStamp2DateTime(I timeStamp) {
    return TimeStamp2DateTime(static_cast<int64_t>(timeStamp));
  }
  static int64_t DateTime2TimeStamp(DateTime time);
  static int64_t Tick2TimeStamp(int64_t tick);
  /// True for 14 digits or more: a tick count rather than a time stamp.
  static bool isTick(int64_t stamp) { return stamp > 9999999999999; }
  static double SystemTicksToSecond(int64_t tick) { return static_cast<double>(tick) / DateTime::kTicksPerSecond; }
  static double SystemTicksToDay(int64_t tick) { return SystemTicksToSecond(tick) / 60 / 60 / 24; }
  static int64_t SystemSecondToTicks(double second);
  static bool IsInSameWeek(DateTime start, DateTime end);
  /// Compares the day of the year only, not the year.
  static bool IsSameDay(DateTime last, DateTime now) { return last.DayOfYear() == now.DayOfYear(); }

  /// Display width: 1 per ASCII character, 2 per other character (and per "?").
  static int GetStrLength(std::string_view str);

  static void ChangeLayer(engine::Transform* T, int layer);
  /// Every descendant gets layer, except a child named "Mass" of a parent whose name lacks "hull"
  /// (any case), which goes to the layer named "Mass". T itself is not changed.
  static void ChangeClashObjLayer(engine::Transform* T, int layer);
  /// Calls a for every descendant of parent, depth first, parent first.
  static void DoForAllChild(engine::Transform* parent, const std::function<void(engine::Transform*)>& a);
  /// parent itself or its first descendant (depth first) named childName; null when none.
  static engine::Transform* GetTransform(engine::Transform* parent, std::string_view childName);

  static glm::vec3 BezierCurve(glm::vec3 P0, glm::vec3 P1, glm::vec3 P2, float t);

  /// (1, 0, 20) gives 1.0*0*20.
  static std::string Vector3ToString(glm::vec3 vec);
  /// Reads the form Vector3ToString writes; the zero vector (warning) for anything else.
  static glm::vec3 StringToVector3(std::string_view str);
  /// Reads "(x, y, z)" or "x,y,z"; the empty text gives the zero vector.
  static glm::vec3 ParseVector3(std::string_view str);

  /// 32 lower-case hexadecimal digits.
  static std::string Md5Func(std::string_view source);
  /// A different digest at every call, made from the device's facts, the time and a random number.
  static std::string GetUniqueIdentifier();

 private:
  static inline const std::string d = "天";
  static inline const std::string h = "时";
  static inline const std::string m = "分";
  static inline const std::string s = "秒";
  // Reused by the duration texts; one per thread, so callers on other threads cannot garble them.
  static inline thread_local std::string sb;
  static inline thread_local std::string strBuilder;
};
