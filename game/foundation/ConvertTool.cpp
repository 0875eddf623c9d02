/*
 * Splits delimited text and reads booleans and vectors from it. The vector functions build on each
 * other: an array is split into pieces, each piece is split into components, and each component is
 * parsed as a float.
 */
#include "foundation/ConvertTool.h"

#include <cctype>

// The pieces are views into text, which must outlive them. "1,,2" gives "1", "" and "2", and empty
// text gives one empty piece.
std::vector<std::string_view> ConvertTool::Split(std::string_view text, char split) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(split, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    // May equal the text's length after a trailing separator; find and substr accept that, and the
    // last piece is then empty.
    start = end + 1;
  }
}

std::string_view ConvertTool::TrimBlanks(std::string_view text) {
  // The cast matters because isspace is undefined for negative char values.
  const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<bool> ConvertTool::ParseBool(std::string_view text) {
  text = TrimBlanks(text);
  const auto equalsIgnoringCase = [text](std::string_view word) {
    // Only the text's letters are lowered, so the words must be given in lower case. Lengths must
    // match too: " TRUE " is true after trimming, "tru" is nothing.
    return std::equal(text.begin(), text.end(), word.begin(), word.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  };
  if (equalsIgnoringCase("true")) return true;
  if (equalsIgnoringCase("false")) return false;
  return std::nullopt;
}

std::optional<glm::vec3> ConvertTool::PiecesToVector3(const std::vector<std::string_view>& pieces) {
  // Pieces after the third are ignored.
  if (pieces.size() < 3) return std::nullopt;
  glm::vec3 vector(0.0f);
  for (int i = 0; i < 3; ++i) {
    const auto component = ParseNumber<float>(pieces[static_cast<size_t>(i)]);
    if (!component) return std::nullopt;
    vector[i] = *component;
  }
  return vector;
}

glm::vec3 ConvertTool::StringToVector3(std::string_view str, char split, bool haveBrackets) {
  std::string_view inner = str;
  // Drops the first and last characters without looking at them: "(1,2,3)" becomes "1,2,3", but a
  // bare "1,2,3" becomes ",2," and yields the zero vector.
  if (haveBrackets) inner = inner.size() >= 2 ? inner.substr(1, inner.size() - 2) : std::string_view();
  if (const auto vector = PiecesToVector3(Split(inner, split))) return *vector;
  engine::Log::Warning("ConvertTool: \"" + std::string(str) + "\" is not a vector");
  return glm::vec3(0.0f);
}

std::vector<glm::vec3> ConvertTool::StringToVector3Array(std::string_view str, char split, char vectorSplit) {
  std::vector<glm::vec3> vectors;
  // Without this, the one empty piece from Split would add a zero vector.
  if (str.empty()) return vectors;
  // A piece that fails still adds a zero vector, so positions match the text. The two separators
  // must differ, as in "(1,2,3);(4,5,6)".
  for (const std::string_view piece : Split(str, split)) vectors.push_back(StringToVector3(piece, vectorSplit, true));
  return vectors;
}
