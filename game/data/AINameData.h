#pragma once
#include <string>
#include <unordered_set>

#include "data/ICSVData.h"

/// Names for the rival herds, in Chinese ("cn") and English ("es").
class AINameData : public ICSVData<AINameData> {
 public:
  AINameData();
  /// Loads the table text again, replacing the current rows.
  void RefreshData();

  std::string GetCNName(int Id);
  std::string GetENName(int Id);
  /// A rival herd's name: a row from 1 to DataRow - 1 (the last row is never drawn), either language.
  std::string GetRandomName();
  /// Adds a rival name to the draw, in memory only (loading the table again forgets it); false when a row
  /// already holds both names, so a script run at every start adds its names once.
  bool AddName(const std::string& cn, const std::string& es);

 private:
  // Every row's pair of names, so that AddName finds one in constant time however many scripts add;
  // made again by RefreshData, the one other way the rows change.
  std::unordered_set<std::string> namePairs_;
  void IndexNames();
};
