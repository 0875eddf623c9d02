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
  std::string path;
  std::string bytes;
  std::optional<uint32_t> claimedSize =
      std::nullopt;  ///< the unpacked size the directory gives instead of the true one
};

inline std::string DeflatedPack(const std::vector<DeflatedEntry>& entries) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "deflated.zip";
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  EXPECT_NE(archive, nullptr);
  if (!archive) return {};
  for (const DeflatedEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.path.c_str(), source, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(index, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  EXPECT_EQ(zip_close(archive), 0);
  std::string bytes = ReadRaw(file);
  // Rewrites the unpacked size in the entry's local header (at 22) and central directory record (at 24).
  for (const DeflatedEntry& entry : entries) {
    if (!entry.claimedSize) continue;
    const auto patch = [&](const std::string& signature, size_t sizeAt, size_t nameAt) {
      for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
        if (bytes.compare(at + nameAt, entry.path.size(), entry.path) != 0) continue;
        const uint32_t size = *entry.claimedSize;
        for (int i = 0; i < 4; ++i) bytes[at + sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xff);
      }
    };
    patch(std::string("PK\x03\x04", 4), 22, 30);
    patch(std::string("PK\x01\x02", 4), 24, 46);
  }
  return bytes;
}

}  // namespace test
