/*
 * Carries ad requests and events to the host activity and brings the video result back. ShowAds
 * stores one callback and sends the request; the reply enters through OnMessage, which hands it to
 * AdsCallBack to run that callback once.
 */
#include "services/AndroidManager.h"

#include "engine/core/Engine.h"
#include "engine/host/HostActivity.h"
#include "engine/log/Log.h"

void AndroidManager::Init() {
  engine::Log::Info("Init AndroidManager");
  gameObject().MarkPersistent();
  gameObject().name = "AndroidManager";
  androidJO = gameObject().engine().Find<engine::HostActivity>();
}

void AndroidManager::SendEvent(const std::string& eventName, const std::string& eventParam) {
  if (!androidJO) {
    engine::Log::Error("SendEvent " + eventName + " failed: no host activity");
    return;
  }
  std::string error;
  if (!androidJO->SendEvent(eventName, eventParam, error)) engine::Log::Error(error);
}

void AndroidManager::ShowAds(AdType adsType, std::function<void(bool)> adsCB) {
  // Stored before sending, so a reply that arrives during the send already finds its callback.
  adsAction = std::move(adsCB);
  SendEvent("Advertisement", "VideoAD");
}

void AndroidManager::ShowBannerAds(AdType adsType) { SendEvent("Advertisement", std::string(AdTypeName(adsType))); }

void AndroidManager::AdsCallBack(const std::string& result) {
  // The comparison is exact and case-sensitive: "success" counts as not earned.
  const bool success = result == "Success";
  // Cleared before the call, so a callback that asks for the next video keeps its new callback.
  auto pending = std::exchange(adsAction, nullptr);
  // Empty when no video is pending, so a second reply does nothing.
  if (pending) pending(success);
}

void AndroidManager::OnMessage(std::string_view message, const std::string& argument) {
  if (message == "AdsCallBack") AdsCallBack(argument);
}
