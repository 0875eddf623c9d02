#include "data/AINameData.h"

#include "engine/core/Engine.h"

AINameData::AINameData() { RefreshData(); }

void AINameData::RefreshData() {
  if (InitData("AINameData")) RequireNumberedRows();
}

std::string AINameData::GetCNName(int Id) { return GetProperty("cn", Id); }

std::string AINameData::GetENName(int Id) { return GetProperty("es", Id); }

std::string AINameData::GetRandomName() {
  engine::Random& random = engine::Engine::Current().random();
  const int id = random.Range(1, DataRow);
  return random.Range(0.0f, 1.0f) > 0.5f ? GetENName(id) : GetCNName(id);
}
