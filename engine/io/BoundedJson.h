#pragma once
// Reading JSON from files anyone could have written (saves, preferences): the nesting is capped, so a
// file of a million brackets is refused as damaged instead of growing a tree that a later recursive
// walk (dump, copy, compare) would overflow the stack on.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The document in text when it is JSON whose arrays and objects nest at most maxDepth deep (a flat
/// object is depth 1); nothing otherwise, with the reason in error.
std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, int maxDepth, std::string& error);

}  // namespace engine
