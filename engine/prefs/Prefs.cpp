/*
 * Keeps preferences in a map that mirrors one flat JSON file: the constructor loads it, the
 * getters read only the map, and the setters and deletions change the map and then rewrite the
 * whole file. Damaged content is set aside and leaves the map empty. A value keeps its type, text
 * or integer, and is not converted from one to the other.
 */
#include "engine/prefs/Prefs.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/io/AtomicFile.h"
#include "engine/io/BoundedJson.h"
#include "engine/log/Log.h"

namespace engine {

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void Prefs::Load() {
  RemoveLeftoverTemporaries(file_);
  std::error_code ec;
  // The error_code form does not throw; a missing file simply means an empty store.
  if (!std::filesystem::exists(file_, ec)) return;
  std::string text;
  std::string error;
  if (!ReadWholeFile(file_, text, &error)) {
    Log::Error("preferences not read: " + error);
    return;
  }
  // The store writes one flat object; far deeper nesting is damage.
  const auto doc = ParseBoundedJson(text, 16, error);
  if (!doc || !doc->is_object()) {
    KeepDamagedAside(doc ? "is not a JSON object" : "is " + error);
    return;
  }
  for (const auto& [key, value] : doc->items()) {
    if (value.is_string()) {
      values_[key] = value.get<std::string>();
    } else if (value.is_number_integer()) {
      // Read wide and range-checked: a number that does not fit an int is damage, never wrapped.
      const bool tooLarge = value.is_number_unsigned() && value.get<uint64_t>() > std::numeric_limits<int>::max();
      // An unsigned value is ruled out before the signed read: 18446744073709551615 would come
      // back as -1 and pass the range test below.
      const auto number = tooLarge ? std::optional<int64_t>() : value.get<int64_t>();
      if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
        // Keys read earlier in the loop are dropped too, so the store is never left half loaded.
        values_.clear();
        KeepDamagedAside("holds " + key + " = " + value.dump() + ", which does not fit a 32-bit integer");
        return;
      }
      values_[key] = static_cast<int>(*number);
    } else {
      Log::Warning("preference " + key + " ignored: neither text nor integer");
    }
  }
}

// reason is the rest of a sentence that starts with the file's name, such as "is not a JSON
// object".
void Prefs::KeepDamagedAside(const std::string& reason) {
  const auto aside = KeepAside(file_);
  Log::Error("preferences file " + file_.string() + " " + reason + "; kept as " + aside.string());
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(fallback);
}

int Prefs::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

// True for either type, so GetInt can still return its fallback for a key that is held as text.
bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::SetString(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
  Save();
}

void Prefs::SetInt(std::string_view key, int value) {
  values_[std::string(key)] = value;
  Save();
}

void Prefs::DeleteKey(std::string_view key) {
  // An absent key causes no write.
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    Save();
  }
}

void Prefs::DeleteAll() {
  values_.clear();
  Save();
}

bool Prefs::Save() const {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& entry : values_) {
    std::visit([&doc, &entry](const auto& v) { doc[entry.first] = v; }, entry.second);
  }
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::string error;
  if (!WriteFileAtomically(file_, doc.dump(2) + "\n", &error)) {
    Log::Error("preferences not saved: " + error);
    return false;
  }
  return true;
}

}  // namespace engine
