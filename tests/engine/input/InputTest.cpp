/*
 * Checks how raw touch and mouse calls become the state the game reads for a frame. Calls made
 * between frames are gathered, World.Step turns them into that frame's phases and button edges,
 * and the getters then report them until the next step. Most tests are tables of what is fed
 * before a frame and what it must show. The later ones cover claims, which hide input from the
 * game, and recording, where calls heard by a listener are replayed into a second, sealed world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "common/TestWorld.h"

namespace {

using engine::Input;
using engine::TouchPhase;

// One frame of a script: a null feed means that nothing arrives, and an empty expected list means
// that no touch may be reported.
struct FrameStep {
  std::function<void(Input&)> feed;  // raw events arriving before the frame
  std::vector<engine::Touch> expected;
};

// Touches are compared by index, so their order in expected matters as well.
void Play(const std::vector<FrameStep>& steps, bool multiTouch = true) {
  test::TestWorld world;
  Input& input = world.engine().input();
  input.multiTouchEnabled = multiTouch;
  for (size_t frame = 0; frame < steps.size(); ++frame) {
    if (steps[frame].feed) steps[frame].feed(input);
    world.Step();
    SCOPED_TRACE("frame " + std::to_string(frame + 1));
    // Ends the script at the first wrong count, because the loop below would otherwise index past
    // the end of expected.
    ASSERT_EQ(input.TouchCount(), static_cast<int>(steps[frame].expected.size()));
    for (int i = 0; i < input.TouchCount(); ++i) {
      const engine::Touch& want = steps[frame].expected[static_cast<size_t>(i)];
      EXPECT_EQ(input.GetTouch(i).fingerId, want.fingerId);
      EXPECT_EQ(input.GetTouch(i).phase, want.phase);
      EXPECT_EQ(input.GetTouch(i).position, want.position);
    }
  }
}

TEST(Input, TouchOutsideTheFramesTouchesIsAnEmptyOneWithAnErrorLine) {
  test::TestWorld world;
  Input& input = world.engine().input();
  input.PressTouch(0, {10, 20});
  world.Step();

  // With one touch in the frame, 1 is the first index past the end and -1 lies before the start.
  for (const int index : {1, -1}) {
    const engine::Touch none = input.GetTouch(index);
    EXPECT_EQ(none.fingerId, -1) << index;
    EXPECT_EQ(none.phase, TouchPhase::Canceled) << index;
    EXPECT_EQ(none.position, glm::vec2(0.0f)) << index;
  }
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 2);
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(10, 20));
}

// A touch is reported for one last frame as Ended or Canceled and is gone in the next. The second
// argument of ReleaseTouch chooses Canceled.
TEST(Input, TouchPhasesFollowTheFingerAcrossFrames) {
  Play({
      {[](Input& in) {
         in.PressTouch(0, {10, 20});
       },
       {{0, TouchPhase::Began, {10, 20}}}},
      {nullptr, {{0, TouchPhase::Stationary, {10, 20}}}},
      {[](Input& in) {
         in.MoveTouch(0, {15, 25});
       },
       {{0, TouchPhase::Moved, {15, 25}}}},
      {[](Input& in) {
         // A move to the place the finger already has is no movement, so the phase is Stationary
         // although a call arrived.
         in.MoveTouch(0, {15, 25});
       },
       {{0, TouchPhase::Stationary, {15, 25}}}},
      {[](Input& in) {
         in.PressTouch(1, {100, 100});
       },
       {{0, TouchPhase::Stationary, {15, 25}}, {1, TouchPhase::Began, {100, 100}}}},
      {[](Input& in) { in.ReleaseTouch(0); },
       {{0, TouchPhase::Ended, {15, 25}}, {1, TouchPhase::Stationary, {100, 100}}}},
      {[](Input& in) { in.ReleaseTouch(1, true); }, {{1, TouchPhase::Canceled, {100, 100}}}},
      {nullptr, {}},
  });
}

// A touch has one phase a frame, so a quick tap needs two frames to show both ends. The first
// reports Began, already at the last position (6, 6), and the release is held back for the second.
TEST(Input, PressAndReleaseWithinOneFrameShowTheBeginningThenTheEnd) {
  Play({
      {[](Input& in) {
         in.PressTouch(3, {5, 5});
         in.MoveTouch(3, {6, 6});
         in.ReleaseTouch(3);
       },
       {{3, TouchPhase::Began, {6, 6}}}},
      {nullptr, {{3, TouchPhase::Ended, {6, 6}}}},
      {nullptr, {}},
  });
}

TEST(Input, WithoutMultiTouchOnlyTheFirstFingerIsEverReported) {
  Play(
      {
          {[](Input& in) {
             in.PressTouch(0, {1, 1});
             in.PressTouch(1, {2, 2});
           },
           {{0, TouchPhase::Began, {1, 1}}}},
          {[](Input& in) {
             in.MoveTouch(1, {3, 3});
             in.ReleaseTouch(1);
           },
           {{0, TouchPhase::Stationary, {1, 1}}}},
          {[](Input& in) { in.ReleaseTouch(0); }, {{0, TouchPhase::Ended, {1, 1}}}},
          // The second finger came and went while hidden; it must not surface now.
          {nullptr, {}},
          {nullptr, {}},
          {[](Input& in) {
             // The finger's number does not hide it: pressed again with no other finger down,
             // finger 1 is the first one and is reported.
             in.PressTouch(1, {4, 4});
           },
           {{1, TouchPhase::Began, {4, 4}}}},
      },
      false);
}

struct MouseFrame {
  std::vector<bool> edges;  // button 0 set down (true) or up (false) before the frame, in order
  // A click inside one frame sets all three at once; a release of an older press sets only up.
  bool down, held, up;      // what the frame then reports
};

// The three flags carry no order, so down and up in the same frame can only mean a press followed
// by its release. A release followed by a new press therefore has to be spread over two frames,
// and whatever comes after that press waits with it.
TEST(Input, MouseEdgesReachTheFramesInTheOrderTheyCame) {
  const struct {
    const char* name;
    std::vector<MouseFrame> frames;
  } cases[] = {
      {"a click within one frame", {{{true, false}, true, true, true}, {{}, false, false, false}}},
      {"a press held", {{{true}, true, true, false}, {{}, false, true, false}, {{false}, false, false, true}}},
      {"a second down while held",
       {{{true}, true, true, false}, {{true}, false, true, false}, {{}, false, true, false}}},
      // The release ends the first press this frame; the second press begins on the next.
      {"released and pressed again within one frame",
       {{{true}, true, true, false},
        {{false, true}, false, false, true},
        {{}, true, true, false},
        {{}, false, true, false},
        {{false}, false, false, true}}},
      {"released, pressed and released again within one frame",
       {{{true}, true, true, false},
        {{false, true, false}, false, false, true},
        {{}, true, true, true},
        {{}, false, false, false}}},
  };
  for (const auto& c : cases) {
    test::TestWorld world;
    Input& input = world.engine().input();
    input.SetMousePosition({30, 40});
    for (size_t frame = 0; frame < c.frames.size(); ++frame) {
      const MouseFrame& want = c.frames[frame];
      for (const bool down : want.edges) input.SetMouseButton(0, down);
      world.Step();
      const std::string where = std::string(c.name) + ", frame " + std::to_string(frame + 1);
      EXPECT_EQ(input.GetMouseButtonDown(0), want.down) << where;
      EXPECT_EQ(input.GetMouseButton(0), want.held) << where;
      EXPECT_EQ(input.GetMouseButtonUp(0), want.up) << where;
      // A button that does not exist reads as not held, whatever button 0 is doing.
      EXPECT_FALSE(input.GetMouseButton(7)) << where;
    }
    EXPECT_EQ(input.MousePosition(), glm::vec2(30, 40)) << c.name;
  }
}

TEST(Input, OnlyTheThreeMouseButtonsExistAndOthersLeaveThemAlone) {
  test::TestWorld world;
  Input& input = world.engine().input();
  // The two nearest numbers outside the valid range, which runs from 0 to kMouseButtons - 1.
  for (const int button : {-1, Input::kMouseButtons}) {
    input.SetMouseButton(button, true);
    input.ClaimMouseButton(button);
  }
  world.Step();
  for (int button = 0; button < Input::kMouseButtons; ++button) {
    const engine::MouseButtonState state = input.RawMouseButton(button);
    EXPECT_FALSE(state.held || state.down || state.up) << button;
  }
  // With a real button down, a read outside the range that fell onto a neighbour would show up
  // here.
  input.SetMouseButton(0, true);
  world.Step();
  for (const int button : {-1, Input::kMouseButtons}) {
    const engine::MouseButtonState state = input.RawMouseButton(button);
    EXPECT_FALSE(state.held || state.down || state.up) << button;
    EXPECT_FALSE(input.GetMouseButton(button)) << button;
  }
}

// Claims are made after the step, when the frame's state is already set, and still hide it from
// the game at once. The claimed finger leaves the list, so the count drops from two to one.
TEST(Input, AClaimHidesTheButtonOrFingerFromTheGameUntilItsEndIsReported) {
  test::TestWorld world;
  Input& input = world.engine().input();
  input.SetMouseButton(1, true);
  input.PressTouch(0, {1, 1});
  input.PressTouch(1, {2, 2});
  world.Step();
  input.ClaimMouseButton(1);
  input.ClaimTouch(1);
  EXPECT_FALSE(input.GetMouseButtonDown(1));
  EXPECT_FALSE(input.GetMouseButton(1));
  EXPECT_TRUE(input.RawMouseButton(1).down) << "the UI still sees it";
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);

  // The release still belongs to the claimed press, so the game must not see an up for which it
  // got no down.
  input.SetMouseButton(1, false);
  world.Step();
  EXPECT_FALSE(input.GetMouseButtonUp(1)) << "the claim lasts through the release";
  input.SetMouseButton(1, true);
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(1)) << "a new press is the game's again";
}

// What a recording hears and a replay feeds back must make the very same frames.
struct HeardCalls : engine::InputListener {
  struct Call {
    int frame;
    engine::InputEvent event;
  };
  explicit HeardCalls(engine::Engine& engine) : engine(engine) {}
  void OnInput(const engine::InputEvent& event) override {
    // Calls arrive before the step that handles them, while FrameCount still gives the last
    // finished frame. A call made before any step therefore belongs to frame 1.
    calls.push_back({static_cast<int>(engine.time().FrameCount()) + 1, event});
  }
  engine::Engine& engine;
  std::vector<Call> calls;
};

struct FrameSeen {
  std::vector<engine::Touch> touches;
  glm::vec2 mouse;
  bool down, held, up;
};

bool operator==(const FrameSeen& a, const FrameSeen& b) {
  const auto sameTouch = [](const engine::Touch& x, const engine::Touch& y) {
    return x.fingerId == y.fingerId && x.phase == y.phase && x.position == y.position;
  };
  // The form of equal with both ends also compares the lengths, so a missing or extra touch makes
  // the frames differ.
  return std::equal(a.touches.begin(), a.touches.end(), b.touches.begin(), b.touches.end(), sameTouch) &&
         a.mouse == b.mouse && a.down == b.down && a.held == b.held && a.up == b.up;
}

// Reads through the getters meant for the game, so two equal results mean the game could not tell
// the frames apart.
FrameSeen Seen(const Input& input) {
  FrameSeen seen{input.AllTouches(), input.MousePosition(), input.GetMouseButtonDown(0), input.GetMouseButton(0),
                 input.GetMouseButtonUp(0)};
  return seen;
}

TEST(Input, CallsHeardByTheListenerReplayIntoTheSameFramesWhileFedCallsAreSealedOut) {
  const std::vector<std::function<void(Input&)>> feeds = {
      [](Input& in) {
        in.PressTouch(0, {10, 20});
        in.PressTouch(1, {2, 2});  // hidden: multi-touch is off
        in.SetMousePosition({10, 20});
        in.SetMouseButton(0, true);
      },
      [](Input& in) {
        in.MoveTouch(0, {12, 20});
        in.MoveTouch(0, {10, 20});  // back where it was: moved, yet at the same place
        in.SetMousePosition({11, 21});
      },
      nullptr,
      [](Input& in) {
        in.ReleaseTouch(0);
        in.SetMouseButton(0, false);
        in.PressTouch(2, {30, 40});
      },
      [](Input& in) { in.ReleaseTouch(2, true); },
      nullptr,
  };
  std::vector<FrameSeen> live;
  // Both lists are kept outside the block because the recorded world and its listener end with it.
  std::vector<HeardCalls::Call> heard;
  {
    test::TestWorld world;
    Input& input = world.engine().input();
    input.multiTouchEnabled = false;
    HeardCalls listener(world.engine());
    input.SetListener(&listener);
    for (const auto& feed : feeds) {
      if (feed) feed(input);
      world.Step();
      live.push_back(Seen(input));
    }
    heard = listener.calls;
  }
  ASSERT_EQ(heard.size(), 11u) << "every raw call is heard, the ignored ones too";

  test::TestWorld world;
  Input& input = world.engine().input();
  // Must match the recording: the press of the second finger is replayed too and has to be ignored
  // again.
  input.multiTouchEnabled = false;
  // From here direct calls change nothing and only Replay gets through.
  input.Seal(true);
  size_t next = 0;
  for (size_t frame = 1; frame <= feeds.size(); ++frame) {
    // The window's mouse goes on moving during a replay; sealed, it changes nothing.
    input.PressTouch(9, {500, 500});
    input.SetMouseButton(0, frame % 2 == 0);
    input.SetMousePosition({frame * 100.0f, 0.0f});
    // next is not reset between frames: calls are stored in the order they came, so each frame
    // takes its own run of them and a frame without calls takes none.
    for (; next < heard.size() && heard[next].frame == static_cast<int>(frame); ++next) input.Replay(heard[next].event);
    world.Step();
    EXPECT_TRUE(Seen(input) == live[frame - 1]) << "frame " << frame;
  }
  // Shows that no recorded call was left over after the last frame.
  EXPECT_EQ(next, heard.size());
}

}  // namespace
