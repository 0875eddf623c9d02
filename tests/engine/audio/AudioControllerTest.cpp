/*
 * Checks how building an audio container sets up the engine's AudioSystem and what can be played
 * afterwards. Most tests let AudioFixture build the container and then look at items, voices and
 * log lines. The two that need a failed build or two engines use FixtureWorld directly, because
 * the fixture expects its build to succeed.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "engine/log/Log.h"

namespace {

using test::AudioFixture;

TEST(AudioController, ConfiguresItemsFromWavAndOggClips) {
  AudioFixture f;
  EXPECT_TRUE(f.audio.HasItem("Beep"));
  EXPECT_TRUE(f.audio.HasItem("Chime"));
  EXPECT_FLOAT_EQ(f.audio.CategoryVolume("Music"), 1.0f);
  EXPECT_FLOAT_EQ(f.audio.CategoryVolume("Sound"), 0.5f);
  EXPECT_FLOAT_EQ(f.audio.CategoryVolume("Voices"), 0.0f);
  EXPECT_TRUE(f.audio.Play("Chime", 1.0f));  // OGG, 0.25 s
  // The clip lasts 0.25 s, so it must still sound after 0.2 s and have ended at 0.3 s in total.
  f.world.StepSeconds(0.2);
  EXPECT_EQ(f.audio.PlayingCount("Chime"), 1);
  f.world.StepSeconds(0.1);
  EXPECT_EQ(f.audio.PlayingCount("Chime"), 0);
  EXPECT_EQ(f.world.log().CountAt(engine::LogLevel::Error), 0);
}

TEST(AudioController, AClipThatIsMissingOrNotASoundGivesOneLineAndPlaysNothing) {
  struct Case {
    const char* container;
    const char* item;
    const char* line;
  };
  for (const Case c : {Case{"Audio/MissingClip", "Lost", "audio item Lost: clip Audio/NoSuchClip not found"},
                       Case{"Audio/NotAClip", "Garbled", "NotAClip.wav not loaded"}}) {
    AudioFixture f(c.container);
    EXPECT_EQ(f.world.log().Count(c.line), 1) << c.container;
    // The total is checked as well as the text, so a second message of any wording would fail the
    // test.
    EXPECT_EQ(f.world.log().Lines().size(), 1u) << c.container;
    EXPECT_TRUE(f.audio.HasItem(c.item));
    EXPECT_FALSE(f.audio.Play(c.item, 1.0f));
    EXPECT_FALSE(f.audio.Play(c.item, 1.0f));
    // The item is known, yet neither Play may reach the backend, whose journal stays empty.
    EXPECT_TRUE(f.journal().empty()) << c.container;
    EXPECT_EQ(f.world.log().Lines().size(), 1u) << "playing a silent item adds no line";
  }
}

TEST(AudioController, ASecondContainerReplacesItemsOfTheSameIdAndStopsTheirVoices) {
  AudioFixture f;
  const engine::AudioHandle beep = f.audio.Play("Beep", 1.0f);
  const engine::AudioHandle theme = f.audio.PlayMusic("Theme", 1.0f);
  // Builds the same container a second time, so its ids are configured again. The old handles must
  // stop, while the id itself can be played afresh.
  ASSERT_NE(f.world.Build("Audio/Container"), nullptr);
  EXPECT_FALSE(f.audio.IsPlaying(beep));
  EXPECT_FALSE(f.audio.IsPlaying(theme));
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 0);
  EXPECT_TRUE(f.audio.Play("Beep", 1.0f));
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 1);
}

TEST(AudioController, AnItemOfAnUnknownCategoryIsLeftOut) {
  // The fixture expects this build to succeed: an unknown category costs only the item, while an
  // unknown key, as in the next test, fails the whole build.
  AudioFixture f("Audio/UnknownCategory");
  EXPECT_EQ(f.world.log().Count("audio item Stray: no audio category \"Voices\""), 1);
  EXPECT_FALSE(f.audio.HasItem("Stray"));
}

TEST(AudioController, AnUnknownItemKeyStopsTheLoad) {
  test::FixtureWorld world;
  EXPECT_EQ(world.Build("Audio/UnknownItemKey"), nullptr);
  EXPECT_EQ(world.log().Count("UnknownItemKey.json: /components/0/items/0: unknown key \"pitch\""), 1);
  EXPECT_FALSE(world.engine().Get<engine::AudioSystem>().HasItem("Beep"));
}

}  // namespace

namespace {

// With two engines alive, a container built in the older one configures the older one's audio.
TEST(AudioController, AContainerConfiguresTheAudioOfItsOwnEngine) {
  test::FixtureWorld older;
  test::FixtureWorld newer;
  // Built in the older world while the newer one exists, so audio found through the engine created
  // last would put Beep in the wrong place.
  ASSERT_NE(older.Build("Audio/Container"), nullptr);
  EXPECT_TRUE(older.engine().Get<engine::AudioSystem>().HasItem("Beep"));
  EXPECT_FALSE(newer.engine().Get<engine::AudioSystem>().HasItem("Beep"));
}

}  // namespace
