#pragma once
// The desktop stand-in for the phone's host activity: analytics events become JSON lines in the data
// folder, and a rewarded video is answered, on a later frame on the main thread, with the message
// AdsCallBack to the object named "AndroidManager": at once as the command line says, or after the
// player watched or skipped the video overlay.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Stage.h"
#include "engine/host/HostActivity.h"

namespace engine {
class Engine;
}

namespace dinoherd {

class VideoOverlay;

/// How the host answers rewarded videos: watched to the end, skipped, never, or as the player does
/// in the video overlay.
enum class AdsAnswer { Success, Fail, None, Overlay };

/// How a run answers videos: in the overlay for a player at the window, else as ads ("success", "fail"
/// or "none", checked by the command line) says, since the autopilot cannot press the overlay's button.
AdsAnswer ChooseAdsAnswer(const std::string& ads, bool window, bool autoplay);
/// "success", "fail", "none" or "overlay", as a replay keeps it.
std::string AdsAnswerName(AdsAnswer answer);
/// The answer of such a name; nothing for another text.
std::optional<AdsAnswer> AdsAnswerNamed(std::string_view name);

class DesktopHost final : public engine::HostActivity, public engine::StageHandler {
 public:
  DesktopHost(engine::Engine& engine, std::filesystem::path analyticsFile, AdsAnswer answer);
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  bool SendEvent(const std::string& eventName, const std::string& eventParam, std::string& error) override;
  /// Delivers a pending video answer and runs the overlay's countdown; runs in the input stage, as
  /// replies from the host arrive between frames.
  void RunStage(engine::Stage stage) override;
  /// The overlay, or null when videos are answered without one.
  const VideoOverlay* Overlay() const { return overlay_.get(); }

 private:
  bool AppendLine(const std::string& eventName, const std::string& eventParam, std::string& error);
  void StartVideo();

  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  engine::Engine& engine_;
  std::filesystem::path analyticsFile_;
  // Held open between events: an open and a close for each one cost the match's last frame a tenth of
  // a millisecond. Opened again at the next event after any failure.
  std::unique_ptr<std::FILE, CloseFile> analytics_;
  AdsAnswer answer_;
  std::optional<std::string> pendingReply_;
  std::unique_ptr<VideoOverlay> overlay_;
};

}  // namespace dinoherd
