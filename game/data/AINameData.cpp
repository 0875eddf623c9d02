#include "data/AINameData.h"

#include <utility>

#include "engine/core/Engine.h"
#include "foundation/GameRoot.h"

AINameData::AINameData() { RefreshData(); }

namespace {
// Length first, so that no pair of names reads as another.
std::string PairKey(const std::string& cn, const std::string& es) { return std::to_string(cn.size()) + ":" + cn + es; }
}  // namespace

void AINameData::RefreshData() {
  if (InitData("AINameData")) RequireNumberedRows();
  IndexNames();
}

void AINameData::IndexNames() {
  namePairs_.clear();
  for (int id = 1; id <= DataRow; ++id) namePairs_.insert(PairKey(GetCNName(id), GetENName(id)));
}

std::string AINameData::GetCNName(int Id) { return GetProperty("cn", Id); }

std::string AINameData::GetENName(int Id) { return GetProperty("es", Id); }

std::string AINameData::GetRandomName() {
  engine::Random& random = GameRoot::Current().engine().random();
  const int id = random.Range(1, DataRow);
  return random.Range(0.0f, 1.0f) > 0.5f ? GetENName(id) : GetCNName(id);
}

bool AINameData::AddName(const std::string& cn, const std::string& es) {
  if (!namePairs_.insert(PairKey(cn, es)).second) return false;
  const std::string addedId = std::to_string(DataRow + 1);
  if (DataRow == 0) {
    DataTable["cn_" + addedId] = cn;
    DataTable["es_" + addedId] = es;
  } else {
    // The draw never reaches the last row, so the new name takes the last row's id and that row moves behind it.
    const std::string lastId = std::to_string(DataRow);
    DataTable["cn_" + addedId] = std::exchange(DataTable["cn_" + lastId], cn);
    DataTable["es_" + addedId] = std::exchange(DataTable["es_" + lastId], es);
  }
  idList.push_back(addedId);
  ++DataRow;
  return true;
}
