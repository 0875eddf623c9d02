/*
 * Loads the model table, requires numbered rows only if loading succeeded, and reads text cells by
 * model id.
 */
#include "data/ModelData.h"

ModelData::ModelData() { RefreshData(); }

void ModelData::RefreshData() {
  if (InitData("ModelData")) RequireNumberedRows();
}

std::string ModelData::GetName(int Id) { return GetProperty("Name", Id); }

std::string ModelData::GetPrefabName(int Id) { return GetProperty("PrefabName", Id); }

std::string ModelData::GetSkinSpriteName(int Id) { return GetProperty("SkinSpriteName", Id); }
