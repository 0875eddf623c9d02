/*
 * Gathers the game's helpers for display texts, time stamps, transform trees, vector texts and MD5
 * identifiers. Time conversions count ticks from the local 1970 epoch, and AfterEpoch guards the
 * integer ones against overflow. Several duration texts are built in the shared sb or strBuilder,
 * which each method clears before use, so these methods must not run at the same time on different
 * threads. The tree helpers recurse through the children, and most accept a null transform
 * quietly.
 */
#include "foundation/Util.h"

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/io/DeviceInfo.h"
#include "engine/log/Log.h"
#include "foundation/ConvertTool.h"
#include "foundation/GameRoot.h"

namespace {

using Wide = Decimal::Wide;

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerDay = 86400;

struct Duration {
  int days, hours, minutes, seconds;
};

// Hours, minutes and seconds are what remains after the larger unit: 90061 gives 1 day, 1 hour, 1
// minute and 1 second. Negative input gives parts that are negative or zero.
Duration PartsOf(int sec) {
  return {sec / kSecondsPerDay, sec / kSecondsPerHour % 24, sec / kSecondsPerMinute % 60, sec % kSecondsPerMinute};
}

// Zero-filled to two digits, the sign in front, as the duration texts print negative parts.
std::string TwoDigits(int64_t value) {
  // Negated as an unsigned number, because the smallest int64_t has no positive counterpart. -5
  // gives "-05".
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2) digits.insert(0, "0");
  return value < 0 ? "-" + digits : digits;
}

