/*
 * Turns a total score into a level, a star count and a percentage, using each row's starting score
 * and points per star. Construction loads the table and checks it; a failed check empties it and
 * leaves DataRow at 0, which the text and percent methods test before searching for a level. Both
 * take level and stars from LevelOf, while ScoreAt goes the other way, from level and star to
 * score.
 */
#include "data/LevelScoreData.h"

#include <algorithm>
#include <limits>

namespace {
int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

LevelScoreData::LevelScoreData() { RefreshData(); }

void LevelScoreData::RefreshData() {
  // Numbering is checked before level order because that check looks rows up by the ids 1 to
  // DataRow.
  if (InitData("LevelScoreData") && RequireNumberedRows() && RequireIntColumns({"MinScore", "StarScore"})) {
    RequireLevelOrder();
  }
}

// The level search walks rows in id order and stars divide by StarScore: levels must start at 0,
// climb, and give a star for a positive number of points.
bool LevelScoreData::RequireLevelOrder() {
  for (int id = 1; id <= DataRow; ++id) {
    const std::string idText = std::to_string(id);
    // An empty cell passes the whole-number check and reads as 0, so it is rejected here.
    if (GetStarScore(id) <= 0) {
      FailAtCell("StarScore", idText, "StarScore must be above 0");
      return false;
    }
    if (id == 1 && GetMinScore(id) != 0) {
      FailAtCell("MinScore", idText, "the first level must start at MinScore 0");
      return false;
    }
    // Equal starts pass; LevelOf then settles on the later row.
    if (id > 1 && GetMinScore(id) < GetMinScore(id - 1)) {
      FailAtCell("MinScore", idText, "MinScore falls below the level before");
      return false;
    }
  }
  return true;
}

std::string LevelScoreData::GetName(int Id) { return GetProperty("Name", Id); }

std::string LevelScoreData::GetSpriteNamee(int Id) { return GetProperty("SpriteName", Id); }

int LevelScoreData::GetMinScore(int Id) { return GetPropertyToInt("MinScore", Id); }

int LevelScoreData::GetStarScore(int Id) { return GetPropertyToInt("StarScore", Id); }

LevelScoreData::LevelAndStars LevelScoreData::LevelOf(int score) {
  LevelAndStars result;
  result.level = DataRow;
  for (int id = 1; id <= DataRow; ++id) {
    if (GetMinScore(id) > score) break;
    result.level = id;
  }
  const int starScore = GetStarScore(result.level);
  if (starScore > 0) result.stars = (int64_t{score} - GetMinScore(result.level)) / starScore;
  return result;
}

// With level starts 0 and 100 and StarScore 30, star 4 of level 1 would begin at 120 but is capped
// at 100.
int64_t LevelScoreData::ScoreAt(int lvl, int64_t star) {
  const int64_t start = int64_t{GetMinScore(lvl)} + star * GetStarScore(lvl);
  return lvl < DataRow ? std::min<int64_t>(start, GetMinScore(lvl + 1)) : start;
}

std::string LevelScoreData::CalculatePLvlAndStarByScore(int score) {
  if (DataRow == 0) return {};
  const LevelAndStars at = LevelOf(score);
  return GetName(at.level) + std::to_string(at.stars) + "星";
}

int LevelScoreData::CalculateScoreByLvlStar(int lvl, int star) { return ClampToInt(ScoreAt(lvl, star)); }

// With those numbers, score 95 has 3 stars and lies between 90 and the capped 100, giving 50.
int LevelScoreData::GetUpgradePercent(int score) {
  if (DataRow == 0) return 0;
  const LevelAndStars at = LevelOf(score);
  const int64_t current = ScoreAt(at.level, at.stars);
  const int64_t next = ScoreAt(at.level, at.stars + 1);
  if (next <= current) return 0;
  const float percent = static_cast<float>(score - current) / static_cast<float>(next - current) * 100.0f;
  return static_cast<int>(std::clamp(percent, -1.0e9f, 1.0e9f));
}
