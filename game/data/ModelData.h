#pragma once
#include <string>

#include "data/ICSVData.h"

/// The dinosaur models; a row id is a model id and a skin id of the profile.
class ModelData : public ICSVData<ModelData> {
 public:
  ModelData();
  /// Loads the table text again, replacing the current rows.
  void RefreshData();

  std::string GetName(int Id);
  /// The model's template name in pool "DinasourPool".
  std::string GetPrefabName(int Id);
  /// The model's picture in the UI atlas.
  std::string GetSkinSpriteName(int Id);
};
