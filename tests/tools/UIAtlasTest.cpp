/*
 * Checks the committed UI atlas from three sides: the sprites the game asks for, the pixels they
 * cover, and the generator that draws them. The fixture loads the index through the engine and
 * decodes the texture separately, so rectangles from the one can be tested against pixels of the
 * other. Names are gathered from the game's own screen files and model table, so a newly named
 * sprite is checked without a change here. The generator tests at the end need no fixture and
 * cover the shared palette and the packing rules.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlasgen/AtlasSheet.h"
#include "atlasgen/GameSprites.h"
#include "atlasgen/HerdPalette.h"
#include "common/TestWorld.h"
#include "engine/assets/Resources.h"
#include "engine/ui/SpriteAtlas.h"
#include "ui/HerdColors.h"

namespace {

namespace fs = std::filesystem;

fs::path ResourcesDir() { return test::GameAssetsDir() / "Resources"; }

// Descends into every child, also below a node that already gave a sprite, so nested elements are
// found at any depth. A "sprite" value that is not a string adds no name, and the set merges
// repeats.
void CollectSprites(const nlohmann::json& node, std::set<std::string>& out) {
  if (node.is_object()) {
    if (node.contains("sprite") && node["sprite"].is_string()) out.insert(node["sprite"].get<std::string>());
    for (const auto& [key, value] : node.items()) CollectSprites(value, out);
  } else if (node.is_array()) {
    for (const auto& value : node) CollectSprites(value, out);
  }
}

// Every sprite the screens and the model table name, and the ones the code builds from a herd slot.
std::set<std::string> NamesTheGameUses() {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(ResourcesDir() / "UI")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    CollectSprites(nlohmann::json::parse(in), names);
  }
  std::ifstream table(ResourcesDir() / "Data" / "CSV" / "ModelData.csv");
  std::string line;
  std::getline(table, line);
  // The rows below are cut after their last comma, which is right only while the sprite name is
  // the last column. This makes a moved or added column fail here instead of yielding wrong names.
  EXPECT_EQ(line.substr(line.rfind(',') + 1), "SkinSpriteName");
  while (std::getline(table, line)) {
    if (!line.empty()) names.insert(line.substr(line.rfind(',') + 1));
  }
  // These names are put together from a slot number, so no file spells them out: slots 0 to 9 give
  // kl-0 to kl-9 and bg-js-0 to bg-js-9.
  for (int slot = 0; slot < 10; ++slot) {
    names.insert("kl-" + std::to_string(slot));
    names.insert("bg-js-" + std::to_string(slot));
  }
  names.insert({"bg-js-di", "1st", "2nd", "3rd"});
  return names;
}

struct Texture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;

  // Rows follow each other from the top, four bytes a pixel with alpha last. In a texture 2 pixels
  // wide, (1, 1) is pixel 3 and its alpha is byte 15. Nothing is range checked, so callers must
  // stay inside the texture.
  unsigned char Alpha(int x, int y) const { return rgba[static_cast<size_t>((y * width + x) * 4 + 3)]; }
  // Drops the fractions and points at the red byte; green, blue and alpha follow it.
  const unsigned char* Pixel(glm::vec2 p) const {
    return &rgba[static_cast<size_t>((static_cast<int>(p.y) * width + static_cast<int>(p.x)) * 4)];
  }
};

class UIAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas = engine::SpriteAtlas::Load(world.engine().Get<engine::Resources>(), "Atlas/UIAtlas");
    ASSERT_TRUE(atlas);
    const std::string file = (ResourcesDir() / atlas->Texture()).string();
    int channels = 0;
    ASSERT_TRUE(stbi_info(file.c_str(), &texture.width, &texture.height, &channels)) << file;
    // Asking for 4 channels gives four bytes a pixel whatever the file stores, which the index
    // arithmetic in Texture relies on.
    unsigned char* pixels = stbi_load(file.c_str(), &texture.width, &texture.height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << file;
    texture.rgba.assign(pixels, pixels + static_cast<size_t>(texture.width * texture.height * 4));
    stbi_image_free(pixels);
  }

  // A function that returns a value cannot use ASSERT, so a missing name is recorded as a failure
  // and an empty sprite is returned. That one is static, so the reference stays valid after the
  // call.
  const engine::Sprite& Get(const std::string& name) {
    const engine::Sprite* sprite = atlas->Find(name);
    EXPECT_NE(sprite, nullptr) << name;
    static const engine::Sprite kNone{};
    return sprite ? *sprite : kNone;
  }

  // Declared before atlas and therefore destroyed after it, so the engine outlives what was loaded
  // through it.
  test::TestWorld world;
  std::optional<engine::SpriteAtlas> atlas;
  Texture texture;
};

TEST_F(UIAtlasTest, EverySpriteTheGameNamesIsAVisiblePictureOnTheTexture) {
  const std::set<std::string> names = NamesTheGameUses();
  // Guards against a search that finds next to nothing, which would let the loop below pass
  // without testing much.
  EXPECT_GT(names.size(), 40u);
  for (const std::string& name : names) {
    const engine::Sprite* sprite = atlas->Find(name);
    ASSERT_NE(sprite, nullptr) << name;
    const glm::vec2 min = sprite->rect.min, max = sprite->rect.max;
    // Fatal because the scan below reads pixels by these coordinates and would run past the buffer
    // for a rectangle outside the texture.
    ASSERT_TRUE(min.x >= 0 && min.y >= 0 && max.x <= texture.width && max.y <= texture.height)
        << name << " lies outside the " << texture.width << "x" << texture.height << " texture";
    // Opposite borders must fit side by side in the shorter side: a 128 px sprite can have a
    // border of 64 at most.
    EXPECT_LE(sprite->border * 2, std::min(sprite->Size().x, sprite->Size().y)) << name;
    bool visible = false;
    // The first pixel that is not fully transparent ends both loops.
    for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y) && !visible; ++y) {
      for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x) && !visible; ++x) {
        visible = texture.Alpha(x, y) > 0;
      }
    }
    EXPECT_TRUE(visible) << name << " is fully transparent";
  }
}

TEST_F(UIAtlasTest, SpritesKeepTheirSizesAndTheFramesStretchByTheirBorders) {
  const struct {
    const char* name;
    glm::vec2 size;
    bool nineSliced;
  } cases[] = {
      {"bg-js-di", {600, 96}, true}, {"bg-js-4", {128, 128}, true},    {"panel-bg", {128, 128}, true},
      {"button", {128, 128}, true},  {"slider-bg", {128, 128}, true},  {"progress-fill", {128, 128}, true},
      {"kl-3", {128, 128}, false},   {"Skin_Para", {128, 128}, false}, {"arrow", {128, 128}, false},
  };
  for (const auto& c : cases) {
    const engine::Sprite& sprite = Get(c.name);
    EXPECT_EQ(sprite.Size(), c.size) << c.name;
    // A border above zero is what marks a sprite as stretched by its frame, so the plain pictures
    // must have none.
    EXPECT_EQ(sprite.border > 0, c.nineSliced) << c.name;
  }
}

// Buttons show the arrow as it is; the edge markers turn their arrow's up axis back towards the screen's
// centre, so theirs must point down to face the herd off screen.
TEST_F(UIAtlasTest, TheButtonArrowPointsUpAndTheMarkerArrowDown) {
  // Finds the arrow's head as its widest row and returns how far down the sprite it lies, 0 being
  // the top: row 32 of 128 gives 0.25. Only pixels more than half opaque count, which leaves out
  // soft edges.
  auto widestRowFraction = [this](const char* name) {
    const engine::Sprite& arrow = Get(name);
    int widestRow = -1, widest = 0;
    for (int y = static_cast<int>(arrow.rect.min.y); y < static_cast<int>(arrow.rect.max.y); ++y) {
      int width = 0;
      for (int x = static_cast<int>(arrow.rect.min.x); x < static_cast<int>(arrow.rect.max.x); ++x) {
        width += texture.Alpha(x, y) > 128 ? 1 : 0;
      }
      // Strictly greater, so among equally wide rows the topmost one wins.
      if (width > widest) widest = width, widestRow = y;
    }
    return (static_cast<float>(widestRow) - arrow.rect.min.y) / arrow.Size().y;
  };
  EXPECT_LT(widestRowFraction("arrow"), 0.5f) << "texture rows run down: the head is in the top half";
  EXPECT_GT(widestRowFraction("marker-arrow"), 0.5f);
}

// Icon kl-N is drawn in herd colour N: the sunlit top of its back is nearer that colour than any other.
TEST_F(UIAtlasTest, EachHerdIconIsInItsHerdColour) {
  const auto colours = MakeHerdColors();
  for (int slot = 0; slot < 10; ++slot) {
    const engine::Sprite& icon = Get("kl-" + std::to_string(slot));
    // The sample point is fixed at 40 px right and down from the icon's corner. If the drawing
    // changes so that the back no longer covers it, this has to move too.
    const unsigned char* pixel = texture.Pixel(icon.rect.min + glm::vec2(40, 40));
    int nearest = -1;
    float best = 1e9f;
    for (int i = 0; i < 10; ++i) {
      const engine::Color& c = colours[static_cast<size_t>(i)];
      // Squared distance is enough to find the nearest colour. Bytes are divided by 255 to match
      // the 0 to 1 range of the herd colours.
      const float d = std::pow(pixel[0] / 255.0f - c.r, 2.0f) + std::pow(pixel[1] / 255.0f - c.g, 2.0f) +
                      std::pow(pixel[2] / 255.0f - c.b, 2.0f);
      if (d < best) best = d, nearest = i;
    }
    EXPECT_EQ(nearest, slot) << "kl-" << slot;
  }
}

TEST(UIAtlasGeneratorTest, UsesTheGamesHerdColours) {
  const auto game = MakeHerdColors();
  const auto tool = atlasgen::HerdPalette();
  // Runs over the game's slots, so the tool's palette needs at least as many entries.
  for (size_t i = 0; i < game.size(); ++i) {
    EXPECT_NEAR(tool[i].r, game[i].r, 1e-6f) << "slot " << i;
    EXPECT_NEAR(tool[i].g, game[i].g, 1e-6f) << "slot " << i;
    EXPECT_NEAR(tool[i].b, game[i].b, 1e-6f) << "slot " << i;
  }
}

// The committed texture and index are what the generator makes now: rerun dino_atlasgen after a change.
TEST_F(UIAtlasTest, TheCommittedAtlasIsTheGeneratorsOutput) {
  // Packed at the committed texture's width, because another width would break the shelves
  // elsewhere and move the sprites.
  const auto sheet = atlasgen::AtlasSheet::Pack(atlasgen::GameSprites(), texture.width);
  ASSERT_TRUE(sheet);
  // Equal counts, together with finding each placed name below, show that the index holds no
  // leftover sprites.
  EXPECT_EQ(static_cast<int>(sheet->Placements().size()), atlas->Count());
  for (const atlasgen::Placement& p : sheet->Placements()) {
    const engine::Sprite& sprite = Get(p.name);
    EXPECT_EQ(sprite.rect.min, glm::vec2(p.x, p.y)) << p.name;
    EXPECT_EQ(sprite.Size(), glm::vec2(p.width, p.height)) << p.name;
    EXPECT_EQ(sprite.border, static_cast<float>(p.border)) << p.name;
  }
  const std::vector<uint8_t> bytes = sheet->Bytes();
  // The sizes must agree first, since std::equal takes its length from the first range alone and
  // would read past a shorter texture.
  ASSERT_EQ(bytes.size(), texture.rgba.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), texture.rgba.begin())) << "UIAtlas.png is out of date";
}

}  // namespace

namespace {

// Makes blank squares named s0, s1 and so on; the packing test needs only their sizes.
std::vector<atlasgen::SpriteArt> Squares(int count, int side) {
  std::vector<atlasgen::SpriteArt> sprites;
  for (int i = 0; i < count; ++i) sprites.push_back({"s" + std::to_string(i), atlasgen::Picture(side, side), 0});
  return sprites;
}

TEST(UIAtlasGeneratorTest, SpritesShelveWithPaddingAndATooSmallSheetGivesNothing) {
  // Each 64 px square takes 68 px with its padding: two fill a 136 px row exactly, a third starts a new shelf.
  const auto sheet = atlasgen::AtlasSheet::Pack(Squares(3, 64), 136);
  ASSERT_TRUE(sheet);
  const auto& at = sheet->Placements();
  ASSERT_EQ(at.size(), 3u);
  // The padding is 2 px on each side. The first square starts at 2, the second at 68 + 2 = 70, and
  // the third opens a new shelf at the same offset down.
  EXPECT_EQ(glm::ivec2(at[0].x, at[0].y), glm::ivec2(2, 2));
  EXPECT_EQ(glm::ivec2(at[1].x, at[1].y), glm::ivec2(70, 2));
  EXPECT_EQ(glm::ivec2(at[2].x, at[2].y), glm::ivec2(2, 70));
  // Five squares make three shelves of 68 px, 204 px in all.
  EXPECT_FALSE(atlasgen::AtlasSheet::Pack(Squares(5, 64), 136)) << "a third shelf does not fit";
  // One square needs 2 + 64 + 2 = 68 px, one more than the sheet is wide.
  EXPECT_FALSE(atlasgen::AtlasSheet::Pack(Squares(1, 64), 67)) << "no room for the padding";
}

}  // namespace
