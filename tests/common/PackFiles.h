#pragma once
// Resource packs and their manifest written straight into an update folder, as the hot update leaves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/TestFiles.h"
#include "engine/assets/PackManifest.h"
#include "engine/assets/ResourcePackWriter.h"

namespace test {

using PackEntries = std::map<std::string, std::string>;  // path inside the pack -> bytes

inline void WritePack(const std::filesystem::path& folder, const std::string& bundleName, const PackEntries& entries) {
  engine::ResourcePackWriter writer;
  for (const auto& [path, bytes] : entries) ASSERT_TRUE(writer.Add(path, bytes));
  const std::optional<std::string> bytes = writer.Build();
  ASSERT_TRUE(bytes.has_value());
  // Renamed into place as the update swaps a pack, so an open handle keeps the file it had.
  const std::filesystem::path staged = folder / (bundleName + ".temp");
  WriteRaw(staged, *bytes);
  std::filesystem::rename(staged, folder / bundleName);
}

inline void WriteManifest(const std::filesystem::path& folder,
                          const std::map<std::string, std::vector<std::string>>& dependencies) {
  engine::PackManifest manifest;
  for (const auto& [pack, needs] : dependencies) manifest.SetDependencies(pack, needs);
  WritePack(folder, std::string(engine::PackManifest::packName),
            {{std::string(engine::PackManifest::assetName), manifest.ToText()}});
}

}  // namespace test
