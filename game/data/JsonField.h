#pragma once
// Reading and writing the saved records: keys that are missing keep the record's defaults, unknown keys
// are ignored, enumerations are stored as their numbers and an absent text as null. A value of the
// wrong kind makes the whole text count as damaged.
#include <nlohmann/json.hpp>

#include <charconv>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/assets/Resources.h"
#include "engine/log/Log.h"

namespace json_field {

inline void RequireObject(const nlohmann::json& value, const char* what) {
  if (!value.is_object()) throw std::invalid_argument(std::string(what) + " is not a JSON object");
}

template <class V>
void Read(const nlohmann::json& object, const char* key, V& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if constexpr (std::is_enum_v<V>) {
    field = static_cast<V>(it->template get<std::underlying_type_t<V>>());
  } else {
    field = it->template get<V>();
  }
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
  const auto document = engine::ParseJsonText(text, label);
  if (!document) return std::nullopt;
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
