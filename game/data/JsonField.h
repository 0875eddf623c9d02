#pragma once
// Reading and writing the saved records: keys that are missing keep the record's defaults, unknown keys
// are ignored, enumerations are stored as their numbers and an absent text as null. A value of the
// wrong kind makes the whole text count as damaged.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/io/BoundedJson.h"
#include "engine/log/Log.h"

namespace json_field {

inline void RequireObject(const nlohmann::json& value, const char* what) {
  if (!value.is_object()) throw std::invalid_argument(std::string(what) + " is not a JSON object");
}

/// Saves nest four levels deep; anything far deeper is damage, whatever it holds.
inline constexpr int kMaxDepth = 16;
/// How much of a wrong value an error line shows.
inline constexpr size_t kShownValueBytes = 64;

[[noreturn]] inline void Damaged(const char* key, const nlohmann::json& value, const char* wanted) {
  std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (shown.size() > kShownValueBytes) shown = shown.substr(0, kShownValueBytes) + "...";
  throw std::invalid_argument(std::string(key) + " holds " + shown + ", not " + wanted);
}

/// A whole number of V's range: an integer, or a number with no fraction (12.0); never wrapped or truncated.
template <class V>
V WholeNumber(const nlohmann::json& value, const char* key) {
  using Limits = std::numeric_limits<V>;
  const char* wanted = std::is_signed_v<V> ? "a whole number of 32 bits" : "a whole number of 0 or more";
  if (value.is_number_unsigned()) {
    const auto n = value.get<uint64_t>();
    if (n > static_cast<uint64_t>(Limits::max())) Damaged(key, value, wanted);
    return static_cast<V>(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<int64_t>();
    if (n < static_cast<int64_t>(Limits::min()) || n > static_cast<int64_t>(Limits::max())) Damaged(key, value, wanted);
    return static_cast<V>(n);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Compared as doubles: the range ends of 32-bit types are exact there.
    if (std::isfinite(d) && std::trunc(d) == d && d >= static_cast<double>(Limits::min()) &&
        d <= static_cast<double>(Limits::max())) {
      return static_cast<V>(d);
    }
  }
  Damaged(key, value, wanted);
}

/// The value converted to V after checking its kind and range; a thrown error naming key otherwise.
template <class V>
V Checked(const nlohmann::json& value, const char* key) {
  if constexpr (std::is_same_v<V, bool>) {
    if (!value.is_boolean()) Damaged(key, value, "true or false");
    return value.get<bool>();
  } else if constexpr (std::is_enum_v<V>) {
    if (!value.is_number()) Damaged(key, value, "a value of its enumeration");
    const auto number = WholeNumber<std::underlying_type_t<V>>(value, key);
    // IsKnownValue is declared next to each saved enumeration.
    if (!IsKnownValue(static_cast<V>(number))) Damaged(key, value, "a value of its enumeration");
    return static_cast<V>(number);
  } else if constexpr (std::is_integral_v<V>) {
    if (!value.is_number()) Damaged(key, value, "a whole number");
    return WholeNumber<V>(value, key);
  } else if constexpr (std::is_floating_point_v<V>) {
    if (!value.is_number()) Damaged(key, value, "a number");
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<V>::max())) {
      Damaged(key, value, "a finite number in range");
    }
    return static_cast<V>(d);
  } else {
    return value.template get<V>();  // a record: its own from_json checks its fields
  }
}

template <class V>
void Read(const nlohmann::json& object, const char* key, V& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  field = Checked<V>(*it, key);
}

template <class V>
void Read(const nlohmann::json& object, const char* key, std::vector<V>& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_array()) Damaged(key, *it, "a list");
  std::vector<V> items;
  items.reserve(it->size());
  for (const auto& item : *it) items.push_back(Checked<V>(item, key));
  field = std::move(items);
}

inline void Read(const nlohmann::json& object, const char* key, std::optional<std::string>& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  field = it->is_null() ? std::nullopt : std::optional<std::string>(it->get<std::string>());
}

inline nlohmann::ordered_json TextOrNull(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

/// A float as the number its shortest text shows (0.3f saves as 0.3, not 0.30000001192092896).
inline double FloatValue(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double shown = value;
  std::from_chars(text, end, shown);
  return shown;
}

template <class E>
auto Number(E value) {
  return static_cast<std::underlying_type_t<E>>(value);
}

/// The record in text; nothing (after one error line naming label) when the text is not such a record.
template <class Record>
std::optional<Record> Parse(std::string_view text, std::string_view label) {
  std::string error;
  const auto document = engine::ParseBoundedJson(text, kMaxDepth, error);
  if (!document) {
    engine::Log::Error(std::string(label) + ": " + error);
    return std::nullopt;
  }
  try {
    Record record;
    from_json(*document, record);
    return record;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(label) + ": " + e.what());
    return std::nullopt;
  }
}

/// The record as one line of JSON, keys in the record's field order.
template <class Record>
std::string Dump(const Record& record) {
  nlohmann::ordered_json document;
  to_json(document, record);
  return document.dump();
}

}  // namespace json_field
