#pragma once
// Raw file access for tests that check what the game wrote to disk.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test {

inline std::string ReadRaw(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteRaw(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

/// The copies of name that were kept aside as damaged ("<name>.corrupt-...") in folder.
inline std::vector<std::filesystem::path> KeptAside(const std::filesystem::path& folder, const std::string& name) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(name + ".corrupt-")) found.push_back(entry.path());
  }
  return found;
}

}  // namespace test
