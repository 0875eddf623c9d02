#pragma once
// A release built by the real pack tool from a resources folder, unpacked into an update folder as
// the hot update would leave it. For test programs linked with dinopack_app.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "dinopack/Dinopack.h"
#include "engine/io/GzipStream.h"

namespace test {

/// Builds a signed release of resources into release with the pack tool; the public key (Base64) goes
/// into publicKey.
inline void BuildDinopackRelease(const std::filesystem::path& resources, const std::filesystem::path& release,
                                 std::string& publicKey) {
  TempDir work;
  const std::string keys = (work.path() / "keys").string();
  const std::vector<std::vector<std::string>> runs = {
      {"dinopack", "keygen", "--out", keys},
      {"dinopack", "build", "--assets", resources.string(), "--out", release.string(), "--key", keys + "/release.key"}};
  for (const auto& args : runs) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(dinopack::Run(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  }
  std::ifstream key(work.path() / "keys/release.pub");
  std::getline(key, publicKey);
}

inline void InstallDinopackRelease(const std::filesystem::path& resources, const std::filesystem::path& updateFolder) {
  TempDir work;
  std::string publicKey;
  BuildDinopackRelease(resources, work.path() / "release", publicKey);
  for (const auto& entry : std::filesystem::directory_iterator(work.path() / "release")) {
    if (entry.path().extension() != ".gz") continue;
    std::string error;
    ASSERT_TRUE(engine::GzipStream::DecompressFile(entry.path(), updateFolder / entry.path().stem(), 1 << 26, &error))
        << error;
  }
}

}  // namespace test
