/*
 * Turns the plan's JSON text into the full list of configurations to play. Read checks the keys,
 * reads the tuning axes and herd counts, compares the number of matches with the limit and only
 * then lets Combine build the product. The helpers throw Refused at the first problem, and
 * ParsePlan turns that into an empty result with a reason.
 */
#include "dinoherd-lab/LabPlan.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace dinolab {
namespace {

// Read in the file's own order: the first tuning name changes slowest.
using Json = nlohmann::ordered_json;

// Carries the text meant for the user from any depth of the reading code up to ParsePlan, which
// catches it.
struct Refused {
  std::string text;
};

// A double of 8 would be dumped as "8.0", so whole values go through an integer and give "8",
// while 2.5 stays "2.5". Below 1e15 the cast to int64_t is exact.
std::string ShortNumber(double value) {
  Json number = value;
  if (value == std::floor(value) && std::abs(value) < 1e15) number = static_cast<int64_t>(value);
  return number.dump();
}

const Json& NonEmptyList(const Json& value, const std::string& what) {
  // An empty list must be refused: as an axis it would leave Combine with no configurations at
  // all.
  if (!value.is_array() || value.empty() || value.size() > 100)
    throw Refused{what + " must be a list of 1 to 100 values"};
  return value;
}

int WholeNumber(const Json& value, const std::string& what, int low, int high) {
  // A value written as 3.0 is refused, since JSON reads it as a float. The range is checked in 64
  // bits before narrowing, so 4294967297 is refused and does not wrap to 1.
  if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high) {
    throw Refused{what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  }
  return value.get<int>();
}

std::vector<int> ReadHerds(const Json& plan) {
  if (!plan.contains("herds")) throw Refused{"the plan has no \"herds\""};
  std::vector<int> herds;
  std::set<int> seen;
  for (const Json& value : NonEmptyList(plan["herds"], "\"herds\"")) {
    herds.push_back(WholeNumber(value, "each of \"herds\"", 1, 10));
    // A repeated count would play the same matches twice under one label.
    if (!seen.insert(herds.back()).second) throw Refused{"\"herds\" lists " + std::to_string(herds.back()) + " twice"};
  }
  return herds;
}

using Axis = std::pair<std::string, std::vector<double>>;

std::vector<Axis> ReadTuning(const Json& plan) {
  std::vector<Axis> axes;
  if (!plan.contains("tuning")) return axes;
  if (!plan["tuning"].is_object()) throw Refused{"\"tuning\" must map tuning names to lists of values"};
  for (const auto& [name, values] : plan["tuning"].items()) {
    // The herd count already reaches the game through --herds, so a second source for it is
    // refused.
    if (name == "groupCount") throw Refused{"\"tuning\": the herd count is the plan's \"herds\""};
    // This reference holds only until the next emplace_back, so it must not be kept beyond this
    // pass of the loop.
    Axis& axis = axes.emplace_back(name, std::vector<double>{});
    std::set<double> seen;
    for (const Json& value : NonEmptyList(values, "\"tuning\"." + name)) {
      // A throwaway object on which Set judges the name and the value. Combine can therefore
      // ignore the result of Set later.
      dinoherd::MatchTuning probe;
      if (!value.is_number()) throw Refused{"each of \"tuning\"." + name + " must be a number"};
      if (auto bad = probe.Set(name, value.get<double>())) throw Refused{"\"tuning\": " + *bad};
      if (!seen.insert(value.get<double>()).second) throw Refused{"\"tuning\"." + name + " lists a value twice"};
      axis.second.push_back(value.get<double>());
    }
  }
  return axes;
}

/// Every herd count with every combination of the tuning values, the first axis changing slowest.
std::vector<LabConfiguration> Combine(const std::vector<int>& herds, const std::vector<Axis>& axes) {
  std::vector<LabConfiguration> out;
  for (int h : herds) {
    LabConfiguration base;
    base.herds = h;
    base.label = "herds=" + std::to_string(h);
    // Starts with one configuration, and each axis replaces every entry with one copy per value.
    // For herds 3 with a = [1, 2] and b = [5, 6] the order is a=1 b=5, a=1 b=6, a=2 b=5, a=2 b=6.
    // The values end up in axis order, which the CSV columns and the tuning charts index by
    // position.
    std::vector<LabConfiguration> partial = {base};
    for (const auto& [name, values] : axes) {
      std::vector<LabConfiguration> next;
      for (const LabConfiguration& config : partial) {
        for (double value : values) {
          LabConfiguration more = config;
          more.values.emplace_back(name, value);
          more.tuning.Set(name, value);
          more.label += " " + name + "=" + ShortNumber(value);
          next.push_back(std::move(more));
        }
      }
      partial = std::move(next);
    }
    out.insert(out.end(), partial.begin(), partial.end());
  }
  return out;
}

LabPlan Read(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value, which is no object and so gets
  // the same refusal.
  const Json plan = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!plan.is_object()) throw Refused{"the plan is not a JSON object"};
  // A misspelt key is refused, as ignoring it would quietly play a different plan.
  for (const auto& [key, value] : plan.items()) {
    if (key != "seeds" && key != "firstSeed" && key != "herds" && key != "tuning" && key != "frames") {
      throw Refused{"the plan has an unknown key \"" + key + "\" (seeds, firstSeed, herds, tuning, frames)"};
    }
  }
  LabPlan result;
  if (!plan.contains("seeds")) throw Refused{"the plan has no \"seeds\""};
  result.seeds = WholeNumber(plan["seeds"], "\"seeds\"", 1, kMostLabMatches);
  if (plan.contains("firstSeed")) {
    // The parser stores whole numbers of 0 or more as unsigned, so -1 and 1.5 both fail here.
    if (!plan["firstSeed"].is_number_unsigned()) throw Refused{"\"firstSeed\" must be a whole number of 0 or more"};
    result.firstSeed = plan["firstSeed"].get<uint64_t>();
  }
  if (plan.contains("frames")) result.frames = WholeNumber(plan["frames"], "\"frames\"", 1, 1'000'000);
  const std::vector<Axis> axes = ReadTuning(plan);
  for (const auto& axis : axes) result.tuningNames.push_back(axis.first);
  const std::vector<int> herds = ReadHerds(plan);
  // Counted before Combine builds anything. Three herd counts, one axis of 3 values and 12 seeds
  // make 3 * 3 * 12 = 108 matches.
  int64_t configurations = static_cast<int64_t>(herds.size());
  for (const auto& axis : axes) configurations *= static_cast<int64_t>(axis.second.size());
  if (configurations * result.seeds > kMostLabMatches) {
    throw Refused{"the plan asks for " + std::to_string(configurations * result.seeds) + " matches; at most " +
                  std::to_string(kMostLabMatches)};
  }
  result.configurations = Combine(herds, axes);
  return result;
}

}  // namespace

std::optional<LabPlan> ParsePlan(std::string_view text, std::string& problem) {
  try {
    return Read(text);
  } catch (const Refused& refused) {
    problem = refused.text;
    return std::nullopt;
  }
}

}  // namespace dinolab
