#pragma once
// The match's tuning values that scripts may change (the herd count aside, which --herds sets):
// set from the command line, read back as in effect for a recording, set again by its replay.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace dinoherd {

struct MatchTuning {
  std::optional<float> moveSpeed;
  std::optional<int> maxGenerateCount;
  std::optional<float> intervalTime;

  bool operator==(const MatchTuning&) const = default;

  /// Sets the named value under the rules of game.setTuning; the problem in a person's words otherwise.
  std::optional<std::string> Set(std::string_view name, double value);
  /// Reads "name=value"; the problem otherwise.
  std::optional<std::string> SetFromText(std::string_view assignment);

  /// The values in effect in the loaded arena.
  static MatchTuning InEffect(engine::Engine& engine);
  /// Puts the set values into the loaded arena, for the matches prepared from then on.
  void Apply(engine::Engine& engine) const;

  /// An object of the set values, by name.
  nlohmann::json ToJson() const;
  /// The values of such an object; the problem when a name or value is not one Set takes.
  static std::optional<MatchTuning> FromJson(const nlohmann::json& object, std::string& problem);
};

}  // namespace dinoherd
