#pragma once
// A release built by the real pack tool from a resources folder, unpacked into an update folder as
// the hot update would leave it. For test programs linked with dinopack_app.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "dinopack/Dinopack.h"
#include "engine/io/GzipStream.h"

namespace test {

inline void InstallDinopackRelease(const std::filesystem::path& resources, const std::filesystem::path& updateFolder) {
  TempDir work;
  const std::string keys = (work.path() / "keys").string();
  const std::string release = (work.path() / "release").string();
  const std::vector<std::vector<std::string>> runs = {
      {"dinopack", "keygen", "--out", keys},
      {"dinopack", "build", "--assets", resources.string(), "--out", release, "--key", keys + "/release.key"}};
  for (const auto& args : runs) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(dinopack::Run(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  }
  for (const auto& entry : std::filesystem::directory_iterator(release)) {
    if (entry.path().extension() != ".gz") continue;
    std::string error;
    ASSERT_TRUE(engine::GzipStream::DecompressFile(entry.path(), updateFolder / entry.path().stem(), 1 << 26, &error))
        << error;
  }
}

}  // namespace test
