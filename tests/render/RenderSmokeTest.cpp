// The game as a person sees it: dinoherd run in a real X server (Xvfb with Mesa) and its screenshot read back.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "common/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

/// An Xvfb for the game's window and a scratch folder for its data and output.
class VirtualDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("dinoherd-render-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ASSERT_TRUE(display_.Running()) << "Xvfb did not start (scripts/install-deps installs it)";
  }

  void TearDown() override { fs::remove_all(folder_); }

  /// Runs dinoherd with args on this display; its exit code, standard error in errors.
  int RunGame(const std::string& args, const std::string& display, std::string& errors) {
    const fs::path errFile = folder_ / "stderr.txt";
    // The system's GL driver and D-Bus keep allocations past exit that the leak checker cannot name (the
    // driver is unloaded by then); the game's own leaks are checked by the headless tests.
    const std::string command = "env -u WAYLAND_DISPLAY DISPLAY=" + display +
                                " ASAN_OPTIONS=detect_leaks=0 timeout 120 " DINOHERD_BINARY +
                                std::string(" --data-dir ") + (folder_ / "data").string() + " " + args + " >" +
                                (folder_ / "stdout.txt").string() + " 2>" + errFile.string();
    const int status = std::system(command.c_str());
    std::FILE* in = std::fopen(errFile.c_str(), "r");
    errors.clear();
    for (int c; in && (c = std::fgetc(in)) != EOF;) errors += static_cast<char>(c);
    if (in) std::fclose(in);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path folder_;
  test::VirtualDisplay display_;
};

struct Picture {
  int width = 0, height = 0;
  std::map<int, int> colours;  // 4 bits per channel -> pixel count
  int groundPixels = 0;
  std::map<int, int> greens;  // ground pixels by their green level, 8 levels apart
  int otherPixels = 0;        // neither the ground's greens nor its shadows
};

bool GroundGreen(int r, int g, int b) { return g > r + 30 && g > b + 50 && g > 100; }
// Shadows and shaded edges on the ground: still green-dominated, darker.
bool ShadedGreen(int r, int g, int b) { return g >= r && g >= b && g - b > 15; }

Picture Read(const fs::path& file) {
  Picture picture;
  int channels = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3);
  if (!pixels) return picture;
  for (int i = 0; i < picture.width * picture.height; ++i) {
    const int r = pixels[i * 3], g = pixels[i * 3 + 1], b = pixels[i * 3 + 2];
    if (GroundGreen(r, g, b)) {
      ++picture.groundPixels;
      ++picture.greens[g >> 3];
    } else if (!ShadedGreen(r, g, b)) {
      ++picture.otherPixels;
      ++picture.colours[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
    }
  }
  stbi_image_free(pixels);
  return picture;
}

TEST_F(VirtualDisplay, AMatchShowsTheGroundAndDinosaursOfSeveralColours) {
  const fs::path shot = folder_ / "match.png";
  std::string errors;
  ASSERT_EQ(RunGame("--autoplay --herds 10 --frames 600 --screenshot " + shot.string(), display_.Name(), errors), 0)
      << errors;
  const Picture picture = Read(shot);
  ASSERT_EQ(picture.width, 540);
  ASSERT_EQ(picture.height, 960);
  // Mostly ground, in both greens of its checker.
  EXPECT_GT(picture.groundPixels, picture.width * picture.height / 2);
  int shades = 0;
  for (const auto& [level, count] : picture.greens) shades += count >= picture.groundPixels / 5 ? 1 : 0;
  EXPECT_GE(shades, 2) << "the checker's two greens";
  // Dinosaurs: a body colour, its accent, a wanderer's sand; each a visible patch, not a stray pixel.
  int patches = 0;
  for (const auto& [colour, count] : picture.colours) patches += count >= 30 ? 1 : 0;
  EXPECT_GE(patches, 3) << picture.otherPixels << " pixels off the ground";
}

// Counts in a part of a screenshot given as fractions of its width and height (from the top-left).
struct Region {
  int pixels = 0;
  int warm = 0;   // orange to red, as the start button
  int light = 0;  // near white, as its label's glyphs
  int red = 0;    // pure red, as the frame-rate read-out
  int green = 0;  // the ground's greens, and the continue button's
  int cream = 0;  // pale warm white, as a skin tile
};

Region ReadRegion(const fs::path& file, float left, float top, float right, float bottom) {
  Region region;
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
  if (!pixels) return region;
  for (int y = static_cast<int>(top * height); y < static_cast<int>(bottom * height); ++y) {
    for (int x = static_cast<int>(left * width); x < static_cast<int>(right * width); ++x) {
      const unsigned char* p = pixels + (y * width + x) * 3;
      ++region.pixels;
      region.warm += p[0] > p[1] + 40 && p[0] > p[2] + 80;
      region.light += p[0] > 215 && p[1] > 215 && p[2] > 215;
      region.red += p[0] > 200 && p[1] < 60 && p[2] < 60;
      region.green += GroundGreen(p[0], p[1], p[2]);
      region.cream += p[0] > 230 && p[1] > 215 && p[2] > 180;
    }
  }
  stbi_image_free(pixels);
  return region;
}

