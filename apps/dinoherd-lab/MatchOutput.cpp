/*
 * Reads the result of one match out of the game's printed text. ReadMatchOutput finds the match
 * line, and ReadLine takes it apart with Split, Number and ReadHerd. Any part that does not fit
 * throws Unreadable, so a caller gets either a fully checked outcome or a problem text, not a
 * half-filled result.
 */
#include "dinoherd-lab/MatchOutput.h"

#include <charconv>

namespace dinolab {
namespace {

// Holds no text, since ReadMatchOutput quotes the whole line in its message.
struct Unreadable {};

// Keeps empty parts, so n separators give n + 1 parts. The parts are views into text, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + separator.size();
  }
}

template <class N>
N Number(std::string_view word) {
  N value{};
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be used up: "21x", " 21" and an empty word are all refused.
  if (ec != std::errc() || end != word.data() + word.size()) throw Unreadable{};
  return value;
}

// "player 21 alive" or "rival3 Some Name 56 eliminated": the last two words are the size and the state.
HerdOutcome ReadHerd(std::string_view part) {
  // Searching from the right allows spaces in names: "rival3 Some Name 56 eliminated" gives the
  // state, then 56 from what remains.
  const size_t stateAt = part.rfind(' ');
  if (stateAt == std::string_view::npos) throw Unreadable{};
  const std::string_view state = part.substr(stateAt + 1);
  if (state != "alive" && state != "eliminated") throw Unreadable{};
  const std::string_view rest = part.substr(0, stateAt);
  const size_t sizeAt = rest.rfind(' ');
  if (sizeAt == std::string_view::npos) throw Unreadable{};
  return {Number<int>(rest.substr(sizeAt + 1)), state == "eliminated"};
}

MatchOutcome ReadLine(std::string_view line) {
  // match 1 (ENDING, SECONDS s): rank R/N; player ...; rival1 ...
  const size_t open = line.find('('), close = line.find(" s): ");
  // The last comma before the closing mark, so an ending may itself contain ", ". In "match 1
  // (won, 42.5 s): rank 2/3; ..." the ending is "won" and the seconds are 42.5.
  const size_t comma = line.rfind(", ", close);
  if (open == std::string_view::npos || close == std::string_view::npos || comma == std::string_view::npos ||
      comma < open) {
    throw Unreadable{};
  }
  MatchOutcome outcome;
  outcome.ending = std::string(line.substr(open + 1, comma - open - 1));
  outcome.seconds = Number<double>(line.substr(comma + 2, close - comma - 2));
  // 5 is the length of " s): ", so the text starts at "rank ".
  const std::vector<std::string_view> parts = Split(line.substr(close + 5), "; ");
  if (parts.size() < 2 || !parts[0].starts_with("rank ")) throw Unreadable{};
  const std::vector<std::string_view> rank = Split(parts[0].substr(5), "/");
  if (rank.size() != 2) throw Unreadable{};
  outcome.rank = Number<int>(rank[0]);
  const int herds = Number<int>(rank[1]);
  // One part for the rank and one per herd: "rank 2/3" needs four parts, the player's first.
  if (!parts[1].starts_with("player ") || static_cast<int>(parts.size()) != herds + 1) throw Unreadable{};
  for (size_t i = 1; i < parts.size(); ++i) outcome.herds.push_back(ReadHerd(parts[i]));
  // RankChart uses the rank as an index, so it must lie within the herd count.
  if (outcome.rank < 1 || outcome.rank > herds) throw Unreadable{};
  return outcome;
}

}  // namespace

int MatchOutcome::Eliminations() const {
  int count = 0;
  for (const HerdOutcome& herd : herds) count += herd.eliminated ? 1 : 0;
  return count;
}

std::optional<MatchOutcome> ReadMatchOutput(std::string_view output, std::string& problem) {
  for (std::string_view line : Split(output, "\n")) {
    // The first line with this beginning decides; if it cannot be read, later lines are not tried.
    if (!line.starts_with("match 1 (")) continue;
    try {
      return ReadLine(line);
    } catch (const Unreadable&) {
      problem = "its match line cannot be read: " + std::string(line.substr(0, 200));
      return std::nullopt;
    }
  }
  problem = "it printed no match line";
  return std::nullopt;
}

}  // namespace dinolab
