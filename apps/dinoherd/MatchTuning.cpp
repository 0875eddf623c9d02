/*
 * Carries a set of optional tuning values between text, JSON and the loaded arena. Text and JSON
 * both pass through Set, which holds the range rules, while InEffect and Apply copy to and from
 * the arena without checking. A value left unset is skipped on the way out, so the arena keeps its
 * own.
 */
#include "dinoherd/MatchTuning.h"

#include <charconv>
#include <cmath>

#include "arena/GameControl.h"
#include "arena/WanderDinasourGenerator.h"
#include "engine/core/Engine.h"

namespace dinoherd {
namespace {
// The same bounds as game.setTuning.
constexpr int kMostWanderers = 100000;
constexpr int kMostMoveSpeed = 1000;
constexpr int kMostIntervalTime = 3600;

// Writes the target only when the value passes, so a refused one leaves the earlier setting alone.
// The upper bound itself is allowed, zero is not.
std::optional<std::string> Positive(double value, int most, std::optional<float>& into, std::string_view name) {
  if (!std::isfinite(value) || value <= 0 || value > most) {
    return std::string(name) + " must be a positive number of at most " + std::to_string(most);
  }
  into = static_cast<float>(value);
  return std::nullopt;
}
}  // namespace

std::optional<std::string> MatchTuning::Set(std::string_view name, double value) {
  if (name == "moveSpeed") return Positive(value, kMostMoveSpeed, moveSpeed, name);
  if (name == "intervalTime") return Positive(value, kMostIntervalTime, intervalTime, name);
  if (name == "maxGenerateCount") {
    // The negated range test also refuses NaN, for which both comparisons are false. It comes
    // before the cast, so the int conversion stays in range; 0 passes, 2.5 does not.
    if (!(value >= 0 && value <= kMostWanderers) || value != std::floor(value)) {
      return "maxGenerateCount must be a whole number from 0 to " + std::to_string(kMostWanderers);
    }
    maxGenerateCount = static_cast<int>(value);
    return std::nullopt;
  }
  if (name == "groupCount") return std::string("the herd count is set with --herds, not as a tuning value");
  return "no tuning value is named \"" + std::string(name) + "\" (moveSpeed, maxGenerateCount, intervalTime)";
}

std::optional<std::string> MatchTuning::SetFromText(std::string_view assignment) {
  // Splits at the first equals sign: "moveSpeed=12" gives the name and "12", while "moveSpeed=1=2"
  // leaves "1=2", which is refused as a number.
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) return "a tuning value is written NAME=VALUE, as moveSpeed=12";
  const std::string_view number = assignment.substr(equals + 1);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Parsing must consume the whole text, so "12x" and an empty value fail. "inf" does parse, and
  // is then refused by the checks in Set.
  if (ec != std::errc() || end != number.data() + number.size()) {
    return std::string(assignment.substr(0, equals)) + " must be a number, not \"" + std::string(number) + "\"";
  }
  return Set(assignment.substr(0, equals), value);
}

// Values whose controller or generator is not in the scene stay unset.
MatchTuning MatchTuning::InEffect(engine::Engine& engine) {
  MatchTuning tuning;
  if (const GameControl* control = GameControl::Instance()) tuning.moveSpeed = control->MoveSpeedInEffect();
  if (const auto* generator = engine.FindObjectOfType<WanderDinasourGenerator>()) {
    tuning.maxGenerateCount = generator->maxGenerateCount;
    tuning.intervalTime = generator->intervalTime;
  }
  return tuning;
}

void MatchTuning::Apply(engine::Engine& engine) const {
  if (GameControl* control = GameControl::Instance(); control && moveSpeed) control->groupMoveSpeed = moveSpeed;
  auto* generator = engine.FindObjectOfType<WanderDinasourGenerator>();
  if (!generator) return;
  if (maxGenerateCount) generator->maxGenerateCount = *maxGenerateCount;
  if (intervalTime) generator->intervalTime = *intervalTime;
}

// Floats widen to double exactly, so FromJson gets back the same float and a round trip compares
// equal.
nlohmann::json MatchTuning::ToJson() const {
  nlohmann::json object = nlohmann::json::object();
  if (moveSpeed) object["moveSpeed"] = *moveSpeed;
  if (maxGenerateCount) object["maxGenerateCount"] = *maxGenerateCount;
  if (intervalTime) object["intervalTime"] = *intervalTime;
  return object;
}

// The first bad entry rejects the whole object, and problem is written only then. An empty object
// is valid and sets nothing.
std::optional<MatchTuning> MatchTuning::FromJson(const nlohmann::json& object, std::string& problem) {
  if (!object.is_object()) {
    problem = "the tuning values are not an object";
    return std::nullopt;
  }
  MatchTuning tuning;
  for (const auto& [name, value] : object.items()) {
    if (!value.is_number()) {
      problem = "tuning value " + name + " is not a number";
      return std::nullopt;
    }
    // Any JSON number is read as a double, so 12.0 is accepted for maxGenerateCount and 12.5 is
    // refused by Set.
    if (auto bad = tuning.Set(name, value.get<double>())) {
      problem = *bad;
      return std::nullopt;
    }
  }
  return tuning;
}

}  // namespace dinoherd