int64_t SaturatingInt64(double value) {
  if (std::isnan(value)) return 0;
  // Slightly below 2^63, about 9.223e18, beyond which the cast would be undefined. Values from
  // 9.2e18 up already become the maximum.
  constexpr double kLimit = 9.2e18;
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

int SaturatingInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The local epoch moved by count units of unitTicks; the epoch itself (warning) when that leaves the calendar.
DateTime AfterEpoch(int64_t count, int64_t unitTicks) {
  const DateTime epoch = DateTime::LocalEpoch();
  int64_t offset = 0;
  int64_t ticks = 0;
  // Both steps are checked before the result is used: the product can overflow by itself, and so
  // can its sum with the epoch. A negative total would lie before year 1.
  if (__builtin_mul_overflow(count, unitTicks, &offset) || __builtin_add_overflow(epoch.ticks, offset, &ticks) ||
      ticks < 0) {
    engine::Log::Warning("time stamp " + std::to_string(count) + " is outside the calendar");
    return epoch;
  }
  return DateTime{ticks};
}

std::string ShortestText(float value) {
  std::array<char, 32> buffer{};
  // Without a format, to_chars writes the fewest digits that read back as the same float, so 0.1f
  // gives "0.1" and not its longer binary expansion.
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

std::string FixedText(double value, int decimals) {
  std::array<char, 512> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
  return buffer.data();
}

// number / 10^exponent to two places, halves rounded away from zero as decimals round.
std::string DividedToTwoPlaces(const Decimal& number, int exponent) {
  // Dividing by two powers fewer leaves hundredths. For 1005 and exponent 3 the divisor is 10,
  // giving 100 remainder 5; twice 5 reaches 10, so it rounds up to 101 and prints "1.01". The
  // scale and exponent together must be at least 2.
  const Wide divisor = Decimal::PowerOfTen(number.Scale() + exponent - 2);
  const Wide magnitude = number.Mantissa() < 0 ? -number.Mantissa() : number.Mantissa();
  Wide hundredths = magnitude / divisor;
  if (2 * (magnitude % divisor) >= divisor) ++hundredths;
  const std::string sign = number.Mantissa() < 0 ? "-" : "";
  return sign + Decimal::WideToString(hundredths / 100) + "." + TwoDigits(static_cast<int64_t>(hundredths % 100));
}

bool IsGreaterThanPowerOfTen(const Decimal& number, int exponent) {
  const Wide whole = number.IntegerPart();
  const Wide threshold = Decimal::PowerOfTen(exponent);
  // IntegerPart drops the fraction, so 1000.5 would look equal to 1000 without the second test.
  return whole > threshold || (whole == threshold && number.HasFraction());
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. from must not be empty, since an empty text is found at every position.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool ContainsHull(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("hull") != std::string::npos;
}

glm::vec3 VectorOrZero(const std::vector<std::string_view>& pieces, std::string_view text) {
  if (const auto vector = ConvertTool::PiecesToVector3(pieces)) return *vector;
  engine::Log::Warning("\"" + std::string(text) + "\" is not a vector");
  return glm::vec3(0.0f);
}

}  // namespace

std::string Util::Format(const Decimal& number) {
  static constexpr std::pair<int, const char*> kSuffixes[] = {
      {27, "ae"}, {24, "ad"}, {21, "ac"}, {18, "ab"}, {15, "aa"}, {12, "t"}, {9, "b"}, {6, "m"}, {3, "k"}};
  for (const auto& [exponent, suffix] : kSuffixes) {
    // The largest suffix is tried first and the value must exceed its power: 1000 stays "1000"
    // while 1001 becomes "1.00k". The suffix is chosen before rounding, so 999999 gives
    // "1000.00k". Negative numbers exceed no power and end up as plain whole numbers.
    if (IsGreaterThanPowerOfTen(number, exponent)) return DividedToTwoPlaces(number, exponent) + suffix;
  }
  return Decimal::WideToString(number.IntegerPart());
}

std::string Util::DistanceFormat(float distance) {
  // Below 1000 the number keeps its own decimals, as in "999.5M"; from there on it is divided and
  // fixed to two, so 1500 gives "1.50KM".
  if (distance < 1000) return ShortestText(distance) + "M";
  return FixedText(distance / 1000.0f, 2) + "KM";
}

std::string Util::SecondsToTimeStr(int sec) {
  // Hours are not split into days: 90061 gives "25:01:01". At zero hours they are left out, so 125
  // gives "02:05".
  const int hours = sec / kSecondsPerHour;
  const std::string minutesAndSeconds =
      TwoDigits(sec % kSecondsPerHour / kSecondsPerMinute) + ":" + TwoDigits(sec % kSecondsPerMinute);
  return hours == 0 ? minutesAndSeconds : TwoDigits(hours) + ":" + minutesAndSeconds;
}

std::string Util::SecondsToMinutes(int sec) {
  const Duration parts = PartsOf(sec);
  sb.clear();
  // Minutes start again at each hour and the hours are not shown: 3725 gives "02:05", where
  // Seconds2Minute gives "62:05".
  sb += TwoDigits(parts.minutes);
  sb += ':';
  sb += TwoDigits(parts.seconds);
  return sb;
}

std::string Util::Seconds2Minute(float sec) {
  const int whole = SaturatingInt(sec);
  return TwoDigits(whole / kSecondsPerMinute) + ":" + TwoDigits(whole % kSecondsPerMinute);
}

std::string Util::SecondsToTimeChineseLong(int sec) {
  const Duration parts = PartsOf(sec);
  sb.clear();
  if (parts.days > 0) sb += std::to_string(parts.days) + d;
  // Once days are shown, hours follow even at 0, so no unit is skipped in the middle. Minutes and
  // seconds are always written.
  if (parts.days > 0 || parts.hours > 0) sb += std::to_string(parts.hours) + h;
  sb += std::to_string(parts.minutes) + m;
  sb += std::to_string(parts.seconds) + s;
  return sb;
}

std::string Util::SecondsToTimeChineseDay(int sec) {
  const Duration parts = PartsOf(sec);
  strBuilder.clear();
  // Shows two neighbouring units, starting from the largest that applies, and drops the rest
  // without rounding: 90061 shows 1 day and 1 hour, 3725 shows 1 hour and 2 minutes, 59 shows 0
  // minutes and 59 seconds.
  if (parts.days > 0) {
    strBuilder += std::to_string(parts.days) + d + std::to_string(parts.hours) + h;
  } else if (parts.hours == 0) {
    strBuilder += std::to_string(parts.minutes) + m + std::to_string(parts.seconds) + s;
  } else {
    strBuilder += std::to_string(parts.hours) + h + std::to_string(parts.minutes) + m;
  }
  return strBuilder;
}

std::string Util::Seconds2Hour(int sec) {
  const Duration parts = PartsOf(sec);
  strBuilder.clear();
  // Whole days are dropped, since the hours are those left after days: 90061 shows 1 hour and 1
  // minute.
  strBuilder += std::to_string(parts.hours) + hourStr + std::to_string(parts.minutes) + minStr;
  return strBuilder;
}

DateTime Util::MilliSecTimeStampToDateTime(int64_t timeStamp) {
  // A millisecond is 10,000 ticks, so a stamp of 1500 lands 15,000,000 ticks, or 1.5 seconds,
  // after the epoch.
  return AfterEpoch(timeStamp, DateTime::kTicksPerSecond / 1000);
}

std::optional<DateTime> Util::MilliSecTimeStampToDateTime(std::string_view strTimeStamp) {
  int64_t timeStamp = 0;
  const auto [end, error] = std::from_chars(strTimeStamp.data(), strTimeStamp.data() + strTimeStamp.size(), timeStamp);
  // The number must fill the whole text: a leading space or "+", a trailing character or a value
  // too large for int64_t gives nothing. A readable number outside the calendar gives the epoch
  // instead.
  if (error != std::errc() || end != strTimeStamp.data() + strTimeStamp.size()) {
    engine::Log::Warning("\"" + std::string(strTimeStamp) + "\" is not a millisecond time stamp");
    return std::nullopt;
  }
  return MilliSecTimeStampToDateTime(timeStamp);
}

DateTime Util::TimeStamp2DateTime(int64_t timeStamp) {
  const std::string text = std::to_string(timeStamp);
  if (text.size() > 10) {
    // A longer positive stamp is cut to its first ten digits, which turns the milliseconds
    // 1700000000123 into the seconds 1700000000.
    std::from_chars(text.data(), text.data() + 10, timeStamp);
    engine::Log::Warning("<color=#FF0000>Error Num! </color>");
  }
  return AfterEpoch(timeStamp, DateTime::kTicksPerSecond);
}

DateTime Util::TimeStamp2DateTime(double timeStamp) {
  if (!std::isfinite(timeStamp)) {
    engine::Log::Warning("time stamp is not a number");
    return DateTime::LocalEpoch();
  }
  const std::string wholeText = FixedText(std::trunc(timeStamp), 0);
  if (wholeText.size() > 10) {
    // Cutting the text also loses the fraction, while a stamp short enough to skip this keeps it:
    // 1.5 moves the epoch by 15,000,000 ticks. With ten characters at most, the tick product below
    // stays far inside int64_t.
    timeStamp = std::strtod(wholeText.substr(0, 10).c_str(), nullptr);
    engine::Log::Warning("<c=#FF0000>Error Num! </c>");
  }
  return DateTime{DateTime::LocalEpoch().ticks + std::llround(timeStamp * DateTime::kTicksPerSecond)};
}

int64_t Util::DateTime2TimeStamp(DateTime time) { return Tick2TimeStamp(time.ticks); }

// Subtracts the same local epoch the conversions add, so whole seconds come back unchanged while
// the time zone setting stays the same. The division truncates toward zero: 1.5 seconds before the
// epoch gives -1.
int64_t Util::Tick2TimeStamp(int64_t tick) { return (tick - DateTime::LocalEpoch().ticks) / DateTime::kTicksPerSecond; }

int64_t Util::SystemSecondToTicks(double second) { return SaturatingInt64(second * DateTime::kTicksPerSecond); }

bool Util::IsInSameWeek(DateTime start, DateTime end) {
  const double days = static_cast<double>(end.ticks - start.ticks) / DateTime::kTicksPerDay;
  if (days >= 7) return false;
  return days < end.IsoWeekday();
}

// Measures display width, not characters: ASCII counts 1 except "?", which counts 2, and any other
// character counts 2 once, at its lead byte. "a?é" gives 1 + 2 + 2 = 5.
int Util::GetStrLength(std::string_view str) {
  int width = 0;
  for (const char c : str) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      width += c == '?' ? 2 : 1;
    } else if ((byte & 0xC0) != 0x80) {
      width += 2;  // the lead byte of a character outside ASCII
    }
  }
  return width;
}

