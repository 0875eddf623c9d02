#pragma once
#include <cstdint>
#include <string>

#include "data/ICSVData.h"

/// Player levels: each starts at a total score (MinScore, ascending from 0) and gives a star for
/// every StarScore points within it.
class LevelScoreData : public ICSVData<LevelScoreData> {
 public:
  LevelScoreData();
  /// Loads the table text again, replacing the current rows.
  void RefreshData();

  std::string GetName(int Id);
  std::string GetSpriteNamee(int Id);
  int GetMinScore(int Id);
  int GetStarScore(int Id);

  /// The level's name followed by its stars and "星", as in "Bronze3星"; empty without levels.
  std::string CalculatePLvlAndStarByScore(int score);
  /// The score at which star `star` of level `lvl` begins, never past the next level's start.
  int CalculateScoreByLvlStar(int lvl, int star);
  /// Whole percent of the way from the current star to the next.
  int GetUpgradePercent(int score);

 private:
  struct LevelAndStars {
    int level = 0;
    int64_t stars = 0;
  };
  LevelAndStars LevelOf(int score);
  int64_t ScoreAt(int lvl, int64_t star);
  bool RequireLevelOrder();
};
