/*
 * Logs analytics events and answers video requests, with the answer kept apart from the request.
 * SendEvent writes the line and may start a video, which either fills pendingReply_ or opens the
 * overlay; RunStage later collects the reply and sends it to the game. The object is registered
 * with the engine from construction to destruction, so the engine must outlive it.
 */
#include "dinoherd/DesktopHost.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "data/SettingData.h"
#include "dinoherd/VideoOverlay.h"
#include "engine/core/Engine.h"

namespace dinoherd {
namespace {
constexpr const char* kReceiver = "AndroidManager";

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  // Both parts come from one clock reading, so they belong together: 1234 ms after the epoch gives
  // 234 here and second 1 below, printed as 1970-01-01T00:00:01.234Z.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];  // room for any year the calendar allows
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return text;
}
}  // namespace

AdsAnswer ChooseAdsAnswer(const std::string& ads, bool window, bool autoplay) {
  // The window test comes first, so for a player at the window "fail" and "none" have no effect.
  if (window && !autoplay) return AdsAnswer::Overlay;
  if (ads == "fail") return AdsAnswer::Fail;
  if (ads == "none") return AdsAnswer::None;
  return AdsAnswer::Success;
}

std::string AdsAnswerName(AdsAnswer answer) {
  switch (answer) {
    case AdsAnswer::Success:
      return "success";
    case AdsAnswer::Fail:
      return "fail";
    case AdsAnswer::None:
      return "none";
    case AdsAnswer::Overlay:
      break;
  }
  return "overlay";
}

std::optional<AdsAnswer> AdsAnswerNamed(std::string_view name) {
  // Searches by the names AdsAnswerName gives, so the two cannot drift apart; a new answer must be
  // added to this list to be found.
  for (AdsAnswer answer : {AdsAnswer::Success, AdsAnswer::Fail, AdsAnswer::None, AdsAnswer::Overlay}) {
    if (AdsAnswerName(answer) == name) return answer;
  }
  return std::nullopt;
}

DesktopHost::DesktopHost(engine::Engine& engine, std::filesystem::path analyticsFile, AdsAnswer answer)
    : engine_(engine), analyticsFile_(std::move(analyticsFile)), answer_(answer) {
  // The overlay exists for this answer alone, and RunStage tells the two ways of answering apart
  // by this pointer.
  if (answer_ == AdsAnswer::Overlay) overlay_ = std::make_unique<VideoOverlay>(engine_);
  engine_.AddStageHandler(engine::Stage::Input, *this);
}

DesktopHost::~DesktopHost() { engine_.RemoveStageHandler(engine::Stage::Input, *this); }

bool DesktopHost::SendEvent(const std::string& eventName, const std::string& eventParam, std::string& error) {
  // A failed write does not hold back the video: the returned value and error speak of the log
  // line only.
  const bool written = AppendLine(eventName, eventParam, error);
  if (eventName == "Advertisement" && eventParam == "VideoAD") StartVideo();
  return written;
}

void DesktopHost::StartVideo() {
  // There is one reply slot, so a second request before the next input stage still gets a single
  // answer. None leaves the slot empty, and no message is sent.
  switch (answer_) {
    case AdsAnswer::Success:
      pendingReply_ = "Success";
      break;
    case AdsAnswer::Fail:
      pendingReply_ = "Skipped";
      break;
    case AdsAnswer::None:
      break;
    case AdsAnswer::Overlay:
      // A request while a video shows gets that video's one answer.
      overlay_->Open(SettingData::Instance()->Language());
      break;
  }
}

bool DesktopHost::AppendLine(const std::string& eventName, const std::string& eventParam, std::string& error) {
  // dump escapes line breaks inside the texts, so one event stays one line.
  const nlohmann::json line = {{"time", UtcNow()}, {"event", eventName}, {"param", eventParam}};
  // Append mode keeps the lines of earlier runs.
  if (!analytics_) analytics_.reset(std::fopen(analyticsFile_.c_str(), "a"));
  if (!analytics_) {
    error = "SendEvent " + eventName + ": cannot open " + analyticsFile_.string() + ": " + std::strerror(errno);
    return false;
  }
  // Flushed line by line, so a killed process keeps every event before it.
  const std::string text = line.dump() + "\n";
  const bool ok = std::fwrite(text.data(), 1, text.size(), analytics_.get()) == text.size();
  // fwrite may only fill a buffer, so a full disk can show up first in the flush; both have to
  // succeed.
  if (!ok || std::fflush(analytics_.get()) != 0) {
    // errno is read before the reset, because closing the file may change it.
    error = "SendEvent " + eventName + ": cannot write " + analyticsFile_.string() + ": " + std::strerror(errno);
    analytics_.reset();
    return false;
  }
  return true;
}

void DesktopHost::RunStage(engine::Stage) {
  // The engine has no time scale, so the frame's time is the wall time a video plays for (a stalled
  // frame counts a quarter second at most).
  if (overlay_) pendingReply_ = overlay_->Tick(engine_.time().DeltaTime());
  if (!pendingReply_) return;
  // The slot is emptied before the message goes out, so a new request made while the game handles
  // this reply keeps its own answer.
  const std::string reply = std::exchange(pendingReply_, std::nullopt).value();
  engine_.SendMessage(kReceiver, "AdsCallBack", reply);
}

}  // namespace dinoherd