void Util::ChangeLayer(engine::Transform* T, int layer) {
  if (!T) return;
  T->gameObject().layer = layer;
  for (engine::Transform* child : T->Children()) ChangeLayer(child, layer);
}

// Sets the layers of everything below the given transform but not its own. A child named "Mass"
// goes to the layer of that name unless its direct parent's name contains "hull" in any letter
// case; the objects below such a child get the passed layer again.
void Util::ChangeClashObjLayer(engine::Transform* T, int layer) {
  if (!T) return;
  const bool hull = ContainsHull(T->gameObject().name);
  for (engine::Transform* child : T->Children()) {
    if (child->gameObject().name == "Mass" && !hull) {
      const int massLayer = T->gameObject().engine().layers().NameToLayer("Mass");
      if (massLayer < 0) {
        engine::Log::Error("layer Mass is not defined; " + child->gameObject().name + " keeps its layer");
      } else {
        child->gameObject().layer = massLayer;
      }
    } else {
      child->gameObject().layer = layer;
    }
    ChangeClashObjLayer(child, layer);
  }
}

void Util::DoForAllChild(engine::Transform* parent, const std::function<void(engine::Transform*)>& a) {
  if (!parent) {
    engine::Log::Error("Parent Is null!");
    return;
  }
  // The callback may re-parent children; walk the list as it was.
  const std::vector<engine::Transform*> children = parent->Children();
  // The callback runs before the descent, so children it adds under the current child are visited
  // too, and the starting transform itself is not passed to it. The copied list holds plain
  // pointers, so the callback must not free a transform still to be visited.
  for (engine::Transform* child : children) {
    if (a) a(child);
    DoForAllChild(child, a);
  }
}

