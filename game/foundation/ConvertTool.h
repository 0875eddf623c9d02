#pragma once
// Conversions between delimited text and arrays, lists, sets and vectors.
// Lists and arrays are both std::vector; "no array" is the empty vector.
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/log/Log.h"

/// The value names of an enumeration that is parsed from or written as text. Specialise with
/// `static constexpr std::array<std::pair<std::string_view, E>, N> values{{{"Name", E::Name}, ...}};`
template <class E>
struct EnumNames;

class ConvertTool {
 public:
  /// The pieces of text between separators, empty pieces included.
  static std::vector<std::string_view> Split(std::string_view text, char split);

  /// The text as a T (numbers in plain decimal, blanks around allowed; bool as true/false in any case;
  /// an enumeration by value name or number); nothing when it is not one.
  template <class T>
  static std::optional<T> ChangeType(std::string_view text);
  /// The value's text form: numbers in their shortest decimal text, bool as True/False, an enumeration by name.
  template <class T>
  static std::string ToText(const T& value);

  template <class T>
  static std::vector<T> StringToAnyTypeArray(std::string_view str, char split);
  template <class T>
  static std::vector<T> StringToAnyTypeList(std::string_view str, char split) {
    return StringToAnyTypeArray<T>(str, split);
  }
  template <class T>
  static std::vector<T> StringToAnyEnumList(std::string_view str, char split) {
    static_assert(std::is_enum_v<T>, "StringToAnyEnumList parses enumerations");
    return StringToAnyTypeArray<T>(str, split);
  }
  template <class T>
  static std::unordered_set<T> StringToAnyTypeHash(std::string_view str, char split) {
    auto items = StringToAnyTypeArray<T>(str, split);
    return std::unordered_set<T>(items.begin(), items.end());
  }

  template <class T>
  static std::string AnyTypeArrayToString(const std::vector<T>& tArray, std::string_view split);
  template <class T>
  static std::string AnyTypeListToString(const std::vector<T>& tList, std::string_view split) {
    return AnyTypeArrayToString(tList, split);
  }
  template <class T>
  static std::vector<std::string> AnyTypeArrayToStringArray(const std::vector<T>& tArray);
  template <class T>
  static std::vector<T> AnyTypeArrayToList(const std::vector<T>& tArray) {
    return tArray;
  }
  template <class T>
  static std::vector<T> AnyTypeArrayAddItem(const std::vector<T>& array, const T& newItem);
  template <class T>
  static bool AnyTypeArrayContainItem(const std::vector<T>& array, const T& item) {
    return std::find(array.begin(), array.end(), item) != array.end();
  }
  /// A copy without the first item equal to oldItem.
  template <class T>
  static std::vector<T> AnyTypeArrayRemoveItem(const std::vector<T>& array, const T& oldItem);
  /// A copy without the item at index; an index outside the array gives an unchanged copy (warning).
  template <class T>
  static std::vector<T> AnyTypeArrayRemoveItemByIndex(const std::vector<T>& array, int index);
  /// Removes the first item equal to oldItem.
  template <class T>
  static void AnyTypeListRemoveItem(std::vector<T>& list, const T& oldItem);

  /// Three floats between split characters, optionally inside one leading and one trailing bracket;
  /// the zero vector (warning) when the text holds no three numbers.
  static glm::vec3 StringToVector3(std::string_view str, char split, bool haveBrackets);
  /// One vector per piece between split characters, each read by StringToVector3(piece, vectorSplit, true).
  static std::vector<glm::vec3> StringToVector3Array(std::string_view str, char split, char vectorSplit);

  /// The first three pieces as floats; nothing when there are fewer or one is not a number.
  static std::optional<glm::vec3> PiecesToVector3(const std::vector<std::string_view>& pieces);

 private:
  static std::string_view TrimBlanks(std::string_view text);
  static std::optional<bool> ParseBool(std::string_view text);
  template <class T>
  static std::optional<T> ParseNumber(std::string_view text);
};

template <class T>
std::optional<T> ConvertTool::ParseNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

template <class T>
std::optional<T> ConvertTool::ChangeType(std::string_view text) {
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(text);
  } else if constexpr (std::is_same_v<T, bool>) {
    return ParseBool(text);
  } else if constexpr (std::is_enum_v<T>) {
    const std::string_view name = TrimBlanks(text);
    for (const auto& [valueName, value] : EnumNames<T>::values) {
      if (valueName == name) return value;
    }
    if (const auto number = ParseNumber<std::underlying_type_t<T>>(name)) return static_cast<T>(*number);
    return std::nullopt;
  } else {
    static_assert(std::is_arithmetic_v<T>, "ChangeType converts to text, bool, numbers and enumerations");
    return ParseNumber<T>(text);
  }
}

template <class T>
std::string ConvertTool::ToText(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_enum_v<T>) {
    for (const auto& [valueName, named] : EnumNames<T>::values) {
      if (named == value) return std::string(valueName);
    }
    return std::to_string(static_cast<std::underlying_type_t<T>>(value));
  } else {
    static_assert(std::is_arithmetic_v<T>, "ToText writes text, bool, numbers and enumerations");
    std::array<char, 64> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string(buffer.data(), end);
  }
}

template <class T>
std::vector<T> ConvertTool::StringToAnyTypeArray(std::string_view str, char split) {
  std::vector<T> items;
  if (str.empty()) return items;
  for (const std::string_view piece : Split(str, split)) {
    auto item = ChangeType<T>(piece);
    if (!item) {
      engine::Log::Warning("ConvertTool: \"" + std::string(piece) + "\" in \"" + std::string(str) +
                           "\" does not convert; no items read");
      return {};
    }
    items.push_back(std::move(*item));
  }
  return items;
}

template <class T>
std::string ConvertTool::AnyTypeArrayToString(const std::vector<T>& tArray, std::string_view split) {
  std::string text;
  for (size_t i = 0; i < tArray.size(); ++i) {
    if (i > 0) text += split;
    text += ToText(tArray[i]);
  }
  return text;
}

template <class T>
std::vector<std::string> ConvertTool::AnyTypeArrayToStringArray(const std::vector<T>& tArray) {
  std::vector<std::string> texts;
  texts.reserve(tArray.size());
  for (const auto& item : tArray) texts.push_back(ToText(item));
  return texts;
}

template <class T>
std::vector<T> ConvertTool::AnyTypeArrayAddItem(const std::vector<T>& array, const T& newItem) {
  std::vector<T> copy = array;
  copy.push_back(newItem);
  return copy;
}

template <class T>
std::vector<T> ConvertTool::AnyTypeArrayRemoveItem(const std::vector<T>& array, const T& oldItem) {
  std::vector<T> copy = array;
  AnyTypeListRemoveItem(copy, oldItem);
  return copy;
}

template <class T>
std::vector<T> ConvertTool::AnyTypeArrayRemoveItemByIndex(const std::vector<T>& array, int index) {
  std::vector<T> copy = array;
  if (index < 0 || static_cast<size_t>(index) >= copy.size()) {
    engine::Log::Warning("ConvertTool: index " + std::to_string(index) + " is outside an array of " +
                         std::to_string(copy.size()));
    return copy;
  }
  copy.erase(copy.begin() + index);
  return copy;
}

template <class T>
void ConvertTool::AnyTypeListRemoveItem(std::vector<T>& list, const T& oldItem) {
  const auto it = std::find(list.begin(), list.end(), oldItem);
  if (it != list.end()) list.erase(it);
}
