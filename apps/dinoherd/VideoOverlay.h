#pragma once
// The desktop's rewarded video: a dark sheet over every canvas that takes the pointer, a countdown
// of the seconds left and a skip button. Watched to the end it answers "Success", skipped "Skipped".
#include <optional>
#include <string>

#include "data/SettingDataParam.h"
#include "engine/core/Object.h"

namespace engine {
class Engine;
class GameObject;
class Text;
}  // namespace engine

namespace dinoherd {

class VideoOverlay {
 public:
  static constexpr float kVideoSeconds = 5.0f;
  /// Above any canvas the game's screens use.
  static constexpr int kSortingOrder = 30000;

  explicit VideoOverlay(engine::Engine& engine);
  ~VideoOverlay();
  VideoOverlay(const VideoOverlay&) = delete;
  VideoOverlay& operator=(const VideoOverlay&) = delete;

  /// Starts a video in the player's language; nothing while one shows or its answer is on its way.
  void Open(LanguageType language);
  bool IsOpen() const;
  /// Runs the countdown on by seconds; gives the answer once, on the call after the video ended.
  std::optional<std::string> Tick(float seconds);

 private:
  void Build();
  void ShowSecondsLeft();
  void Close(std::string answer);

  engine::Engine& engine_;
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::Text> countdown_;
  engine::Ref<engine::Text> skipLabel_;
  LanguageType language_ = LanguageType::Chinese;
  float secondsLeft_ = 0.0f;
  int shownSeconds_ = -1;
  std::optional<std::string> answer_;
};

}  // namespace dinoherd
