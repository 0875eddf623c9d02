#pragma once
// The key-value preference store: text and integer values kept in one JSON file in the data folder.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Prefs {
 public:
  /// Reads file if it exists; a file that does not parse, or holds an integer that does not fit an int,
  /// is kept aside and the store starts empty.
  explicit Prefs(std::filesystem::path file);

  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  int GetInt(std::string_view key, int fallback = 0) const;
  bool HasKey(std::string_view key) const;
  /// Each change is written at once (atomically), so a crash loses nothing.
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  bool Save() const;

 private:
  using Value = std::variant<std::string, int>;
  void Load();
  void KeepDamagedAside(const std::string& reason);

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
