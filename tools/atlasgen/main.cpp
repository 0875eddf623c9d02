// Paints the UI sprites and writes the atlas texture and its index into the folder given
// (assets/Resources/Atlas): UIAtlas.png and UIAtlas.json.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "atlasgen/AtlasSheet.h"
#include "atlasgen/GameSprites.h"

// Exits with 2 on wrong arguments, 1 when packing or writing fails and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dino_atlasgen OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  // With ec passed, a failure here does not throw; it is left to the writes below to report.
  std::filesystem::create_directories(folder, ec);
  const auto atlas = atlasgen::AtlasSheet::Pack(atlasgen::GameSprites(), 1024);
  if (!atlas) return 1;
  const auto png = folder / "UIAtlas.png";
  if (!atlas->WritePng(png)) {
    std::fprintf(stderr, "dino_atlasgen: cannot write %s\n", png.c_str());
    return 1;
  }
  const auto index = folder / "UIAtlas.json";
  std::ofstream out(index, std::ios::binary);
  out << atlas->IndexJson("Atlas/UIAtlas.png");
  // Flushing pushes out buffered text, so a full disk shows here. A failed open does too, since
  // the stream stays in its failed state.
  if (!out.flush()) {
    std::fprintf(stderr, "dino_atlasgen: cannot write %s\n", index.c_str());
    return 1;
  }
  std::printf("%s: %zu sprites\n", png.c_str(), atlas->Placements().size());
  return 0;
}
