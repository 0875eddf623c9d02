// Writes the game's clips as WAV files into the folder given (assets/Resources/Audio).
#include <cstdio>
#include <filesystem>

#include "soundgen/Synth.h"
#include "soundgen/WavFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dino_soundgen OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  // With the error code this overload reports failure without throwing; a folder that can't be
  // made then shows up as a failed write below.
  std::filesystem::create_directories(folder, ec);
  for (const soundgen::Clip& clip : soundgen::GameClips()) {
    const auto file = folder / (clip.name + ".wav");
    // The first failure ends the run, and clips already written stay on disk.
    if (!soundgen::WriteWav(file, clip.samples, soundgen::kSampleRate)) {
      std::fprintf(stderr, "dino_soundgen: cannot write %s\n", file.c_str());
      return 1;
    }
    // The cast keeps the fraction: 211680 samples print as 9.600 s.
    std::printf("%s %.3f s\n", file.c_str(), static_cast<double>(clip.samples.size()) / soundgen::kSampleRate);
  }
  return 0;
}
