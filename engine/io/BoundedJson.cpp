#include "engine/io/BoundedJson.h"

namespace engine {
namespace {
struct TooDeep {};
}  // namespace

std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, int maxDepth, std::string& error) {
  using Event = nlohmann::json::parse_event_t;
  // depth counts the containers already open around the one that starts.
  const auto guard = [maxDepth](int depth, Event event, const nlohmann::json&) {
    if ((event == Event::object_start || event == Event::array_start) && depth >= maxDepth) throw TooDeep{};
    return true;
  };
  try {
    return nlohmann::json::parse(text, guard);
  } catch (const TooDeep&) {
    error = "nested deeper than " + std::to_string(maxDepth) + " levels";
  } catch (const nlohmann::json::parse_error& e) {
    error = "not valid JSON at byte " + std::to_string(e.byte) + ": " + e.what();
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double is refused after the syntax is fine, without a byte position.
    error = std::string("not valid JSON: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace engine