TEST_F(VirtualDisplay, TheMainScreenShowsTheStartButtonWithItsChineseLabel) {
  const fs::path shot = folder_ / "main.png";
  std::string errors;
  ASSERT_EQ(RunGame("--frames 60 --show-fps --screenshot " + shot.string(), display_.Name(), errors), 0) << errors;
  EXPECT_EQ(errors.find("font:"), std::string::npos) << errors;
  // The start button sits low in the middle of the screen, orange over the green ground.
  const Region button = ReadRegion(shot, 0.25f, 0.76f, 0.75f, 0.86f);
  ASSERT_GT(button.pixels, 0);
  EXPECT_GT(button.warm, button.pixels / 2) << "the button's colour";
  // Its label "开始游戏" in white: glyph strokes, far from filling the button.
  EXPECT_GT(button.light, 300) << "the label's glyphs";
  EXPECT_LT(button.light, button.pixels / 3);
  // The ground just above the button has neither.
  const Region ground = ReadRegion(shot, 0.25f, 0.62f, 0.75f, 0.68f);
  EXPECT_LT(ground.warm + ground.light, ground.pixels / 20);
  // The frame rate in small red digits in the bottom-left corner, below the screens' safe margin, and
  // nowhere else.
  const Region corner = ReadRegion(shot, 0.0f, 0.965f, 0.2f, 1.0f);
  EXPECT_GT(corner.red, 40) << "the frame-rate label";
  EXPECT_LT(ReadRegion(shot, 0.0f, 0.0f, 1.0f, 0.965f).red, 20) << "no red read-out over the screen";
}

TEST_F(VirtualDisplay, TheResultScreenShowsItsTitleBannerATableOverTheDimmedArenaAndItsButtons) {
  const fs::path shot = folder_ / "result.png";
  std::string errors;
  ASSERT_EQ(
      RunGame("--herds 10 --panel GameEndPanel --frames 150 --screenshot " + shot.string(), display_.Name(), errors), 0)
      << errors;
  // The title banner across the top, orange with the place in white.
  const Region title = ReadRegion(shot, 0.12f, 0.04f, 0.5f, 0.1f);
  EXPECT_GT(title.warm, title.pixels / 2) << "the banner's colour";
  EXPECT_GT(title.light, 150) << "the place's glyphs";
  // Ten rows of dark cards: no ground shows through, and names and numbers are drawn on them.
  const Region table = ReadRegion(shot, 0.1f, 0.17f, 0.9f, 0.72f);
  EXPECT_LT(table.green, table.pixels / 20);
  EXPECT_GT(table.light + table.warm, 1000) << "the rows' texts and medals";
  // The continue button right under the table, green.
  const Region next = ReadRegion(shot, 0.58f, 0.79f, 0.88f, 0.85f);
  EXPECT_GT(next.green, next.pixels / 2);
}

TEST_F(VirtualDisplay, TheSkinScreenShowsTheHerdAboveTheTilesAndTheSelectedTileLight) {
  const fs::path shot = folder_ / "skins.png";
  std::string errors;
  ASSERT_EQ(RunGame("--panel SkinSelectPanel --frames 150 --screenshot " + shot.string(), display_.Name(), errors), 0)
      << errors;
  // The waiting herd's orange raptor stands in the clear band over the ground.
  const Region band = ReadRegion(shot, 0.35f, 0.13f, 0.65f, 0.35f);
  EXPECT_GT(band.warm, 300) << "the previewed herd";
  EXPECT_GT(band.green, band.pixels / 3) << "the ground around it";
  // The tiles' card is dimmed; the selected tile (the model in use) is light.
  const Region card = ReadRegion(shot, 0.05f, 0.4f, 0.95f, 0.85f);
  EXPECT_LT(card.green, card.pixels / 2);
  const Region tile = ReadRegion(shot, 0.2f, 0.44f, 0.37f, 0.52f);
  EXPECT_GT(tile.cream, tile.pixels / 3) << "the selected tile";
}

TEST_F(VirtualDisplay, WithoutADisplayTheGameSaysSoAndPlaysHeadless) {
  std::string errors;
  EXPECT_EQ(RunGame("--frames 30", "", errors), 0) << errors;
  EXPECT_NE(errors.find("dinoherd: no display"), std::string::npos) << errors;
  EXPECT_NE(errors.find("running headless"), std::string::npos) << errors;
}

TEST_F(VirtualDisplay, AScreenshotWithoutAWindowIsAFailure) {
  std::string errors;
  EXPECT_EQ(RunGame("--frames 30 --screenshot " + (folder_ / "none.png").string(), "", errors), 1) << errors;
  EXPECT_FALSE(fs::exists(folder_ / "none.png"));
}

}  // namespace
