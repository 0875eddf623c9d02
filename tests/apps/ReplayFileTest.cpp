/*
 * Checks the text form of a recorded run: a header line, one line for each event, and an end line
 * with a check sum. EveryKind builds the sample that the tests share. It is written and read back
 * field by field, then damaged in one place at a time to see that ParseReplay refuses it with the
 * right reason. The last test does the same for problems with the file itself through ReadReplay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "dinoherd/ReplayFile.h"

namespace {

using dinoherd::Replay;
using dinoherd::ReplayEvent;
using InputKind = engine::InputEvent::Kind;

// Leaves the event's kind at its default, which is the one for input; the other kinds are set by
// hand in EveryKind.
ReplayEvent InputAt(int64_t frame, engine::InputEvent input) {
  ReplayEvent event;
  event.frame = frame;
  event.input = input;
  return event;
}

/// A run that holds one of everything, with numbers that a careless writer would round.
Replay EveryKind() {
  Replay replay;
  auto& h = replay.header;
  h.gameVersion = "1.2.3";
  h.content = "sha256:00ff";
  // The largest 64-bit number: held as a double on the way, it would turn into
  // 18446744073709551616.
  h.seed = std::numeric_limits<uint64_t>::max();
  h.herds = 10;
  h.realClock = true;
  h.ads = "overlay";
  h.screen = {540, 960, 130, 0};
  // 12.3 and 0.1 have no exact binary form, so too few written digits would give back a different
  // float.
  h.tuning = {12.3f, 0, 0.1f};
  h.epochSeconds = 1'700'000'000;
  // Minus nine and a half hours: negative, and not a whole hour.
  h.utcOffsetSeconds = -34200;
  // A raw string, so its quotes and backslashes are real characters that the writer must escape to
  // keep the header on one line.
  h.profile = R"({"playerInfo":{"nickName":"我的恐龙 \"x\"\n"}})";
  // Absent settings must come back as absent, not as an empty text.
  h.settings = std::nullopt;
  // Frames may repeat but never go back, a rule the parser enforces. 1e-40f is below the smallest
  // normal float, so it is easily flushed to zero.
  replay.events = {
      InputAt(1, {InputKind::MousePosition, 0, {0.1f, -3.0e-7f}}),
      InputAt(1, {InputKind::Press, 0, {270.00003f, 1e-40f}}),
      InputAt(2, {InputKind::Move, 0, {-12.5f, 959.99994f}}),
      InputAt(2, {InputKind::MouseButton, 2, {}, true}),
      InputAt(3, {InputKind::Release, 0}),
      InputAt(3, {InputKind::Cancel, -7}),
      InputAt(3, {InputKind::MouseButton, 0, {}, false}),
  };
  ReplayEvent time;
  time.frame = 3;
  time.kind = ReplayEvent::Kind::FrameTime;
  time.frameTime = 1.0 / 60.0;
  ReplayEvent screen;
  screen.frame = 4;
  screen.kind = ReplayEvent::Kind::Screen;
  screen.screen = {600, 1066, 0, 7};
  ReplayEvent pause;
  pause.frame = 4;
  pause.kind = ReplayEvent::Kind::Pause;
  pause.paused = true;
  // Added at the end because their frames, 3 and 4, follow those of the inputs.
  replay.events.insert(replay.events.end(), {time, screen, pause});
  replay.lastFrame = 4;  // the pause above comes before the last frame itself
  replay.quit = true;
  return replay;
}

void ExpectSameScreen(const engine::Screen& a, const engine::Screen& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

TEST(ReplayFile, ReadsBackExactlyWhatItWrote) {
  const Replay written = EveryKind();
  std::string problem;
  const auto read = dinoherd::ParseReplay(dinoherd::WriteReplay(written), problem);
  ASSERT_TRUE(read) << problem;
  const auto &a = written.header, &b = read->header;
  EXPECT_EQ(b.format, dinoherd::kReplayFormat);
  EXPECT_EQ(b.gameVersion, a.gameVersion);
  EXPECT_EQ(b.content, a.content);
  EXPECT_EQ(b.seed, a.seed);
  EXPECT_EQ(b.herds, a.herds);
  EXPECT_EQ(b.realClock, a.realClock);
  EXPECT_EQ(b.ads, a.ads);
  ExpectSameScreen(b.screen, a.screen);
  EXPECT_EQ(b.tuning, a.tuning) << "floats read back bit for bit";
  EXPECT_EQ(b.epochSeconds, a.epochSeconds);
  EXPECT_EQ(b.utcOffsetSeconds, a.utcOffsetSeconds);
  EXPECT_EQ(b.profile, a.profile);
  EXPECT_EQ(b.settings, std::nullopt);
  EXPECT_EQ(read->lastFrame, 4);
  EXPECT_TRUE(read->quit);
  // Stops here when the counts differ, since the loop below indexes both lists.
  ASSERT_EQ(read->events.size(), written.events.size());
  for (size_t i = 0; i < written.events.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    // Each field is compared whatever the event's kind, so those a kind does not use must come
    // back at their defaults.
    const ReplayEvent &x = written.events[i], &y = read->events[i];
    EXPECT_EQ(y.frame, x.frame);
    EXPECT_EQ(y.kind, x.kind);
    EXPECT_TRUE(y.input == x.input) << "positions read back bit for bit";
    EXPECT_EQ(y.frameTime, x.frameTime);
    ExpectSameScreen(y.screen, x.screen);
    EXPECT_EQ(y.paused, x.paused);
  }
}

/// The text with its end line's check sum made right again, as a hand edit would leave it.
std::string Resealed(const std::string& text) {
  // Points just past the line break, so the sum covers the text up to the end line, that break
  // included, but not the end line itself.
  const size_t end = text.rfind("\nend ") + 1;
  // The sum is the last word of the file, so the last space comes right before it: in "end 4 quit"
  // plus a sum, only the sum is replaced.
  const size_t sum = text.rfind(' ');
  return text.substr(0, sum + 1) + dinoherd::ReplayChecksum(text.substr(0, end)) + "\n";
}

// Changes the first match only. A pattern that is not found is reported, otherwise a case could go
// on with undamaged text after the written format changed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// One damaged text and a part of the reason that must be given for it.
struct Damage {
  const char* name;
  std::string text;
  const char* says;
};

TEST(ReplayFile, DamagedOrNewerFilesAreRefusedWithTheReason) {
  const std::string good = dinoherd::WriteReplay(EveryKind());
  const std::string lastLine = good.substr(good.rfind("\nend ") + 1);
  const std::vector<Damage> cases = {
      {"empty", "", "is not a dinoherd replay"},
      {"some other file", "{\"hello\": 1}\nend 3 stop 00000000\n", "is not a dinoherd replay"},
      {"cut short", good.substr(0, good.size() - lastLine.size()), "it stops before its end line"},
      {"cut inside a line", good.substr(0, good.size() - lastLine.size() - 3), "it stops before its end line"},
      {"header alone", good.substr(0, good.find('\n')), "it stops before its end line"},
      {"a changed number", Replaced(good, "2 move 0 -12.5", "2 move 0 -12.6"), "check sum does not match"},
      {"no check sum", Replaced(good, lastLine, "end 4 quit\n"), "its end line is not"},
      {"a line after the end", good + "10 release 0\n", "there are lines after its end line"},
      {"newer format", Resealed(Replaced(good, "\"dinoherdReplay\":1", "\"dinoherdReplay\":2")),
       "it was written in replay format 2 by a newer dinoherd; this one reads format 1"},
      {"newer format, whatever else changed", Replaced(good, "\"dinoherdReplay\":1,", "\"dinoherdReplay\":7,\"x\":0,"),
       "replay format 7"},
      {"format zero", Resealed(Replaced(good, "\"dinoherdReplay\":1", "\"dinoherdReplay\":0")), "is not one"},
      {"no seed", Resealed(Replaced(good, "\"seed\":18446744073709551615,", "")), "has no \"seed\""},
      {"a negative seed", Resealed(Replaced(good, "18446744073709551615", "-1")), "\"seed\""},
      {"eleven herds", Resealed(Replaced(good, "\"herds\":10", "\"herds\":11")), "herd count"},
      {"a bad tuning value", Resealed(Replaced(good, "\"maxGenerateCount\":0", "\"maxGenerateCount\":-4")),
       "maxGenerateCount must be"},
      {"an unknown answer", Resealed(Replaced(good, "\"overlay\"", "\"maybe\"")), "video answer"},
      {"frames going back", Resealed(Replaced(good, "3 release 0", "1 release 0")),
       "line 6: its frame comes before the one above"},
      {"an unknown line", Resealed(Replaced(good, "3 release 0", "3 jump 0")), "line 6: \"jump\" is not a thing"},
      {"a word too many", Resealed(Replaced(good, "3 release 0", "3 release 0 0")), "line 6: it has 4 words"},
      {"not a number", Resealed(Replaced(good, "2 move 0 -12.5", "2 move 0 nan")), "\"nan\" is not a number"},
      {"frame zero", Resealed(Replaced(good, "3 release 0", "0 release 0")), "frame number"},
      {"days of frames", Resealed(Replaced(good, "end 4 ", "end 50000001 ")), "its last frame is beyond any run"},
      {"a frame past the last", Resealed(Replaced(good, "end 4 ", "end 3 ")), "frames after its last one"},
      {"herds as a text", Resealed(Replaced(good, "\"herds\":10", "\"herds\":\"10\"")),
       "\"herds\" in its settings line"},
      {"half a herd", Resealed(Replaced(good, "\"herds\":10", "\"herds\":2.5")), "\"herds\" in its settings line"},
      {"a zone beyond any", Resealed(Replaced(good, "\"utcOffset\":-34200", "\"utcOffset\":9999999999")),
       "\"utcOffset\" in its settings line"},
      {"a screen too tall", Resealed(Replaced(good, "[540,960,130,0]", "[540,20000,130,0]")),
       "screen size is out of range"},
      {"a number with letters after it", Resealed(Replaced(good, "2 move 0 -12.5", "2 move 0 -12.5px")),
       "\"-12.5px\" is not a number"},
      {"a mouse button beyond three", Resealed(Replaced(good, "button 2 down", "button 3 down")), "in range"},
      {"a frame time on the fixed clock", Resealed(Replaced(good, "\"clock\":\"real\"", "\"clock\":\"fixed\"")),
       "a frame time in a run on the fixed clock"},
      {"a screen without size", Resealed(Replaced(good, "4 screen 600 1066", "4 screen 0 1066")), "in range"},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.name);
    std::string problem;
    EXPECT_FALSE(dinoherd::ParseReplay(damage.text, problem));
    // Only a part of the message is compared, and the full one is printed when it does not match.
    EXPECT_NE(problem.find(damage.says), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line";
  }
  std::string problem;
  // The control for the table: if Resealed itself broke the text, the resealed cases could be
  // refused for the wrong reason.
  EXPECT_TRUE(dinoherd::ParseReplay(Resealed(good), problem)) << "resealing alone damages nothing: " << problem;
}

TEST(ReplayFile, FilesThatCannotBeReadOrAreTooLargeAreRefused) {
  test::TempDir folder;
  std::string problem;
  EXPECT_FALSE(dinoherd::ReadReplay(folder.path() / "absent.replay", problem));
  EXPECT_NE(problem.find("cannot be read"), std::string::npos) << problem;

  const std::filesystem::path huge = folder.path() / "huge.replay";
  test::WriteRaw(huge, dinoherd::WriteReplay(EveryKind()));
  // One byte over the limit. The start is still a valid replay, so the refusal has to come from
  // the size.
  std::filesystem::resize_file(huge, dinoherd::kMostReplayBytes + 1);  // sparse: no disk is used
  EXPECT_FALSE(dinoherd::ReadReplay(huge, problem));
  EXPECT_NE(problem.find("larger than any replay"), std::string::npos) << problem;

  const std::filesystem::path good = folder.path() / "good.replay";
  test::WriteRaw(good, dinoherd::WriteReplay(EveryKind()));
  // The same content at its normal size is accepted, so neither refusal above comes from the
  // sample.
  EXPECT_TRUE(dinoherd::ReadReplay(good, problem)) << problem;
}

}  // namespace