engine::Transform* Util::GetTransform(engine::Transform* parent, std::string_view childName) {
  if (!parent) return nullptr;
  if (parent->gameObject().name == childName) return parent;
  for (engine::Transform* child : parent->Children()) {
    // Searches depth first, the start included, so a deep match under an earlier child wins over a
    // shallow one under a later child.
    if (engine::Transform* found = GetTransform(child, childName)) return found;
  }
  return nullptr;
}

glm::vec3 Util::BezierCurve(glm::vec3 P0, glm::vec3 P1, glm::vec3 P2, float t) {
  const float u = 1.0f - t;
  // The weights add up to 1: at t = 0 the point is P0, at t = 1 it is P2, and at 0.5 it is a
  // quarter of each end plus half of P1. t is not clamped, so values outside 0 to 1 run past the
  // ends.
  return u * u * P0 + 2.0f * t * u * P1 + t * t * P2;
}

std::string Util::Vector3ToString(glm::vec3 vec) {
  std::string text = "(" + FixedText(vec.x, 1) + ", " + FixedText(vec.y, 1) + ", " + FixedText(vec.z, 1) + ")";
  ReplaceAll(text, ",", "*");
  ReplaceAll(text, "(", "");
  ReplaceAll(text, ")", "");
  // Shortens zeros and round tens without changing the value: (10.0, 2.5, 0.0) ends up as
  // "10*2.5*0", while 1.0 stays "1.0". Only one decimal survives, so reading the text back with
  // StringToVector3 gives rounded values.
  ReplaceAll(text, "0.0", "0");
  ReplaceAll(text, " ", "");
  return text;
}

glm::vec3 Util::StringToVector3(std::string_view str) { return VectorOrZero(ConvertTool::Split(str, '*'), str); }

glm::vec3 Util::ParseVector3(std::string_view str) {
  // Empty text gives the zero vector without a warning; other text that is no vector also gives
  // zero, but VectorOrZero logs it.
  if (str.empty()) return glm::vec3(0.0f);
  std::string bare(str);
  ReplaceAll(bare, "(", "");
  ReplaceAll(bare, ")", "");
  return VectorOrZero(ConvertTool::Split(bare, ','), str);
}

std::string Util::Md5Func(std::string_view source) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(source.data(), source.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
    engine::Log::Error("MD5 is not available");
    return {};
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high half of the byte comes first, so 0x3F is written "3f". The 16 digest bytes make 32
    // characters.
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

std::string Util::GetUniqueIdentifier() {
  // Not the engine's seeded source: an identifier must not replay with a match seed, nor shift its draws.
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> draw(1, 999999);
  engine::DeviceInfo& device = GameRoot::Current().engine().device();
  // The clock ticks and the random draw set apart calls made on the same device, whose own values
  // stay the same. The result is empty if MD5 fails.
  return Md5Func(std::to_string(device.GraphicsDeviceId()) + device.DeviceName() + device.UniqueIdentifier() +
                 std::to_string(DateTime::Now().ticks) + std::to_string(draw(generator)));
}
