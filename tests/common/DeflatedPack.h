#pragma once
// A resource pack whose entries are deflated, as a hostile or careless pack builder may make it (the
// game's own writer stores them), with the sizes its directory claims optionally rewritten.
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/TestFiles.h"
#include "common/TestWorld.h"

namespace test {

struct DeflatedEntry {
  std::string path;  ///< ending in "/": a folder entry
  std::string bytes;
  /// What the headers claim instead of the truth: the unpacked size, the compression method, the name
  /// (as long as path).
  std::optional<uint32_t> claimedSize = std::nullopt;
  std::optional<uint16_t> claimedMethod = std::nullopt;
  std::optional<std::string> renamedTo = std::nullopt;
};

inline std::string DeflatedPack(const std::vector<DeflatedEntry>& entries) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "deflated.zip";
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  EXPECT_NE(archive, nullptr);
  if (!archive) return {};
  for (const DeflatedEntry& entry : entries) {
    if (entry.path.ends_with('/')) {
      EXPECT_GE(zip_dir_add(archive, entry.path.c_str(), ZIP_FL_ENC_UTF_8), 0);
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.path.c_str(), source, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(index, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  EXPECT_EQ(zip_close(archive), 0);
  std::string bytes = ReadRaw(file);
  // Rewrites fields of the entry's local header and central directory record: the compression method
  // (at 8 and 10), the unpacked size (at 22 and 24) and the name (at 30 and 46).
  const auto put = [&bytes](size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  };
  for (const DeflatedEntry& entry : entries) {
    const auto patch = [&](const std::string& signature, size_t methodAt, size_t sizeAt, size_t nameAt) {
      for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
        if (bytes.compare(at + nameAt, entry.path.size(), entry.path) != 0) continue;
        if (entry.claimedMethod) put(at + methodAt, *entry.claimedMethod, 2);
        if (entry.claimedSize) put(at + sizeAt, *entry.claimedSize, 4);
        if (entry.renamedTo) bytes.replace(at + nameAt, entry.path.size(), *entry.renamedTo);
      }
    };
    patch(std::string("PK\x03\x04", 4), 8, 22, 30);
    patch(std::string("PK\x01\x02", 4), 10, 24, 46);
  }
  return bytes;
}

}  // namespace test
